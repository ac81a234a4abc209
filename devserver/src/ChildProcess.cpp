/*
 * Helpers for running outside programs. findProgram turns a name into an executable path,
 * spawnProgram forks and execs it with its output in a log, and childExited and stopChild poll it
 * and end it by pid. logTail and removeRunFolder read and clean up what it leaves behind.
 */
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace devsrv {

std::string findProgram(const std::string &name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The sbin folders go after PATH, so a PATH entry wins. Empty entries are skipped, and the
    // first executable candidate is returned.
    path += ":/usr/sbin:/usr/local/sbin:/sbin";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty())
            continue;
        const std::string candidate = dir + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

pid_t spawnProgram(const std::vector<std::string> &argv, const std::string &logPath,
    const std::vector<std::string> &environment)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // Built before the fork: the child of a threaded program may not allocate.
    std::vector<char *> env;
    for (char **e = environ; e && *e; ++e)
        env.push_back(*e);
    for (const std::string &entry : environment)
        env.push_back(const_cast<char *>(entry.c_str()));
    env.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent returns here with the child's id, or with -1 when fork failed.
    if (pid != 0)
        return pid;
    // The child clears the inherited signal mask and restores SIGPIPE's default, so the program
    // starts with ordinary signal handling.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl { };
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // This compares against the id taken before the fork. If the parent ended before prctl took
    // effect, the death signal would never come, so the child exits with 127.
    if (::getppid() != parent)
        ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    // The log is truncated at each start and readable only by its owner. Failing to open it or
    // /dev/null exits with 127, as does a failed execve.
    const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0)
        ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execve(args[0], args.data(), env.data());
    ::_exit(127);
}

bool childExited(pid_t pid)
{
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

void stopChild(pid_t &pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    // 200 polls 10 ms apart give the two seconds before SIGKILL.
    for (int i = 0; i < 200; ++i) {
        if (childExited(pid)) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

std::string logTail(const std::string &path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // A missing file reads as empty. A 5000-byte log with limit 2000 returns bytes 3000 to the
    // end.
    return all.size() > limit ? all.substr(all.size() - limit) : all;
}

void removeRunFolder(std::string &dir, const char *keepVariable)
{
    if (dir.empty())
        return;
    const char *keep = std::getenv(keepVariable);
    if (!keep || !*keep) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    dir.clear();
}

} // namespace devsrv
