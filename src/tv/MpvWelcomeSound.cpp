#include "MpvWelcomeSound.h"

#include <clocale>
#include <mpv/client.h>

MpvWelcomeSound::~MpvWelcomeSound()
{
    if (m_mpv)
        mpv_terminate_destroy(m_mpv);
}

void MpvWelcomeSound::play(const QString &file)
{
    if (!m_mpv) {
        std::setlocale(LC_NUMERIC, "C"); // libmpv refuses to start otherwise
        m_mpv = mpv_create();
        if (!m_mpv)
            return;
        mpv_set_option_string(m_mpv, "vid", "no");
        mpv_set_option_string(m_mpv, "vo", "null");
        mpv_set_option_string(m_mpv, "terminal", "no");
        mpv_set_option_string(m_mpv, "idle", "yes");
        mpv_set_option_string(m_mpv, "config", "no");
        if (mpv_initialize(m_mpv) < 0) {
            mpv_terminate_destroy(m_mpv);
            m_mpv = nullptr;
            return;
        }
    }
    const QByteArray path = file.toUtf8();
    const char *command[] = {"loadfile", path.constData(), nullptr};
    // A failure to play the sound logo is not worth a message.
    mpv_command_async(m_mpv, 0, command);
}

void MpvWelcomeSound::stop()
{
    if (!m_mpv)
        return;
    const char *command[] = {"stop", nullptr};
    mpv_command_async(m_mpv, 0, command);
}

// The media engine lives in a module of its own, loaded on first use.
extern "C" Q_DECL_EXPORT WelcomeSound *ktvCreateWelcomeSound()
{
    return new MpvWelcomeSound;
}
