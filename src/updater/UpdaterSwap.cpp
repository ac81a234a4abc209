/*
 * Carries out the updater's checks and its file swap with POSIX calls and OpenSSL. checkRelease
 * parses the signature file, verifies the Ed25519 signature over its statement with the given key,
 * and requires a newer version. swap then copies the new client beside the old one while hashing
 * the bytes it writes, compares that hash with the signed one, and renames the copy over the old
 * file. readInstructions and updateKey read two ini texts by different rules. waitForEnd polls
 * isRunning, which scans /proc, until the client has gone.
 */
#include "UpdaterSwap.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace UpdaterSwap {

namespace {

// Strips only trailing CR, LF and spaces; leading spaces stay, so in readInstructions a key must
// start at the beginning of its line to be recognised.
std::string trim(std::string s)
{
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// Builds its text from errno, so it must be called right after the failing call, before anything
// else can overwrite errno.
std::string systemError(const char *what, const std::string &path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes all of `size` bytes or fails.
bool writeAll(int fd, const char *data, ssize_t size)
{
    // Short writes loop until every byte is written and EINTR retries; any other zero or negative
    // result returns false, so the loop cannot spin on a write that makes no progress.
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

std::string toLower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trimBoth(const std::string &s)
{
    // Strips spaces, tabs, CR and LF from both ends; an all-blank line comes back empty, and
    // updateKey then skips it.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Base64 to bytes; "" when the text is not base64.
std::string fromBase64(const std::string &text)
{
    // EVP_DecodeBlock needs whole groups of four characters. A 64-byte signature is 88 characters
    // and decodes to 88/4*3 = 66 bytes, and dropping its two '=' leaves 64; a 32-byte key is 44
    // characters, 33 bytes, one '=', 32.
    if (text.empty() || text.size() % 4 != 0)
        return {};
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
        reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
    // A negative result means a character outside base64; the empty return then fails the length
    // check in signatureHolds.
    if (n < 0)
        return {};
    out.resize(size_t(n));
    // The padding comes back as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        out.pop_back();
    return out;
}

bool signatureHolds(const std::string &data, const std::string &signature, const std::string &publicKey)
{
    // Any other length, including the empty result of a failed decode, is refused before OpenSSL
    // is called.
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char *>(publicKey.data()), publicKey.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type and engine are null and
    // EVP_DigestVerify checks the whole statement in one call; only a result of exactly 1 counts,
    // since errors can be negative.
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.data()),
               signature.size(), reinterpret_cast<const unsigned char *>(data.data()), data.size())
        == 1;
}

} // namespace

std::string updateKey(const std::string &iniText)
{
    // The settings file's dialect: names in any case, the first key of a
    // name wins, one pair of quotes around a value is removed.
    std::istringstream in(iniText);
    std::string line;
    // Set by each section header and cleared by any other section, so an updatekey outside
    // [general] is ignored; lines starting with ';' are skipped as comments.
    bool general = false;
    while (std::getline(in, line)) {
        line = trimBoth(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            general = toLower(line) == "[general]";
            continue;
        }
        const auto eq = line.find('=');
        if (!general || eq == std::string::npos || toLower(trimBoth(line.substr(0, eq))) != "updatekey")
            continue;
        std::string value = trimBoth(line.substr(eq + 1));
        // Only one outer pair is removed: a lone '"' is shorter than two characters and stays as
        // it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

bool checkRelease(const std::string &signatureText, const std::string &publicKeyBase64,
    const std::string &runningVersion, SignedRelease &release, std::string &error)
{
    SignedRelease read;
    if (!SignedRelease::parse(signatureText, read)) {
        error = "the signature file cannot be read";
        return false;
    }
    // Both base64 texts are decoded here. A malformed one becomes empty and fails the length
    // check, so it is reported as a mismatch rather than as an error of its own.
    if (!signatureHolds(read.statement(), fromBase64(read.signature), fromBase64(publicKeyBase64))) {
        error = "the signature does not match";
        return false;
    }
    // This runs only after the signature holds, so the version compared is a signed one; an equal
    // version is refused too.
    if (!SignedRelease::isNewer(read.version, runningVersion)) {
        error = "version " + read.version + " is not newer than " + runningVersion;
        return false;
    }
    // release is written only when all three checks pass and is left untouched on any failure.
    release = read;
    return true;
}

// Unlike updateKey, the header must be exactly "[General]" and keys match case-sensitively; a
// later key of the same name overwrites an earlier one, and `out` changes only on success.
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
    // atoi gives 0 for text that is not a number, which is in range and means no first wait; only
    // negative values or values above 60000 fall back to 3000 ms.
    if (result.timerMs < 0 || result.timerMs > 60000)
        result.timerMs = 3000;
    out = result;
    return true;
}

bool swap(const std::string &newFile, const std::string &oldFile, const std::string &sha256,
    std::string &error, const std::function<void()> &chunk)
{
    struct stat oldInfo {};
    mode_t mode = 0755;
    // The copy takes the old file's permission bits, set-id and sticky bits included through
    // 07777, plus owner-execute: 0644 becomes 0744. When stat fails, 0755 is used.
    if (::stat(oldFile.c_str(), &oldInfo) == 0)
        mode = (oldInfo.st_mode & 07777) | S_IXUSR;

    const int in = ::open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = systemError("cannot open", newFile);
        return false;
    }
    struct stat newInfo {};
    // An empty new file is refused before the temporary copy is created, so there is nothing to
    // clean up.
    if (::fstat(in, &newInfo) != 0 || newInfo.st_size == 0) {
        error = "the new client is empty: " + newFile;
        ::close(in);
        return false;
    }

    // The copy sits beside the old file, so the last step is a rename on one
    // file system. A copy left by an interrupted run is overwritten.
    const std::string temp = oldFile + ".updating";
    // A newly created copy starts as 0700; the final mode is set with fchmod only after the hash
    // matches.
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
    if (out < 0) {
        error = systemError("cannot write", temp);
        ::close(in);
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> hash(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Every later step tests ok, so a failed hash setup skips the copy loop but still reaches the
    // close and unlink of the temporary file.
    bool ok = hash && EVP_DigestInit_ex(hash.get(), EVP_sha256(), nullptr) == 1;
    if (!ok)
        error = "cannot compute the new client's hash";
    char buffer[64 * 1024];
    while (ok) {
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
        // The hash is fed from the same buffer that is written, so the digest describes exactly
        // the bytes in the copy, not a second read of newFile.
        EVP_DigestUpdate(hash.get(), buffer, size_t(n));
        if (!writeAll(out, buffer, n)) {
            error = systemError("cannot write", temp);
            ok = false;
            break;
        }
        if (chunk)
            chunk();
    }
    ::close(in);
    if (ok) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        std::string copied;
        if (EVP_DigestFinal_ex(hash.get(), digest, &size) == 1) {
            // Each digest byte becomes two lowercase hex digits, high nibble first: 0x3a gives
            // "3a". The 32 bytes of SHA-256 give the 64 digits the signature file holds.
            for (unsigned int i = 0; i < size; ++i) {
                copied += "0123456789abcdef"[digest[i] >> 4];
                copied += "0123456789abcdef"[digest[i] & 0xf];
            }
        }
        // An empty string, left when finalising fails, never matches, and the comparison is exact,
        // so the digits must be lowercase.
        if (copied.empty() || copied != sha256) {
            error = "the new client is not the signed one: " + newFile;
            ok = false;
        }
    }
    if (ok && ::fchmod(out, mode) != 0) {
        error = systemError("cannot set the permissions of", temp);
        ok = false;
    }
    // The copy is flushed before the rename, so oldFile never names data that has not yet reached
    // the disk.
    if (ok && ::fsync(out) != 0) {
        error = systemError("cannot flush", temp);
        ok = false;
    }
    // close runs whatever ok is, so the descriptor is always released; its error replaces the
    // message only when no earlier step failed.
    if (::close(out) != 0 && ok) {
        error = systemError("cannot close", temp);
        ok = false;
    }
    // The rename is the only step that changes oldFile, and because the copy sits in the same
    // folder it replaces the old file in one step.
    if (ok && ::rename(temp.c_str(), oldFile.c_str()) != 0) {
        error = systemError("cannot replace", oldFile);
        ok = false;
    }
    // On any failure the temporary copy is removed and newFile is kept; oldFile stays as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable once the folder is flushed too.
    const auto slash = oldFile.rfind('/');
    // "/opt/app/client" gives "/opt/app/", and a bare name gives the current folder. The folder's
    // fsync result is not checked, so the swap still reports success.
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
    // Without /proc no process can be seen, so the result is false.
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool found = false;
    const pid_t self = ::getpid();
    while (dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Only all-digit entry names are process folders; the updater itself is skipped.
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        char target[4096];
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        // readlink does not add a NUL, hence the size minus one and the terminator below; a link
        // that cannot be read gives n <= 0 and is skipped.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        // The comparison is with the resolved link text, so `path` must be canonical for a match;
        // main passes it through realpath.
        if (path == target) {
            // A zombie has ended; only its parent has not collected it yet.
            std::string state;
            FILE *stat = std::fopen((std::string("/proc/") + entry->d_name + "/stat").c_str(), "r");
            if (stat) {
                char text[512] = {};
                if (std::fgets(text, sizeof text, stat)) {
                    // The command name in parentheses may itself hold spaces or ')', so the last
                    // ')' is used; the state letter follows one space later, as in "1234 (client)
                    // Z 1 ...", which gives "Z".
                    const char *close = std::strrchr(text, ')');
                    if (close && close[1] == ' ')
                        state = close[2];
                }
                std::fclose(stat);
            }
            // A stat file that cannot be read leaves state empty, so such a process counts as
            // running.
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
    // The deadline starts before the first sleep, so timerMs is counted within limitMs: with 3000
    // and 60000, about 57 seconds of 100 ms polls remain. isRunning is still checked once after
    // the sleep, even when timerMs exceeds limitMs.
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
