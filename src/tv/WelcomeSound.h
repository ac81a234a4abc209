#pragma once

#include <QString>

// Plays a short sound file once, with no window (the sound logo at sign-in,
// the phone's tones). A new sound replaces the one playing.
class WelcomeSound
{
public:
    virtual ~WelcomeSound() = default;
    virtual void play(const QString &file) = 0;
    // Silences what plays; nothing when nothing does.
    virtual void stop() = 0;
};
