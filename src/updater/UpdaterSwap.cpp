#include "UpdaterSwap.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace UpdaterSwap {

namespace {

std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string systemError(const char *what, const std::string &path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes all of `size` bytes or fails.
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

bool readInstructions(const std::string &iniText, Instructions &out)
{
    std::istringstream in(iniText);
    std::string line;
    bool general = false;
    Instructions result;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            general = line == "[General]";
            continue;
        }
        const auto eq = line.find('=');
        if (!general || eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "newfile")
            result.newFile = value;
        else if (key == "oldfile")
            result.oldFile = value;
        else if (key == "timer")
            result.timerMs = std::atoi(value.c_str());
    }
    if (result.newFile.empty() || result.oldFile.empty())
        return false;
    if (result.timerMs < 0 || result.timerMs > 60000)
        result.timerMs = 3000;
    out = result;
    return true;
}

bool swap(const std::string &newFile, const std::string &oldFile, std::string &error,
          const std::function<void()> &chunk)
{
    struct stat oldInfo {};
    mode_t mode = 0755;
    if (::stat(oldFile.c_str(), &oldInfo) == 0)
        mode = (oldInfo.st_mode & 07777) | S_IXUSR;

    const int in = ::open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = systemError("cannot open", newFile);
        return false;
    }
    struct stat newInfo {};
    if (::fstat(in, &newInfo) != 0 || newInfo.st_size == 0) {
        error = "the new client is empty: " + newFile;
        ::close(in);
        return false;
    }

    // The copy sits beside the old file, so the last step is a rename on one
    // file system. A copy left by an interrupted run is overwritten.
    const std::string temp = oldFile + ".updating";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (out < 0) {
        error = systemError("cannot write", temp);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = systemError("cannot read", newFile);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!writeAll(out, buffer, n)) {
            error = systemError("cannot write", temp);
            ok = false;
            break;
        }
        if (chunk)
            chunk();
    }
    ::close(in);
    if (ok && ::fchmod(out, mode) != 0) {
        error = systemError("cannot set the permissions of", temp);
        ok = false;
    }
    if (ok && ::fsync(out) != 0) {
        error = systemError("cannot flush", temp);
        ok = false;
    }
    if (::close(out) != 0 && ok) {
        error = systemError("cannot close", temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), oldFile.c_str()) != 0) {
        error = systemError("cannot replace", oldFile);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable once the folder is flushed too.
    const auto slash = oldFile.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : oldFile.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ::unlink(newFile.c_str());
    return true;
}

bool isRunning(const std::string &path)
{
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    const pid_t self = ::getpid();
    while (dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        char target[4096];
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        if (path == target) {
            // A zombie has ended; only its parent has not collected it yet.
            std::string state;
            FILE *stat = std::fopen((std::string("/proc/") + entry->d_name + "/stat").c_str(), "r");
            if (stat) {
                char text[512] = {};
                if (std::fgets(text, sizeof text, stat)) {
                    const char *close = std::strrchr(text, ')');
                    if (close && close[1] == ' ')
                        state = close[2];
                }
                std::fclose(stat);
            }
            if (state != "Z") {
                found = true;
                break;
            }
        }
    }
    ::closedir(proc);
    return found;
}

bool waitForEnd(const std::string &path, int timerMs, int limitMs)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(limitMs);
    std::this_thread::sleep_for(milliseconds(timerMs));
    while (isRunning(path)) {
        if (steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(100));
    }
    return true;
}

} // namespace UpdaterSwap
