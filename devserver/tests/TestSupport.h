#pragma once

#include "DevServer.h"

#include <functional>
#include <memory>
#include <string>

namespace devtest {

// A temporary folder removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

struct Reply {
    bool ok = false; // an HTTP answer arrived whole
    int status = 0;
    std::string body;
};

// GET of `target` sent byte for byte (no encoding by the HTTP library).
Reply get(int port, const std::string &target, int timeoutMs = 5000, const std::string &sourceAddress = {});

// Sends `request` byte for byte and collects what comes back until the
// server closes, `enough` says so, or the time-out.
std::string exchange(int port, const std::string &request, int timeoutMs,
    const std::function<bool(const std::string &)> &enough = {});

// The wire form the client uses for a command text: "/" + the text with
// space, controls, bytes outside ASCII, "%", "#" and "?" as %XX.
std::string target(const std::string &commandText);

// The day token a correct client sends today.
std::string todayToken();

// A devserver on a free loopback port with its own database, streams off.
// With streams on, the clips are kept in `mediaDir` (default: a folder in `dir`).
class RunningServer {
public:
    // With `ftp` the FTP server starts too (on P - 59 and P - 58).
    explicit RunningServer(
        const std::string &dir, bool streams = false, const std::string &mediaDir = {}, bool ftp = false);
    ~RunningServer();
    void restart();
    int port() const { return m_port; }
    int streamPort() const { return m_server->streamPort(); }
    devsrv::DevServer &server() { return *m_server; }
    // The answer body of a command, "<failed>" when no whole answer came.
    std::string ask(const std::string &commandText);

private:
    void start();
    std::string m_dir;
    bool m_streams;
    bool m_ftp;
    std::string m_mediaDir;
    int m_port = 0;
    std::unique_ptr<devsrv::DevServer> m_server;
};

} // namespace devtest
