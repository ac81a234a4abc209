#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The Recording page: the channel to record, the recording folder, Start and
// Stop, "PIC", "Open" and "Folder", the scheduler list with its buttons, a
// status line and the hidden writer log. It only shows and forwards; the
// recording itself is RecordingController's.
class RecordingPage : public QWidget {
    Q_OBJECT
public:
    explicit RecordingPage(QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    QListWidget *schedulerList() const { return m_scheduler; }

    QString folder() const;
    void setFolder(const QString &folder);
    void setPicVisible(bool visible);

    // The status line shows `text` as given (callers translate).
    void setStatus(const QString &text);
    QString status() const;
    // Beside the status line while a recording runs: its time and size (empty: hidden).
    void setProgress(const QString &text);
    QString progress() const;

    void appendLog(const QString &line);
    void clearLog();
    QString logText() const;

    void ChangeLanguage();

Q_SIGNALS:
    void startClicked();
    void stopClicked();
    void picClicked();
    void openClicked();
    void folderClicked();
    void folderChanged(const QString &folder);
    void addClicked();
    void editClicked();
    void removeClicked();

private:
    void chooseFolder();

    QLabel *m_pickerLabel;
    QComboBox *m_picker;
    QPushButton *m_pic;
    QLabel *m_folderLabel;
    QLineEdit *m_folder;
    QPushButton *m_choose;
    QPushButton *m_start;
    QPushButton *m_stop;
    QPushButton *m_open;
    QPushButton *m_openFolder;
    QLabel *m_schedulerLabel;
    QListWidget *m_scheduler;
    QPushButton *m_add;
    QPushButton *m_edit;
    QPushButton *m_remove;
    QLabel *m_status;
    QLabel *m_progress;
    QPlainTextEdit *m_log;
};
