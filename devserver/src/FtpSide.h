#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace devsrv {

// Where the FTP server listens and what it serves.
struct FtpSettings {
    std::string root; // kept across restarts: ROOT/ads/USER/..., ROOT/clips/uploads/...
    std::vector<int> ports; // the service's 21 and 22, mapped
    int entriesPort = 0; // one of them: its anonymous login sees ROOT/edu, the education entries
    int passiveLow = 0, passiveHigh = 0; // data connections (passive mode only)
    std::string adsUser; // the ad upload account
    std::string adsPassword;
};

// The demo network's FTP server: pyftpdlib run by a small Python launcher
// (FtpLauncher.py, built into the devserver) on loopback, without
// privileges. The ad upload account stores into ROOT/ads, anonymous logins
// into ROOT/clips/uploads (on the entries port: fetches and stores the
// education entries' folders under ROOT/edu). The launcher's script and log live in a temporary
// folder that stop() removes; the uploaded files stay.
class FtpSide {
public:
    // The ad upload account's user name; its password is a setting
    // (DevServerOptions::adsFtpPassword).
    static constexpr const char *kAdsUser = "kestrelads";

    FtpSide() = default;
    ~FtpSide();
    FtpSide(const FtpSide &) = delete;
    FtpSide &operator=(const FtpSide &) = delete;

    // A Python 3 that can import pyftpdlib, "" when there is none.
    static std::string python();

    bool start(const FtpSettings &settings, std::string &error);
    // Stops the server (SIGTERM, then SIGKILL) and removes its run folder.
    void stop();

    bool running() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    const FtpSettings &settings() const { return m_settings; }

private:
    FtpSettings m_settings;
    std::string m_runDir; // with a trailing "/"
    pid_t m_pid = -1;
};

} // namespace devsrv
