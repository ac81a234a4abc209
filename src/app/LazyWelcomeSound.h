#pragma once

#include "WelcomeSound.h"

#include <QString>
#include <memory>

class QLibrary;

// Stands in for the libmpv sound player until the first sound, then loads
// the media module. libmpv brings a few hundred libraries with it; the login
// window should not wait for them.
class LazyWelcomeSound final : public WelcomeSound
{
public:
    explicit LazyWelcomeSound(QString modulePath);
    ~LazyWelcomeSound() override;

    void play(const QString &file) override;

private:
    QString m_modulePath;
    std::unique_ptr<QLibrary> m_library;
    std::unique_ptr<WelcomeSound> m_sound;
    bool m_failed = false;
};
