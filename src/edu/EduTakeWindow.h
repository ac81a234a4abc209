#pragma once

#include "EduTakeView.h"

#include <QDialog>

#include <functional>
#include <memory>

class PlayerView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// What the question window and the page window share: the caption, the
// closing timer, messages, the Preface window, the media panel (a picture,
// or a video through the player; a click on the video pauses or resumes it)
// and the "Comment" link.
class EduTakeWindow : public QDialog, public EduTakeView {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<PlayerView>(QWidget *parent)>;

    EduTakeWindow(PlayerFactory makePlayer, int narrowWidth, int wideWidth, QWidget *parent = nullptr);
    ~EduTakeWindow() override;

    virtual void ChangeLanguage();

    // EduTakeView
    void openTake(const QString &caption) override;
    bool isTakeOpen() const override { return isVisible(); }
    void closeTake(int ms) override;
    void inform(const QString &text) override;
    bool ask(const QString &text) override;
    void showPreface(const QString &startLine, const QString &endLine, const QString &text) override;
    void setMedia(Media kind, const QString &file) override;
    void stopMedia() override;
    void showQuestion(const QString &, const QString &, const std::array<QString, 4> &) override { }
    int chosenAnswer() const override { return -1; }
    void showPage(const QString &, const QString &, bool, const QString &) override { }
    QString pieces() const override { return {}; }
    void setTotal(const QString &) override { }

Q_SIGNALS:
    void commentClicked();
    void closed();

protected:
    // The side the subclass fills; the media panel stands to its right.
    QWidget *mainSide() const { return m_main; }
    QPushButton *commentButton() const { return m_comment; }
    // Every way of closing ends here: the title bar, Escape, the closing timer.
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture();

    PlayerFactory m_makePlayer;
    std::unique_ptr<PlayerView> m_player;
    int m_narrow;
    int m_wide;
    QWidget *m_main;
    QStackedWidget *m_media;
    QLabel *m_picture;
    QWidget *m_videoHolder;
    QPushButton *m_comment;
    QTimer *m_closing;
    QString m_pictureFile;
    bool m_paused = false;
};
