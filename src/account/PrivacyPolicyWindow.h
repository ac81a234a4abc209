#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The privacy notice, in Romanian for a Romanian interface and in English otherwise.
class PrivacyPolicyWindow : public QDialog {
    Q_OBJECT
public:
    explicit PrivacyPolicyWindow(QWidget *parent = nullptr);

    void ChangeLanguage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_text;
    QPushButton *m_ok;
};

using TForm11 = PrivacyPolicyWindow;
