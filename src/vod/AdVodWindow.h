#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class ClipApproval;
class PlayerView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// "AdVod": the clips waiting for approval, the chosen one's fields and its
// preview in the player, "Lista", "Aproba Clip" and "Inchide". The captions
// are the operators' own and are not translated.
class AdVodWindow : public QDialog {
    Q_OBJECT
public:
    // `makePlayer` makes the preview player inside the given widget (the
    // "ktvmedia.so" module in the client); it is made on the first selection.
    using PlayerFactory = std::function<std::unique_ptr<PlayerView>(QWidget *parent)>;
    AdVodWindow(ClipApproval &approval, PlayerFactory makePlayer, QWidget *parent = nullptr);
    ~AdVodWindow() override;

    void ChangeLanguage();

protected:
    void reject() override;

private:
    void listClicked();
    void lineSelected();
    void approveClicked();
    void stopPlayer();

    ClipApproval &m_approval;
    PlayerFactory m_makePlayer;
    std::unique_ptr<PlayerView> m_player;
    QListWidget *m_list;
    QLabel *m_userLabel;
    QLineEdit *m_user;
    QLabel *m_clipLabel;
    QLineEdit *m_clip;
    QLabel *m_sectionLabel;
    QLineEdit *m_section;
    QWidget *m_video;
    QVBoxLayout *m_videoLayout;
    QPushButton *m_listButton;
    QPushButton *m_approve;
    QPushButton *m_close;
};

using TForm36 = AdVodWindow;
