#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The Phone page of the main window: the number, the keypad, Dial, Hang Up,
// "Check NO", History and Phonebook, the call status, the price of the
// number, the balance and the call clock. The sound devices and volumes sit
// in two groups that never show; the phone still reads and sets them. The
// page only shows and forwards: the calls are PhoneController's.
class PhonePage : public QWidget {
    Q_OBJECT
public:
    explicit PhonePage(QWidget *parent = nullptr);

    QString number() const;
    void setNumber(const QString &number);
    // The boxes show their texts as plain text, server answers included.
    void setStatus(const QString &text);
    QString status() const;
    void setDestination(const QString &text);
    QString destination() const;
    void setRate(const QString &text);
    QString rate() const;
    void setCredits(const QString &text);
    QString credits() const;
    void setClock(const QString &text);
    QString clock() const;

    void setDevices(const QStringList &microphones, int microphone, const QStringList &speakers, int speaker);
    int microphoneIndex() const;
    int speakerIndex() const;
    // The selected entries' names for the settings; empty without a selection.
    QString microphoneName() const;
    QString speakerName() const;
    void setVolumePositions(int speaker, int microphone);

    QPushButton *dialButton() const { return m_dial; }
    QPushButton *hangUpButton() const { return m_hangUp; }
    QPushButton *checkButton() const { return m_check; }
    QPushButton *historyButton() const { return m_history; }
    QPushButton *phonebookButton() const { return m_phonebook; }
    QLineEdit *numberBox() const { return m_number; }
    QPushButton *key(QChar key) const;

    void ChangeLanguage();

Q_SIGNALS:
    void dialClicked();
    void hangUpClicked();
    void checkClicked();
    void historyClicked();
    void phonebookClicked();
    void keyClicked(QChar key);
    void speakerVolumeMoved(int position);
    void microphoneVolumeMoved(int position);
    void speakerMuteToggled(bool muted);
    void microphoneMuteToggled(bool muted);
    // The page came into view (the phone starts the first time).
    void shown();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_numberLabel;
    QLineEdit *m_number;
    QList<QPushButton *> m_keys;
    QPushButton *m_dial;
    QPushButton *m_hangUp;
    QPushButton *m_history;
    QPushButton *m_check;
    QPushButton *m_phonebook;
    QLabel *m_statusLabel;
    QLineEdit *m_status;
    QGroupBox *m_priceGroup;
    QLabel *m_destinationLabel;
    QLineEdit *m_destination;
    QLabel *m_rateLabel;
    QLineEdit *m_rate;
    QLabel *m_creditsLabel;
    QLineEdit *m_credits;
    QLabel *m_clockLabel;
    QLineEdit *m_clock;
    QGroupBox *m_deviceGroup;
    QLabel *m_speakerLabel;
    QComboBox *m_speaker;
    QLabel *m_microphoneLabel;
    QComboBox *m_microphone;
    QGroupBox *m_volumeGroup;
    QLabel *m_speakerVolumeLabel;
    QSlider *m_speakerVolume;
    QCheckBox *m_speakerMute;
    QLabel *m_microphoneVolumeLabel;
    QSlider *m_microphoneVolume;
    QCheckBox *m_microphoneMute;
};
