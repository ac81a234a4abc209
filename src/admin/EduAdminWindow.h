#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class EduUsers;
class QListWidget;
class QPushButton;

// The supervisor's window ("Administration") of an EDU network: the users
// the server lists, those not yet validated in bold on light green,
// "Validate", "Delete", "Export" (to "eduexport.txt"), "Refresh" and
// "Close". The hidden list of the original is `lines()`: the visible list
// shows each line without its identifier.
class EduAdminWindow : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        EduUsers &users;
        QString exportFile; // data folder + "eduexport.txt"
        std::function<void(const QString &path)> openFile;
    };

    explicit EduAdminWindow(Parts parts, QWidget *parent = nullptr);

    void Refresh();
    void ChangeLanguage();
    const QStringList &lines() const { return m_lines; }
    QListWidget *list() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill(const QStringList &lines);
    QString selectedLine() const;
    void validateClicked();
    void deleteClicked();
    void exportClicked();

    Parts m;
    QStringList m_lines;
    QListWidget *m_list;
    QPushButton *m_validate;
    QPushButton *m_delete;
    QPushButton *m_export;
    QPushButton *m_refresh;
    QPushButton *m_close;
};

using TForm38 = EduAdminWindow;
