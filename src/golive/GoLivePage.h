#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class LinkLabel;

// The Go Live page of the main window: who is broadcasting now, "Refresh",
// "Watch" (or a double click), "Go Live" and the "Comment" link. It shows and
// forwards; the list and watching are GoLiveDirectory's.
class GoLivePage : public QWidget
{
    Q_OBJECT
public:
    explicit GoLivePage(QWidget *parent = nullptr);

    void ChangeLanguage();
    void setLines(const QStringList &lines);
    QString selectedLine() const;
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void shown();
    void refreshClicked();
    void watchClicked(const QString &line);
    void goLiveClicked();
    void commentClicked(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_listLabel;
    QListWidget *m_list;
    QPushButton *m_refresh;
    QPushButton *m_watch;
    QPushButton *m_goLive;
    QPushButton *m_comment;
};
