/*
 * Stands in for the phone's surface in tests. Setters that only change view state store their
 * values in public fields a test can read, and the getters hand those fields back, so a test can
 * seed the number or the device choice that the phone then reads. Status changes, volume
 * positions, dialogs, credit updates and tones are also appended as short text lines to the shared
 * events list, so a test can check their order.
 */
#pragma once

#include "phone/PhoneSurface.h"

#include <QStringList>

// The Phone page and the windows around it, as one list of what was shown.
class FakePhoneSurface : public PhoneSurface {
public:
    // This must point to a list before setStatus or any volume, show, credit or tone call, because
    // those append through it without a check.
    QStringList *events = nullptr;
    QString numberText;
    QString statusText;
    // Starts at "00:00" so a test sees a clock value before the phone ever sets one.
    QString clockText = QStringLiteral("00:00");
    QString destination;
    QString rate;
    int microphone = 0;
    int speaker = 0;
    QStringList microphones;
    QStringList speakers;

    QString number() const override { return numberText; }
    void setNumber(const QString &number) override { numberText = number; }
    void setStatus(const QString &text) override
    {
        statusText = text;
        events->append(QStringLiteral("status ") + text);
    }
    QString status() const override { return statusText; }
    void setDestination(const QString &text) override { destination = text; }
    void setRate(const QString &text) override { rate = text; }
    void setClock(const QString &text) override { clockText = text; }
    void setDevices(const QStringList &mics, int mic, const QStringList &spks, int spk) override
    {
        microphones = mics;
        microphone = mic;
        speakers = spks;
        speaker = spk;
    }
    int microphoneIndex() const override { return microphone; }
    int speakerIndex() const override { return speaker; }
    // The positions are only logged, as "volumes spk mic", and are not stored, so no getter reads
    // them back.
    void setVolumePositions(int spk, int mic) override
    {
        events->append(QStringLiteral("volumes %1 %2").arg(spk).arg(mic));
    }
    void showInfo(const QString &text) override { events->append(QStringLiteral("info ") + text); }
    void showWarning(const QString &title, const QString &text) override
    {
        events->append(QStringLiteral("warning ") + title + QStringLiteral(": ") + text);
    }
    void showPlain(const QString &text) override { events->append(QStringLiteral("plain ") + text); }
    void showCommunicationError() override { events->append(QStringLiteral("communication error")); }
    void accountInUse() override { events->append(QStringLiteral("account in use")); }
    void updateCredits(const QString &balance) override
    {
        events->append(QStringLiteral("credits ") + balance);
    }
    void playTone(const QString &file) override { events->append(QStringLiteral("tone ") + file); }
    void stopTone() override { events->append(QStringLiteral("tone stop")); }
};
