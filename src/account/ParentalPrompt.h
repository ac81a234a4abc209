#pragma once

#include <QDialog>

class ParentalControl;
class ParentalSettingsWindow;
class QLabel;
class QLineEdit;
class QPushButton;

// The access-code prompt. Callers set the reason in ParentalControl, show the
// prompt modally and read the accepted flag; askForAccess() and
// askForChannel() do that in one call. A wrong code never closes it.
class ParentalPrompt : public QDialog
{
    Q_OBJECT
public:
    ParentalPrompt(
        ParentalControl &control, ParentalSettingsWindow &settingsWindow, QWidget *parent = nullptr);

    void ChangeLanguage();

    // The Options page's "Parental Control" button: a right code opens the settings window.
    void askForAccess();
    // An adult channel or video: true when the right code was given. The
    // accepted flag is cleared again before this returns.
    bool askForChannel();

    QLineEdit *codeBox() const { return m_code; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    // Cancel, Escape and the window's X all deny.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();

    ParentalControl &m_control;
    ParentalSettingsWindow &m_settingsWindow;
    QLabel *m_question;
    QLineEdit *m_code;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

using TForm9 = ParentalPrompt;
