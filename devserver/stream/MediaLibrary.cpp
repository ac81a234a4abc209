/*
 * Builds and caches the test clips by running the ffmpeg program as a child process. ensureClip is
 * the entry point. It derives the cache path with clipPath and returns it at once when a non-empty
 * file is already there. Otherwise encode (short clips) or loopCopy of a base clip (long ones)
 * writes to a hidden temporary name in the same folder, which is renamed into place only on
 * success. Every ffmpeg run goes through runFfmpeg, which spawns the program without terminal
 * input and keeps its error output to explain a failure.
 */
#include "MediaLibrary.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The spawned ffmpeg gets this process's environment unchanged.
extern char **environ;

namespace devstream {

namespace fs = std::filesystem;

namespace {

// Bumped whenever the look or the encoding of the clips changes, so cached
// clips are made again.
constexpr int kGeneratorVersion = 1;
// Files longer than this loop a base clip of this length (copied, not
// encoded again), so an hour-long re-run is made in seconds.
constexpr int kLongestEncode = 300;

// 64-bit FNV-1a over the bytes of text; only its low 32 bits end up in a clip name.
uint64_t fnv1a(const std::string &text)
{
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Makes one usable file name. Characters other than letters, digits, '-', '_' and '.' become '_'.
// A trailing ".asf" is dropped because clipPath adds its own, and leading dots go so the clip is
// not hidden. So "rerun/x.asf" gives "rerun_x", and an empty result becomes "clip".
std::string safeName(const std::string &name)
{
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.';
        out += ok ? c : '_';
    }
    if (out.size() > 4 && out.compare(out.size() - 4, 4, ".asf") == 0)
        out.resize(out.size() - 4);
    while (!out.empty() && out.front() == '.')
        out.erase(out.begin());
    return out.empty() ? std::string("clip") : out;
}

// True when path has only letters, digits, '/', '-', '_' and '.', so encode can put it into a
// filter option without escaping.
bool plainPath(const std::string &path)
{
    for (char c : path) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
            || c == '-' || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// A scratch folder whose name needs no escaping inside a filter graph.
std::string makeScratchDir()
{
    std::string base = fs::temp_directory_path().string();
    // A temp folder with any other character falls back to /tmp.
    if (!plainPath(base))
        base = "/tmp";
    std::string pattern = base + "/devstream-XXXXXX";
    // mkdtemp fills in the XXXXXX in place and creates the folder; on failure the caller gets ""
    // and draws no text.
    if (!::mkdtemp(pattern.data()))
        return {};
    return pattern;
}

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

std::string tempName(const std::string &target)
{
    static std::atomic<unsigned> counter { 0 };
    const fs::path p(target);
    return (p.parent_path()
        / ("." + p.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-"
            + std::to_string(counter++) + ".asf"))
        .string();
}

} // namespace

MediaLibrary::MediaLibrary(std::string mediaDir) : m_dir(std::move(mediaDir))
{
}

// The first of the two fonts that exists as a regular file; an error from the check counts as
// absent.
std::string MediaLibrary::fontFile()
{
    for (const char *candidate : { "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" }) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

// The hash covers kGeneratorVersion, seconds and label but not name, which is in the file name
// itself. Changing any of the three gives a new path, and the old clip stays on disk.
std::string MediaLibrary::clipPath(const std::string &name, const std::string &label, int seconds) const
{
    char hash[17];
    std::snprintf(hash, sizeof hash, "%08llx",
        static_cast<unsigned long long>(
            fnv1a(std::to_string(kGeneratorVersion) + "|" + std::to_string(seconds) + "|" + label)
            & 0xFFFFFFFFull));
    return (fs::path(m_dir) / (safeName(name) + "-" + hash + ".asf")).string();
}

std::string MediaLibrary::ensureClip(
    const std::string &name, const std::string &label, int seconds, std::string *error)
{
    // Zero or negative lengths become one second before the path is derived, so they share the
    // one-second clip.
    if (seconds < 1)
        seconds = 1;
    const std::string path = clipPath(name, label, seconds);
    std::error_code ec;
    // An empty file at the path counts as missing and is made again.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0)
        return path;
    fs::create_directories(m_dir, ec);
    if (ec) {
        if (error)
            *error = "cannot create " + m_dir + ": " + ec.message();
        return {};
    }

    const std::string temp = tempName(path);
    bool ok;
    // Example: 600 seconds first ensures a 300-second clip named "base-" + name with the same
    // label, then loops it to 600 s by copying. The base stays cached for the next long clip of
    // that name.
    if (seconds <= kLongestEncode) {
        ok = encode(temp, label, seconds, error);
    } else {
        const std::string base = ensureClip("base-" + name, label, kLongestEncode, error);
        ok = !base.empty() && loopCopy(base, temp, seconds, error);
    }
    if (ok) {
        // Renamed only after a whole successful run, so path never holds a half-written clip.
        fs::rename(temp, path, ec);
        if (ec) {
            ok = false;
            if (error)
                *error = "cannot rename " + temp + ": " + ec.message();
        }
    }
    // Any failure, a failed rename included, removes the partial temporary file; error already
    // holds the cause.
    if (!ok) {
        fs::remove(temp, ec);
        return {};
    }
    return path;
}

bool MediaLibrary::encode(
    const std::string &output, const std::string &label, int seconds, std::string *error)
{
    const std::string duration = std::to_string(seconds);
    std::vector<std::string> args = {
        "-f",
        "lavfi",
        "-i",
        "testsrc2=size=320x240:rate=25:duration=" + duration,
        // A 440 Hz tone with a higher beep every second.
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:beep_factor=4:sample_rate=16000:duration=" + duration,
    };

    // Without a font no text is drawn. If the scratch folder or either text file cannot be made,
    // the clip is still encoded, just without the drawtext filter.
    const std::string font = fontFile();
    std::string scratch;
    if (!font.empty()) {
        scratch = makeScratchDir();
        // Texts go through files so no label needs filter-graph escaping.
        if (!scratch.empty() && writeText(scratch + "/label.txt", label)
            && writeText(scratch + "/clock.txt", "%{pts:hms}")) {
            const std::string style = ":fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=5";
            std::string filter;
            // The label is drawn with expansion=none, so a '%' in it shows as is, while the clock
            // file holds a drawtext expansion of the frame time. An empty label skips the centred
            // text but keeps the clock; the trailing comma chains the two filters.
            if (!label.empty())
                filter += "drawtext=fontfile=" + font + ":textfile=" + scratch
                    + "/label.txt:expansion=none:fontsize=28:x=(w-text_w)/2:y=(h-text_h)/2" + style + ",";
            filter += "drawtext=fontfile=" + font + ":textfile=" + scratch
                + "/clock.txt:fontsize=22:x=(w-text_w)/2:y=h-text_h-12" + style;
            args.insert(args.end(), { "-vf", filter });
        }
    }
    // Input 0 is the picture and input 1 the tone; -g 25 at 25 frames a second gives at most one
    // second between key frames.
    args.insert(args.end(),
        {
            "-map",
            "0:v",
            "-map",
            "1:a",
            "-c:v",
            "wmv2",
            "-b:v",
            "300k",
            "-g",
            "25",
            "-pix_fmt",
            "yuv420p",
            "-c:a",
            "wmav2",
            "-b:a",
            "32k",
            "-ac",
            "1",
            "-metadata",
            "title=" + label,
            "-metadata",
            "author=Kestrel devserver",
            "-f",
            "asf",
            "file:" + output,
        });
    const bool ok = runFfmpeg(args, error);
    if (!scratch.empty()) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    return ok;
}

bool MediaLibrary::loopCopy(
    const std::string &base, const std::string &output, int seconds, std::string *error)
{
    // -stream_loop -1 repeats the input without end, -t cuts it at seconds, and -c copy remuxes
    // the packets without encoding them.
    return runFfmpeg({ "-stream_loop", "-1", "-i", "file:" + base, "-t", std::to_string(seconds), "-map", "0",
                         "-c", "copy", "-f", "asf", "file:" + output },
        error);
}

bool MediaLibrary::runFfmpeg(const std::vector<std::string> &arguments, std::string *error)
{
    // argv points into the strings of all, so all must stay alive and unchanged until posix_spawnp
    // returns; -y lets ffmpeg overwrite the temporary output.
    std::vector<std::string> all = { m_ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // ffmpeg's complaints are collected to explain a failure.
    char logName[] = "/tmp/devstream-ffmpeg-XXXXXX";
    // Unlinked at once: the descriptor still serves the child and the read back, and no file is
    // left. If mkstemp fails, ffmpeg's stderr is inherited instead.
    const int logFd = ::mkstemp(logName);
    if (logFd >= 0)
        ::unlink(logName);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (logFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    pid_t pid = -1;
    // posix_spawnp returns an error number rather than setting errno, hence strerror(rc).
    const int rc = ::posix_spawnp(&pid, m_ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (logFd >= 0)
            ::close(logFd);
        if (error)
            *error = "cannot run " + m_ffmpeg + ": " + std::strerror(rc) + " (install the ffmpeg package)";
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Success needs a normal exit with status 0; death by a signal counts as failure.
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok && error) {
        std::string log;
        if (logFd >= 0) {
            char buffer[2048];
            // pread from offset 0 reads the start of what ffmpeg wrote whatever the file position,
            // at most 2048 bytes.
            const ssize_t n = ::pread(logFd, buffer, sizeof buffer, 0);
            if (n > 0)
                log.assign(buffer, size_t(n));
        }
        while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
            log.pop_back();
        *error = m_ffmpeg + " failed to make a clip" + (log.empty() ? std::string() : ": " + log);
    }
    if (logFd >= 0)
        ::close(logFd);
    return ok;
}

} // namespace devstream
