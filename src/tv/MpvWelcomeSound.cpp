#include "MpvWelcomeSound.h"

#include <QMetaObject>

#include <clocale>
#include <mpv/client.h>

MpvWelcomeSound::~MpvWelcomeSound()
{
    release();
}

void MpvWelcomeSound::release()
{
    if (!m_mpv)
        return;
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
    m_started = false;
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
        // No built-in scripts: a sound needs no on-screen controller, console or hooks.
        mpv_set_option_string(m_mpv, "osc", "no");
        mpv_set_option_string(m_mpv, "ytdl", "no");
        mpv_set_option_string(m_mpv, "load-stats-overlay", "no");
        mpv_set_option_string(m_mpv, "load-osd-console", "no");
        if (mpv_initialize(m_mpv) < 0) {
            mpv_terminate_destroy(m_mpv);
            m_mpv = nullptr;
            return;
        }
        mpv_observe_property(m_mpv, 0, "idle-active", MPV_FORMAT_FLAG);
        mpv_set_wakeup_callback(
            m_mpv,
            [](void *self) {
                auto *sound = static_cast<MpvWelcomeSound *>(self);
                QMetaObject::invokeMethod(
                    &sound->m_events, [sound] { sound->handleEvents(); }, Qt::QueuedConnection);
            },
            this);
    }
    const QByteArray path = file.toUtf8();
    const char *command[] = { "loadfile", path.constData(), nullptr };
    // A failure to play the sound logo is not worth a message.
    mpv_command_async(m_mpv, 0, command);
}

void MpvWelcomeSound::handleEvents()
{
    while (m_mpv) {
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        if (event->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        const auto *property = static_cast<const mpv_event_property *>(event->data);
        if (property->format != MPV_FORMAT_FLAG)
            continue;
        const bool idle = *static_cast<const int *>(property->data) != 0;
        // Idle before the first play is the state the player starts in;
        // idle after it means the sound (and any that replaced it) ended.
        if (!idle)
            m_started = true;
        else if (m_started)
            release();
    }
}

void MpvWelcomeSound::stop()
{
    if (!m_mpv)
        return;
    const char *command[] = { "stop", nullptr };
    mpv_command_async(m_mpv, 0, command);
}

// The media engine lives in a module of its own, loaded on first use.
extern "C" Q_DECL_EXPORT WelcomeSound *ktvCreateWelcomeSound()
{
    return new MpvWelcomeSound;
}
