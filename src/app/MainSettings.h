#pragma once

#include "SettingsStore.h"

#include <QRect>
#include <QString>
#include <optional>

class CredentialStore;

// What Save Settings writes, gathered from the windows, and what the main
// window reads back at its creation. The order of the writes is fixed: a new
// file lists the keys in the order users and older clients know.
struct MainSettings
{
    // Options, in their controls (read at main window creation).
    bool autologin = true;
    bool eplayer = false;
    int bitrate2 = 1;
    int region = 0;
    bool minimized = false;
    bool parentalcontrol = true;
    QString parentalcontrolpas;
    QString remotepin;
    bool remoteactive = false;
    bool xcloses = false;
    QString recordingpath2;
    bool yahoostatus2 = false;
    bool keepaspectratio = true;
    bool osd = false;
    bool disablesoundlogo = false;
    bool showxc = true;
    bool showxv = false;
    bool oneclick = true;
    bool startlast = false;
    bool syncdate = true;
    bool disableconwarning = false;
    QString secbuffer = QStringLiteral("5");
    int renderingmode = 0;
    bool time24h = true;
    bool minwidth = false;
    bool minheight = false;

    // Written only at save time, from the session.
    QString language;
    std::optional<QRect> geometry;   // top/left/height/width; none while full screen or on the desktop
    int sound = 10000;
    std::optional<QString> channel;  // none while the channel list is empty
    QString user;
    QString password;
    std::optional<QString> provider; // none while no provider is selected
    QString mainserver;
    std::optional<QString> speaker;
    std::optional<QString> mic;

    static MainSettings read(const SettingsView &view);
    // "secbuffer" as the buffer spin box takes it: its integer value, 5 when it is none.
    int bufferSeconds() const;
    // Writes every key in its order; the password goes through `credentials`.
    void write(SettingsEditor &editor, const CredentialStore &credentials) const;
};
