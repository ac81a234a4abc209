#pragma once

#include "SipEvent.h"

#include <QObject>
#include <QString>
#include <QTimer>

struct SessionState;
class CallHistory;
class CommandChannel;
class PhoneSurface;
class SipPhone;

// The Phone page's logic: the phone's start-up, the price checks, dialling
// and hanging up, the keypad, the call clock and the charge of every minute
// of a connected call, and the call history line of every call.
//
// Every minute is charged for the number that was dialled, whatever the
// keypad sent during the call. Whoever ends a call (the user, the far end,
// the server's "disconnect", a new Dial, Logout or the end of the program),
// charging stops with it and its history line gets the duration the phone
// measured.
class PhoneController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        SipPhone &phone;
        CallHistory &history;
        PhoneSurface &surface;
        QString dataFolder; // where "kestreltv.ini" keeps the chosen devices
    };

    static constexpr int kClockMs = 1000;
    static constexpr int kChargeMs = 60000;
    // The sliders' positions are volumes divided by this.
    static constexpr int kVolumeStep = 25;

    explicit PhoneController(Parts parts, QObject *parent = nullptr);

    // The Phone page was shown: the first time with an account, the phone starts.
    void pageShown();
    bool phoneStarted() const { return m_started; }
    // Fills the device lists and selects the devices stored in the settings.
    void refreshDevices();

    void dial();
    void hangUp();
    void checkNumber();
    // A keypad key: added to the number while no call is up, sent as a DTMF
    // digit during a call.
    void keyPressed(QChar key);
    void speakerVolumeMoved(int position);
    void microphoneVolumeMoved(int position);
    void speakerMuted(bool muted);
    void microphoneMuted(bool muted);

    // The session or the program ends: no call stays up and charging.
    void endCall();

    // The two timers' work; their timers call them, tests call them as a timer would.
    void clockTick();
    void chargeTick();
    bool clockRunning() const { return m_clockTimer.isActive(); }
    bool charging() const { return m_chargeTimer.isActive(); }

private:
    void onSipEvent(SipEvent event);
    void onCallEnded(const QString &number, int durationSeconds, bool connected);
    void callConnected();
    void charge(bool countMinute);
    void stopCallTimers();
    void resetClock();

    Parts m;
    QTimer m_clockTimer;
    QTimer m_chargeTimer;
    int m_seconds = 0;
    int m_minutes = 0;
    int m_historyLine = -1; // the line of the call that is up
    quint64 m_callSerial = 0; // counts the calls dialled; a late answer knows its own
    bool m_started = false;
};
