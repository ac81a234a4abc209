#pragma once

#include <QDialog>

class ParentalControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Parental Control Settings: the four parental-control values, the access
// code in clear text. OK stores them into ParentalControl (the file gets them
// at the next Save Settings) and reports settingsAccepted() once the window
// has closed, so that the channel list can be rebuilt; Cancel changes nothing.
class ParentalSettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ParentalSettingsWindow(ParentalControl &control, QWidget *parent = nullptr);

    void ChangeLanguage();

    QCheckBox *activeBox() const { return m_active; }
    QLineEdit *codeBox() const { return m_code; }
    QCheckBox *xxxChannelsBox() const { return m_xxxChannels; }
    QCheckBox *adultVideoBox() const { return m_adultVideo; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void settingsAccepted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void okClicked();

    ParentalControl &m_control;
    QCheckBox *m_active;
    QLabel *m_codeLabel;
    QLineEdit *m_code;
    QCheckBox *m_xxxChannels;
    QCheckBox *m_adultVideo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

using TForm10 = ParentalSettingsWindow;
