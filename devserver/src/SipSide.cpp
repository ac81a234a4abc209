/*
 * Runs a local SIP test side on loopback: kamailio as registrar and proxy on one UDP port, and
 * baresip as an auto-answering callee on a second port that plays a tone. start picks the ports,
 * and startOnce makes a fresh temporary folder for configurations, logs and the tone file.
 * startKamailio then runs before startBaresip; each writes its configuration, spawns the program
 * and waits until it holds its port. stop ends both children and hands the folder to
 * removeRunFolder. It runs before every start, after each failed attempt and in the destructor.
 */
#include "SipSide.h"

#include "ChildProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

// The registrar/proxy. Numbers (the "Kestrel Demo" lines of the rate
// table): 00999100 and 00999900 ring the callee; 00999486, 00999503 and
// 00999603 answer with that code; 00999302 redirects to 00999100; every
// other number (00999404 among them) is 404. Only the demo account may
// register; calls need no registration. GRUU stays off: liblinphone would
// put a registrar-made address in its Contact, which this proxy does not
// resolve for the callee's BYE.
constexpr const char *kKamailioConfig = R"cfg(#!KAMAILIO
debug=2
log_stderror=yes
fork=no
children=1
auto_aliases=no
listen=udp:127.0.0.1:@PORT@
alias="127.0.0.1:@PORT@"
disable_tcp=yes

mpath="@MODULES@"
loadmodule "tm.so"
loadmodule "sl.so"
loadmodule "rr.so"
loadmodule "pv.so"
loadmodule "maxfwd.so"
loadmodule "textops.so"
loadmodule "siputils.so"
loadmodule "xlog.so"
loadmodule "usrloc.so"
loadmodule "registrar.so"
loadmodule "auth.so"

modparam("usrloc", "db_mode", 0)
modparam("registrar", "gruu_enabled", 0)

request_route {
    xlog("L_NOTICE", "$rm $ru from $si:$sp\n");
    if (!mf_process_maxfwd_header("10")) {
        sl_send_reply("483", "Too Many Hops");
        exit;
    }
    if (has_totag()) {
        if (loose_route()) {
            t_relay();
            exit;
        }
        if (is_method("ACK")) {
            if (t_check_trans()) {
                t_relay();
            }
            exit;
        }
        sl_send_reply("404", "Not here");
        exit;
    }
    if (is_method("CANCEL")) {
        if (t_check_trans()) {
            t_relay();
        }
        exit;
    }
    if (is_method("REGISTER")) {
        if ($tU != "@LOGIN@" || !pv_www_authenticate("$td", "@PASSWORD@", "0")) {
            www_challenge("$td", "0");
            exit;
        }
        save("location");
        exit;
    }
    if (!is_method("INVITE")) {
        sl_send_reply("405", "Method Not Allowed");
        exit;
    }
    switch ($rU) {
        case "00999486":
            sl_send_reply("486", "Busy Here");
            exit;
        case "00999503":
            sl_send_reply("503", "Service Unavailable");
            exit;
        case "00999603":
            sl_send_reply("603", "Decline");
            exit;
        case "00999302":
            append_to_reply("Contact: <sip:00999100@127.0.0.1:@PORT@>\r\n");
            sl_send_reply("302", "Moved Temporarily");
            exit;
        case "00999100":
        case "00999900":
            record_route();
            $ru = "sip:callee@127.0.0.1:@CALLEE_PORT@";
            t_relay();
            exit;
    }
    sl_send_reply("404", "Not Found");
}
)cfg";

// Ten minutes at 8000 Hz: 4,800,000 samples, 9,600,000 bytes of audio data.
constexpr int kToneSeconds = 600;
// 8000 samples per second, the rate G.711 uses.
constexpr int kToneRate = 8000;

