#pragma once

#include "WelcomeSound.h"

#include <memory>

// Stands in for the libmpv sound player until the first sound, then loads
// the media module. libmpv brings a few hundred libraries with it; the login
// window should not wait for them.
class LazyWelcomeSound final : public WelcomeSound
{
public:
    LazyWelcomeSound();
    ~LazyWelcomeSound() override;

    void play(const QString &file) override;
    void stop() override;

private:
    std::unique_ptr<WelcomeSound> m_sound;
    bool m_failed = false;
};
