#pragma once

// Every key of "kestreltv.ini", declared once with its section, type and
// default. Readers and writers name keys only through these constants.

#include "updater/ReleaseInfo.h"

struct BoolSetting
{
    const char *section;
    const char *key;
    bool defaultValue;
};

struct IntSetting
{
    const char *section;
    const char *key;
    int defaultValue;
};

struct TextSetting
{
    const char *section;
    const char *key;
    const char *defaultValue;
};

// A folder whose default lies inside the data folder.
struct FolderSetting
{
    const char *section;
    const char *key;
    const char *defaultInDataFolder;
};

namespace Keys {

inline constexpr char General[] = "General";
inline constexpr char Login[] = "Login";
inline constexpr char Voip[] = "VOIP";
inline constexpr char Hardware[] = "Hardware";
inline constexpr char Upload[] = "Upload";

// The built-in parental-control access code; the user changes it in the settings.
inline constexpr char kDefaultParentalCode[] = "1234";
// Pre-filled into the registration form's referrer field.
inline constexpr char kDefaultReferrer[] = "www.kestreltv.example";

inline constexpr TextSetting language{General, "language", ""};
inline constexpr TextSetting mainserver{General, "mainserver", ""};
inline constexpr BoolSetting nodns{General, "nodns", false};
inline constexpr BoolSetting autologin{General, "autologin", true};
inline constexpr BoolSetting eplayer{General, "eplayer", false};
inline constexpr BoolSetting minimized{General, "minimized", false};
inline constexpr IntSetting bitrate2{General, "bitrate2", 1};
inline constexpr IntSetting region{General, "region", 0};
inline constexpr BoolSetting parentalcontrol{General, "parentalcontrol", true};
inline constexpr TextSetting parentalcontrolpas{General, "parentalcontrolpas", kDefaultParentalCode};
inline constexpr TextSetting remotepin{General, "remotepin", ""};
inline constexpr BoolSetting remoteactive{General, "remoteactive", false};
inline constexpr BoolSetting xcloses{General, "xcloses", false};
inline constexpr FolderSetting recordingpath2{General, "recordingpath2", "recordings"};
inline constexpr BoolSetting minwidth{General, "minwidth", false};
inline constexpr BoolSetting minheight{General, "minheight", false};
inline constexpr BoolSetting yahoostatus2{General, "yahoostatus2", false};
inline constexpr BoolSetting keepaspectratio{General, "keepaspectratio", true};
inline constexpr BoolSetting osd{General, "osd", false};
inline constexpr BoolSetting disablesoundlogo{General, "disablesoundlogo", false};
inline constexpr IntSetting renderingmode{General, "renderingmode", 0};
inline constexpr BoolSetting showxc{General, "showxc", true};
inline constexpr BoolSetting showxv{General, "showxv", false};
inline constexpr BoolSetting oneclick{General, "oneclick", true};
// After sign-in, start the channel the "channel" key names (off: the list waits for a click).
inline constexpr BoolSetting startlast{General, "startlast", false};
inline constexpr BoolSetting syncdate{General, "syncdate", true};
inline constexpr BoolSetting disableconwarning{General, "disableconwarning", false};
inline constexpr TextSetting secbuffer{General, "secbuffer", "5"};
inline constexpr BoolSetting time24h{General, "24htime", true};
inline constexpr BoolSetting windows8fix{General, "windows8fix", false};
inline constexpr IntSetting top{General, "top", 0};
inline constexpr IntSetting left{General, "left", 0};
inline constexpr IntSetting height{General, "height", 0};
inline constexpr IntSetting width{General, "width", 0};
inline constexpr IntSetting sound{General, "sound", 10000};
inline constexpr TextSetting channel{General, "channel", ""};
inline constexpr TextSetting provider1{General, "provider1", ""};
inline constexpr TextSetting referrer{General, "referrer", kDefaultReferrer};
// The payment pages the subscriptions window opens in the browser: PayPal's
// hosted buttons and the card gateway's checkout. Settings, so that a test
// network can serve pages of its own.
inline constexpr TextSetting paypalbase{General, "paypalbase", "https://paypal.payments.example.com"};
inline constexpr TextSetting epaymentbase{General, "epaymentbase", "https://checkout.payments.example.com"};
// The "sindor_" networks' student accounts share one password, and new ones
// start with another; settings, so that a school can change them.
inline constexpr TextSetting studentpass{General, "studentpass", "student"};
inline constexpr TextSetting studentnewpass{General, "studentnewpass", "1357"};

inline constexpr TextSetting user{Login, "user", ""};
inline constexpr TextSetting pass{Login, "pass", ""};

// The SIP account of the networks that offer telephony; a setting so that an
// operator can change it without a new build.
inline constexpr TextSetting sipserver{Voip, "sipserver", "sip.kestreltv.example"};
inline constexpr TextSetting sipuser{Voip, "sipuser", "40123"};
inline constexpr TextSetting sippass{Voip, "sippass", "k7Rq2xPa"};
// The service's FTP account for uploads (ad pictures, clips); an operator
// who changes it on the server sets it here.
inline constexpr TextSetting ftpuser{Upload, "ftpuser", "kestrelads"};
inline constexpr TextSetting ftppass{Upload, "ftppass", "4821"};
inline constexpr TextSetting speaker{Voip, "speaker", ""};
inline constexpr TextSetting mic{Voip, "mic", ""};

inline constexpr IntSetting videocapture{Hardware, "videocapture", -1};
inline constexpr IntSetting audiocapture{Hardware, "audiocapture", -1};
inline constexpr BoolSetting savecopy{Hardware, "savecopy", false};
inline constexpr IntSetting bitrate{Hardware, "bitrate", 0};
inline constexpr BoolSetting privateBroadcast{Hardware, "private", false};
inline constexpr BoolSetting deinterlace{Hardware, "deinterlace", false};

// The maker's Ed25519 release key (base64 of its 32 bytes): a downloaded
// client runs only when its signature matches. A setting so that a test
// network can sign its own updates.
inline constexpr TextSetting updatekey { General, "updatekey", ReleaseInfo::kPublicKey };

} // namespace Keys
