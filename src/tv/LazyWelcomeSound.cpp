/*
 * Loads the sound player from its media module on the first play and forwards play and stop to it;
 * stop before any play does nothing.
 */
#include "LazyWelcomeSound.h"

#include "app/DiagnosticLog.h"
#include "app/ModuleLoader.h"

LazyWelcomeSound::LazyWelcomeSound() = default;
LazyWelcomeSound::~LazyWelcomeSound() = default;

void LazyWelcomeSound::play(const QString &file)
{
    if (!m_sound && !m_failed) {
        QString error;
        m_sound = createFromModule<WelcomeSound>(moduleFolder() + QStringLiteral("ktvmedia.so"),
                                                 "ktvCreateWelcomeSound", &error);
        if (!m_sound) {
            // After one failure no later play tries the module again or plays anything.
            m_failed = true;
            DiagnosticLog::write(QStringLiteral("sound"), QStringLiteral("no player: ") + error);
            return;
        }
    }
    if (m_sound) {
        DiagnosticLog::write(QStringLiteral("sound"), file);
        m_sound->play(file);
    }
}

void LazyWelcomeSound::stop()
{
    if (m_sound)
        m_sound->stop();
}