// The search resumes after the inserted text, so a replacement that contains `from` is not scanned
// again.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Truncates any old file; false when opening or writing failed.
bool writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Lowest byte first: putLe(out, 0x1234, 2) appends 0x34, 0x12.
void putLe(std::string &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// 16-bit mono PCM WAV of a sine tone, the callee's audio source.
std::string toneWav(double hz, int seconds)
{
    const std::uint32_t samples = static_cast<std::uint32_t>(kToneRate) * static_cast<std::uint32_t>(seconds);
    std::string out = "RIFF";
    // The RIFF size counts everything after its first 8 bytes: "WAVE", the 24-byte fmt chunk, the
    // 8-byte data header, then the samples.
    putLe(out, 36 + samples * 2, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, kToneRate, 4);
    // Byte rate of 16-bit mono: 8000 * 2 = 16000; each frame is 2 bytes, 16 bits.
    putLe(out, kToneRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, samples * 2, 4);
    out.reserve(out.size() + samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Half of full scale.
        const double v = 0.5 * std::sin(2.0 * M_PI * hz * i / kToneRate);
        // The int16 is reinterpreted as uint16 to emit two's-complement bytes: -16384 becomes
        // 0xC000, written 00 C0.
        putLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
    }
    return out;
}

// Returns the first listed folder holding `file`, or "" when none does; callers take "" as not
// found.
std::string firstFolderWith(const std::vector<std::string> &folders, const char *file)
{
    for (const std::string &f : folders)
        if (fs::exists(fs::path(f) / file))
            return f;
    return {};
}

// Each subfolder of /usr/lib is tried before the fixed paths; with the error_code form, an
// unreadable /usr/lib yields no entries instead of throwing.
std::string kamailioModules()
{
    std::vector<std::string> folders;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/usr/lib", ec))
        folders.push_back(entry.path().string() + "/kamailio/modules");
    folders.push_back("/usr/lib/kamailio/modules");
    folders.push_back("/usr/lib64/kamailio/modules");
    folders.push_back("/usr/local/lib/kamailio/modules");
    folders.push_back("/usr/local/lib64/kamailio/modules");
    return firstFolderWith(folders, "tm.so");
}

// The fixed paths come first here, then the /usr/lib subfolders.
std::string baresipModules()
{
    std::vector<std::string> folders
        = { "/usr/lib/baresip/modules", "/usr/local/lib/baresip/modules", "/usr/lib64/baresip/modules" };
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/usr/lib", ec))
        folders.push_back(entry.path().string() + "/baresip/modules");
    return firstFolderWith(folders, "g711.so");
}

bool bindable(int type, int port)
{
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0)
        return false;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Free for UDP and TCP alike: baresip listens on both.
bool portFree(int port)
{
    return port > 0 && port < 65536 && bindable(SOCK_DGRAM, port) && bindable(SOCK_STREAM, port);
}

// The range 20000-28999 lies below baresip's RTP ports 31000-31998. `avoid` keeps the callee port
// off the registrar port, and 0 means 200 picks all failed.
int randomFreePort(int avoid)
{
    static std::mt19937 random(std::random_device {}());
    std::uniform_int_distribution<int> pick(20000, 28999);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = pick(random);
        if (port != avoid && portFree(port))
            return port;
    }
    return 0;
}

