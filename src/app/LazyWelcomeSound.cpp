/*
 * Loads the sound module on the first play() and keeps the created player for later calls. A
 * failed symbol lookup is logged once, and every later play() does nothing.
 */
#include "LazyWelcomeSound.h"

#include "DiagnosticLog.h"

#include <QLibrary>

LazyWelcomeSound::LazyWelcomeSound(QString modulePath) : m_modulePath(std::move(modulePath)) {}

LazyWelcomeSound::~LazyWelcomeSound()
{
    m_sound.reset(); // while the module's code is still mapped
}

void LazyWelcomeSound::play(const QString &file)
{
    if (!m_sound && !m_failed) {
        m_library = std::make_unique<QLibrary>(m_modulePath);
        using Factory = WelcomeSound *(*)();
        auto create = reinterpret_cast<Factory>(m_library->resolve("ktvCreateWelcomeSound"));
        if (!create) {
            m_failed = true;
            DiagnosticLog::write(QStringLiteral("sound"), QStringLiteral("no player: ") + m_library->errorString());
            return;
        }
        m_sound.reset(create());
    }
    // Stays null if the factory returned nothing; then nothing is logged or played.
    if (m_sound) {
        DiagnosticLog::write(QStringLiteral("sound"), file);
        m_sound->play(file);
    }
}
