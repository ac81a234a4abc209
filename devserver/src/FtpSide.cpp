/*
 * Runs a Python FTP server as a child process. start() finds a python3 that can import pyftpdlib
 * and checks that no listed port already accepts connections. It then writes the launcher into a
 * fresh temporary folder, spawns it with its log there, and waits until every port accepts. stop()
 * ends the child and removes the folder; start() calls it first and after each failure once the
 * folder exists, and the destructor calls it too.
 */
#include "FtpSide.h"

#include "ChildProcess.h"
#include "FtpLauncherScript.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

bool accepts(int port)
{
    // A successful connect on loopback means something is already listening on the port. This is
    // used both to refuse busy ports and to tell when the server is up.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Runs `argv` to its end; true when it exited with 0.
bool succeeds(const std::vector<std::string> &argv)
{
    // The program's output goes to /dev/null, and the call blocks until the program ends.
    pid_t pid = spawnProgram(argv, "/dev/null");
    if (pid < 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

FtpSide::~FtpSide()
{
    stop();
}

std::string FtpSide::python()
{
    // Debian's python3-pyftpdlib belongs to the system's Python, which a
    // python3 earlier on PATH (pyenv, a virtual environment) may not see.
    std::vector<std::string> candidates = { "/usr/bin/python3" };
    if (const std::string onPath = findProgram("python3"); !onPath.empty())
        candidates.push_back(onPath);
    for (const std::string &candidate : candidates)
        if (::access(candidate.c_str(), X_OK) == 0 && succeeds({ candidate, "-c", "import pyftpdlib" }))
            return candidate;
    return {};
}

bool FtpSide::start(const FtpSettings &settings, std::string &error)
{
    stop();
    m_settings = settings;
    const std::string interpreter = python();
    if (interpreter.empty()) {
        error = "pyftpdlib is not installed (python3-pyftpdlib)";
        return false;
    }
    for (int port : settings.ports)
        if (accepts(port)) {
            error = "port " + std::to_string(port) + " is in use";
            return false;
        }
    std::error_code ec;
    fs::create_directories(settings.root, ec);
    if (ec) {
        error = "cannot make " + settings.root + ": " + ec.message();
        return false;
    }
    std::string pattern = (fs::temp_directory_path() / "kestrel-ftp-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the folder's real name afterwards.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a folder for the FTP server";
        return false;
    }
    m_runDir = pattern + "/";
    {
        std::ofstream script(m_runDir + "ftpserver.py", std::ios::binary | std::ios::trunc);
        script << kFtpLauncherScript;
        if (!script) {
            error = "cannot write the FTP server's launcher";
            stop();
            return false;
        }
    }
    std::vector<std::string> argv = { interpreter, m_runDir + "ftpserver.py", "--root", settings.root,
        "--passive-ports", std::to_string(settings.passiveLow) + "-" + std::to_string(settings.passiveHigh),
        "--ads-user", settings.adsUser, "--entries-port", std::to_string(settings.entriesPort) };
    for (int port : settings.ports) {
        argv.push_back("--port");
        argv.push_back(std::to_string(port));
    }
    // The password travels in the environment: a command line is readable by every user.
    m_pid
        = spawnProgram(argv, m_runDir + "ftpserver.log", { "KTV_FTP_ADS_PASSWORD=" + settings.adsPassword });
    if (m_pid < 0) {
        error = "cannot start the FTP server";
        stop();
        return false;
    }
    // Polls every 10 ms, up to 1000 times, for about 10 s in all.
    for (int i = 0; i < 1000; ++i) {
        if (childExited(m_pid)) {
            // The child has already exited, so m_pid is cleared before stop(), and the end of the
            // log is given as the reason.
            m_pid = -1;
            error = "the FTP server did not start: " + logTail(m_runDir + "ftpserver.log");
            stop();
            return false;
        }
        bool all = true;
        for (int port : settings.ports)
            all = all && accepts(port);
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = "the FTP server did not listen within 10 s: " + logTail(m_runDir + "ftpserver.log");
    stop();
    return false;
}

void FtpSide::stop()
{
    stopChild(m_pid);
    // KTV_KEEP_FTP_SIDE=1 keeps the launcher and its log for a look afterwards.
    removeRunFolder(m_runDir, "KTV_KEEP_FTP_SIDE");
}

} // namespace devsrv
