#pragma once

#include <string>
#include <sys/types.h>

namespace devsrv {

// The demo network's SIP side, on loopback and without privileges: kamailio
// as registrar and proxy for the demo's SIP account and its test numbers,
// and a baresip callee that answers by itself and plays a 440 Hz tone. Both
// run in a temporary folder that stop() removes with them. The numbers are
// those of the rate table's "Kestrel Demo" lines (see devserver/README.md).
class SipSide {
public:
    // The SIP account of the demo network (the client's VOIP settings
    // "sipuser" and "sippass"; "sipserver" is server()).
    static constexpr const char *kLogin = "51234";
    static constexpr const char *kPassword = "kTv5demo";
    static constexpr double kToneHz = 440.0;

    SipSide() = default;
    ~SipSide();
    SipSide(const SipSide &) = delete;
    SipSide &operator=(const SipSide &) = delete;

    // Empty when kamailio and baresip are installed, else the missing ones.
    static std::string missingPrograms();

    // Starts both on `preferredPort` (registrar) and the port after next
    // (callee) when those are free for UDP and TCP, else on other free
    // ports; a start that lost its ports meanwhile is tried again elsewhere.
    bool start(int preferredPort, std::string &error);
    // Stops both (SIGTERM, then SIGKILL) and removes their folder.
    void stop();

    bool running() const { return m_kamailio > 0; }
    int port() const { return m_port; }
    int calleePort() const { return m_calleePort; }
    std::string server() const; // "127.0.0.1:port"
    const std::string &folder() const { return m_dir; }
    pid_t kamailioPid() const { return m_kamailio; }
    pid_t baresipPid() const { return m_baresip; }

private:
    bool startOnce(int port, int calleePort, std::string &error);
    bool startKamailio(std::string &error);
    bool startBaresip(std::string &error);

    std::string m_dir; // with a trailing "/"
    int m_port = 0;
    int m_calleePort = 0;
    pid_t m_kamailio = -1;
    pid_t m_baresip = -1;
};

} // namespace devsrv
