#pragma once

#include "CommentView.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The comment window: the thread of one subject, the sending line, and
// "Report a comment", which widens the window to the entry list with
// "Report" and "Cancel". A fixed-size window; what it does is the
// CommentController's.
class CommentWindow : public QWidget, public CommentView {
    Q_OBJECT
public:
    static constexpr int kCollapsedWidth = 380;
    static constexpr int kWidenedWidth = 700;
    static constexpr int kHeight = 420;

    explicit CommentWindow(QWidget *parent = nullptr);

    void ChangeLanguage();
    bool widened() const;

    // CommentView
    void showSubject(const QString &subject) override;
    void setThread(const QStringList &lines) override;
    void scrollThreadToEnd() override;
    void clearSendingLine() override;
    void collapse() override;
    void closeView() override;
    void showInformation(const QString &englishText) override;

    QPlainTextEdit *threadView() const { return m_thread; }
    QLineEdit *sendingLine() const { return m_line; }
    QListWidget *entryList() const { return m_entries; }

Q_SIGNALS:
    void sendRequested(const QString &text);
    // The selected entry of the list (`selected` false when there is none).
    void reportRequested(bool selected, const QString &entry);
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void widen();
    void setWidened(bool widened);

    QPlainTextEdit *m_thread;
    QLineEdit *m_line;
    QPushButton *m_send;
    QPushButton *m_reportLink;
    QWidget *m_reportPanel;
    QLabel *m_entriesLabel;
    QListWidget *m_entries;
    QPushButton *m_report;
    QPushButton *m_cancel;
};

using TForm16 = CommentWindow;
