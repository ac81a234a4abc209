// The updater: started by the client at its end when a new, verified client
// has been downloaded. It reads "updater.ini" beside itself, waits for the
// client to end, checks the new client's signature file again (the files may
// have changed since the client checked them), puts the new client in place
// of the old one while checking that the bytes it copies are the signed ones,
// and starts the client again with the arguments it was given. Its steps go
// to "updater.log" beside it.
#include "ReleaseInfo.h"
#include "UpdaterSwap.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitLimitMs = 60000;

std::string g_folder;

void log(const std::string &line)
{
    std::ofstream out(g_folder + "updater.log", std::ios::app);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    out << stamp << ' ' << line << '\n';
}

std::string ownFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    path[n] = '\0';
    std::string s(path);
    return s.substr(0, s.rfind('/') + 1);
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string canonical(const std::string &path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Starts the client detached from the updater's session.
pid_t startClient(const std::string &program, int argc, char *argv[])
{
    std::vector<std::string> args{program};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setsid();
    std::vector<char *> raw;
    for (std::string &a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(program.c_str(), raw.data());
    std::_Exit(127);
}

} // namespace

int main(int argc, char *argv[])
{
    g_folder = ownFolder();
    std::ifstream in(g_folder + "updater.ini");
    std::stringstream text;
    text << in.rdbuf();
    UpdaterSwap::Instructions instructions;
    if (!in || !UpdaterSwap::readInstructions(text.str(), instructions)) {
        log("no usable updater.ini in " + g_folder);
        return 2;
    }
    const std::string client = canonical(instructions.oldFile);
    log("waiting for " + client + " to end");
    if (!UpdaterSwap::waitForEnd(client, instructions.timerMs, kWaitLimitMs)) {
        log("the client is still running; nothing replaced");
        return 1;
    }
    // The key is the one the client checked with: the settings file's, or
    // the maker's when it names none.
    std::string key = UpdaterSwap::updateKey(readFile(g_folder + "kestreltv.ini"));
    if (key.empty())
        key = ReleaseInfo::kPublicKey;
    const std::string signatureFile = instructions.newFile + ".sig";
    std::string error;
    SignedRelease release;
    if (!UpdaterSwap::checkRelease(readFile(signatureFile), key, ReleaseInfo::kVersion, release, error)) {
        log("update refused, the old client stays: " + error);
        ::unlink(instructions.newFile.c_str());
    } else if (UpdaterSwap::swap(instructions.newFile, client, release.sha256, error)) {
        log("replaced " + client + " with version " + release.version);
    } else {
        log("update failed, the old client stays: " + error);
    }
    ::unlink(signatureFile.c_str());
    const pid_t pid = startClient(client, argc, argv);
    log(pid > 0 ? "started the client, pid " + std::to_string(pid) : std::string("cannot start the client"));
    return pid > 0 ? 0 : 1;
}
