#pragma once

#include "WelcomeSound.h"

#include <QObject>

struct mpv_handle;

// Plays sound files through libmpv with audio only (no video output, no
// window). The player is made for a play and released once nothing is left
// to play: an idle libmpv keeps its threads, scripts and buffers (some
// 15 MB), and the sound logo plays once per sign-in.
class MpvWelcomeSound final : public WelcomeSound {
public:
    MpvWelcomeSound() = default;
    ~MpvWelcomeSound() override;
    MpvWelcomeSound(const MpvWelcomeSound &) = delete;
    MpvWelcomeSound &operator=(const MpvWelcomeSound &) = delete;

    void play(const QString &file) override;
    void stop() override;

private:
    void handleEvents();
    void release();

    mpv_handle *m_mpv = nullptr;
    bool m_started = false; // the player has left its idle state for a play
    // The engine's wake-ups reach the GUI thread through this object's
    // queue, which ends with it.
    QObject m_events;
};
