#pragma once

#include <QString>

// Plays a short sound file once, with no window (the sound logo at sign-in).
class WelcomeSound
{
public:
    virtual ~WelcomeSound() = default;
    virtual void play(const QString &file) = 0;
};