// Waits until the child binds `port` for UDP; false when it ended first
// (then `pid` becomes -1).
bool waitForPort(pid_t &pid, int port)
{
    // Up to 500 checks 10 ms apart, about five seconds. On timeout the child is left running, and
    // `pid` keeps its value.
    for (int i = 0; i < 500; ++i) {
        if (childExited(pid)) {
            pid = -1;
            return false;
        }
        // A port that can no longer be bound is taken as the child's.
        if (!bindable(SOCK_DGRAM, port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

SipSide::~SipSide()
{
    stop();
}

// Comma-joined names that findProgram cannot find, e.g. "kamailio, baresip"; "" when both are
// there.
std::string SipSide::missingPrograms()
{
    std::string missing;
    for (const char *program : { "kamailio", "baresip" })
        if (findProgram(program).empty())
            missing += (missing.empty() ? "" : ", ") + std::string(program);
    return missing;
}

std::string SipSide::server() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

bool SipSide::start(int preferredPort, std::string &error)
{
    // A repeated start first ends the earlier children.
    stop();
    const std::string missing = missingPrograms();
    if (!missing.empty()) {
        error = missing + " not installed";
        return false;
    }
    // The first attempt uses preferredPort and preferredPort+10 (5060 and 5070 for 5060) if both
    // are free; later attempts use random ports.
    for (int attempt = 0; attempt < 4; ++attempt) {
        int port = preferredPort;
        int callee = preferredPort + 10;
        if (attempt > 0 || !portFree(port) || !portFree(callee)) {
            port = randomFreePort(0);
            callee = randomFreePort(port);
        }
        if (port == 0 || callee == 0) {
            error = "no free port for the SIP side";
            return false;
        }
        if (startOnce(port, callee, error))
            return true;
        // Each failed attempt is cleaned up. Only an error containing "in use", which can come
        // from a child's log tail, gets another attempt; after the fourth, `error` holds the last
        // message.
        stop();
        // A port found free may be taken by someone else before a peer binds it.
        if (error.find("in use") == std::string::npos)
            return false;
    }
    return false;
}

bool SipSide::startOnce(int port, int calleePort, std::string &error)
{
    // mkdtemp fills in the XXXXXX in place, and std::string::data() is writable since C++17.
    std::string pattern = (fs::temp_directory_path() / "kestrel-sip-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a folder for the SIP side";
        return false;
    }
    // The trailing slash lets later paths just append file names.
    m_dir = pattern + "/";
    m_port = port;
    m_calleePort = calleePort;
    // && makes baresip start only once kamailio holds its port.
    return startKamailio(error) && startBaresip(error);
}

bool SipSide::startKamailio(std::string &error)
{
    const std::string modules = kamailioModules();
    if (modules.empty()) {
        error = "kamailio's modules not found";
        return false;
    }
    // Placeholders are filled before writing; @MODULES@ gets a trailing slash for mpath.
    std::string config = replaced(kKamailioConfig, "@PORT@", std::to_string(m_port));
    config = replaced(config, "@CALLEE_PORT@", std::to_string(m_calleePort));
    config = replaced(config, "@LOGIN@", kLogin);
    config = replaced(config, "@PASSWORD@", kPassword);
    config = replaced(config, "@MODULES@", modules + "/");
    writeFile(m_dir + "kamailio.cfg", config);
    // In the foreground (-DD), logging to stderr (-E), its run folder (-Y,
    // control sockets) ours: the default /run/kamailio may not exist.
    m_kamailio
        = spawnProgram({ findProgram("kamailio"), "-f", m_dir + "kamailio.cfg", "-DD", "-E", "-Y", m_dir },
            m_dir + "kamailio.log");
    // A kamailio that exits early or never binds m_port fails the start, quoting its log.
    if (m_kamailio < 0 || !waitForPort(m_kamailio, m_port)) {
        error = "kamailio did not start: " + logTail(m_dir + "kamailio.log");
        return false;
    }
    return true;
}

bool SipSide::startBaresip(std::string &error)
{
    const std::string modules = baresipModules();
    if (modules.empty()) {
        error = "baresip's modules not found";
        return false;
    }
    const std::string dir = m_dir + "baresip/";
    fs::create_directories(dir);
    writeFile(m_dir + "tone.wav", toneWav(kToneHz, kToneSeconds));
    // Loopback only, G.711, the tone from a file, no sound card and no
    // console: the account answers by itself (answermode=auto, menu module).
    std::string config = "poll_method epoll\n"
                         "sip_listen 127.0.0.1:"
        + std::to_string(m_calleePort)
        + "\n"
          "net_interface 127.0.0.1\n"
          "audio_source aufile,"
        + m_dir
        + "tone.wav\n"
          "audio_player aufile,/dev/null\n"
          "audio_alert aufile,/dev/null\n"
          "rtp_ports 31000-31998\n"
          "module_path "
        + modules
        + "\n"
          "module g711.so\n"
          "module aufile.so\n"
          "module_app account.so\n"
          "module_app menu.so\n";
    writeFile(dir + "config", config);
    // regint=0 keeps the callee from registering; the proxy sends 00999100 and 00999900 straight
    // to this port.
    writeFile(dir + "accounts",
        "<sip:callee@127.0.0.1:" + std::to_string(m_calleePort) + ">;regint=0;answermode=auto\n");
    // -4 limits baresip to IPv4, and -f points it at this configuration folder.
    m_baresip = spawnProgram({ findProgram("baresip"), "-4", "-f", dir }, m_dir + "baresip.log");
    if (m_baresip < 0 || !waitForPort(m_baresip, m_calleePort)) {
        error = "baresip did not start: " + logTail(m_dir + "baresip.log");
        return false;
    }
    return true;
}

void SipSide::stop()
{
    // Children end in the reverse of their start order.
    stopChild(m_baresip);
    stopChild(m_kamailio);
    // KTV_KEEP_SIP_SIDE=1 keeps the configurations and logs for a look afterwards.
    removeRunFolder(m_dir, "KTV_KEEP_SIP_SIDE");
}

} // namespace devsrv
