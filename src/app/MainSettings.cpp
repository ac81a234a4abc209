/*
 * Moves the main options between the settings file and the MainSettings struct. read fills only
 * the option fields from a SettingsView; the session fields such as language, geometry and
 * credentials must be filled in before write. write sets every key in a fixed sequence, skips the
 * optional keys that hold no value, and passes the user and password to the CredentialStore
 * instead of setting them itself.
 */
#include "MainSettings.h"

#include "CredentialStore.h"

MainSettings MainSettings::read(const SettingsView &view)
{
    MainSettings s;
    s.autologin = view.get(Keys::autologin);
    s.eplayer = view.get(Keys::eplayer);
    s.bitrate2 = view.get(Keys::bitrate2);
    s.region = view.get(Keys::region);
    s.minimized = view.get(Keys::minimized);
    s.parentalcontrol = view.get(Keys::parentalcontrol);
    s.parentalcontrolpas = view.get(Keys::parentalcontrolpas);
    s.remotepin = view.get(Keys::remotepin);
    // The remote control stays off while no PIN guards it.
    s.remoteactive = !s.remotepin.isEmpty() && view.get(Keys::remoteactive);
    s.xcloses = view.get(Keys::xcloses);
    s.recordingpath2 = view.get(Keys::recordingpath2);
    s.yahoostatus2 = view.get(Keys::yahoostatus2);
    s.keepaspectratio = view.get(Keys::keepaspectratio);
    s.osd = view.get(Keys::osd);
    s.disablesoundlogo = view.get(Keys::disablesoundlogo);
    s.showxc = view.get(Keys::showxc);
    s.showxv = view.get(Keys::showxv);
    s.oneclick = view.get(Keys::oneclick);
    s.startlast = view.get(Keys::startlast);
    s.syncdate = view.get(Keys::syncdate);
    s.disableconwarning = view.get(Keys::disableconwarning);
    s.secbuffer = view.get(Keys::secbuffer);
    s.renderingmode = view.get(Keys::renderingmode);
    s.time24h = view.get(Keys::time24h);
    s.minwidth = view.get(Keys::minwidth);
    s.minheight = view.get(Keys::minheight);
    return s;
}

int MainSettings::bufferSeconds() const
{
    bool ok = false;
    const int seconds = secbuffer.trimmed().toInt(&ok);
    // Surrounding spaces are ignored: " 12 " gives 12, while an empty string or "abc" gives 5; a
    // negative number is returned as it is.
    return ok ? seconds : 5;
}

void MainSettings::write(SettingsEditor &editor, const CredentialStore &credentials) const
{
    editor.set(Keys::language, language);
    // Without geometry none of the four position keys is written.
    if (geometry) {
        editor.set(Keys::top, geometry->top());
        editor.set(Keys::left, geometry->left());
        editor.set(Keys::height, geometry->height());
        editor.set(Keys::width, geometry->width());
    }
    editor.set(Keys::sound, sound);
    if (channel)
        editor.set(Keys::channel, *channel);
    editor.set(Keys::autologin, autologin);
    // The credentials go between autologin and eplayer, keeping the key order; how the password is
    // stored is up to the CredentialStore.
    credentials.write(editor, user, password);
    editor.set(Keys::eplayer, eplayer);
    editor.set(Keys::bitrate2, bitrate2);
    editor.set(Keys::region, region);
    editor.set(Keys::minimized, minimized);
    editor.set(Keys::parentalcontrol, parentalcontrol);
    editor.set(Keys::parentalcontrolpas, parentalcontrolpas);
    editor.set(Keys::remotepin, remotepin);
    editor.set(Keys::remoteactive, remoteactive);
    editor.set(Keys::xcloses, xcloses);
    editor.set(Keys::recordingpath2, recordingpath2);
    editor.set(Keys::yahoostatus2, yahoostatus2);
    editor.set(Keys::keepaspectratio, keepaspectratio);
    editor.set(Keys::osd, osd);
    editor.set(Keys::disablesoundlogo, disablesoundlogo);
    editor.set(Keys::showxc, showxc);
    editor.set(Keys::showxv, showxv);
    editor.set(Keys::oneclick, oneclick);
    editor.set(Keys::startlast, startlast);
    editor.set(Keys::syncdate, syncdate);
    editor.set(Keys::disableconwarning, disableconwarning);
    editor.set(Keys::secbuffer, secbuffer);
    editor.set(Keys::renderingmode, renderingmode);
    editor.set(Keys::time24h, time24h);
    // The hidden workaround box is cleared right after reading, so it is always written false.
    editor.set(Keys::windows8fix, false);
    editor.set(Keys::minwidth, minwidth);
    editor.set(Keys::minheight, minheight);
    // The provider field goes under the key provider1.
    if (provider)
        editor.set(Keys::provider1, *provider);
    editor.set(Keys::mainserver, mainserver);
    if (speaker)
        editor.set(Keys::speaker, *speaker);
    if (mic)
        editor.set(Keys::mic, *mic);
}
