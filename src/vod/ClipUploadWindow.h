#pragma once

#include <QDialog>

class ClipUpload;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

// "Add a video clip": a file, a section and a name, "Upload" and "Cancel",
// the progress below. What it does is ClipUpload's.
class ClipUploadWindow : public QDialog {
    Q_OBJECT
public:
    explicit ClipUploadWindow(ClipUpload &upload, QWidget *parent = nullptr);

    void ChangeLanguage();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void browse();
    void setBusy(bool busy);
    void showStatus(const QString &englishText);
    void showFailure(const QString &text, bool translate, const QString &suffix);
    void cancelClicked();

    ClipUpload &m_upload;
    QLabel *m_fileLabel;
    QLineEdit *m_file;
    QPushButton *m_browse;
    QLabel *m_sectionLabel;
    QComboBox *m_section;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QPushButton *m_uploadButton;
    QPushButton *m_cancel;
    QProgressBar *m_progress;
    QStatusBar *m_status;
    QString m_statusSource;
    bool m_closeWhenIdle = false;
};

using TForm35 = ClipUploadWindow;
