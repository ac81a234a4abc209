#pragma once

#include "WelcomeSound.h"

struct mpv_handle;

// Plays sound files through libmpv with audio only (no video output, no
// window). The player is made on the first play.
class MpvWelcomeSound final : public WelcomeSound
{
public:
    MpvWelcomeSound() = default;
    ~MpvWelcomeSound() override;
    MpvWelcomeSound(const MpvWelcomeSound &) = delete;
    MpvWelcomeSound &operator=(const MpvWelcomeSound &) = delete;

    void play(const QString &file) override;
    void stop() override;

private:
    mpv_handle *m_mpv = nullptr;
};
