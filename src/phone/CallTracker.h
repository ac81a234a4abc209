#pragma once

#include "SipEngine.h"
#include "SipEvent.h"

#include <QString>

#include <optional>

// The one call the phone has up at a time, and what each state the stack
// reports for it means to the Phone page.
//
// Every report names its call. A hang-up we start ourselves can deliver the
// call's End on a later iterate(), after the next Dial: a report about any
// call but the current one is dropped, so it never ends the new call.
class CallTracker {
public:
    struct Ended {
        quint64 call = 0;
        QString number; // the number dialled, never the DTMF digits sent during the call
        int durationSeconds = 0; // 0 for a call that never connected
        bool connected = false;
    };
    struct Outcome {
        std::optional<SipEvent> event;
        std::optional<Ended> ended;
    };

    void begin(quint64 call, const QString &number, qint64 nowMs);
    // Ends the current call from our side (Hang Up, Dial over a running call, shutdown).
    std::optional<Ended> finish(qint64 nowMs);
    Outcome onState(quint64 call, SipLineState state, int statusCode, const QString &reason, qint64 nowMs);

    bool hasCall() const { return m_call != 0; }
    bool isConnected() const { return m_connectedAtMs >= 0; }
    quint64 call() const { return m_call; }
    QString number() const { return m_number; }
    void addDtmf(QChar digit) { m_dtmf.append(digit); }
    QString dtmfDigits() const { return m_dtmf; }

private:
    quint64 m_call = 0;
    QString m_number;
    QString m_dtmf;
    qint64 m_connectedAtMs = -1;
    bool m_connectingShown = false;
};
