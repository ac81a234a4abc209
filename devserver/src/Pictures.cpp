/*
 * Makes the channel pictures. thumbnailBmp draws a 20 x 20 BMP in memory from a colour hashed from
 * the channel name and a built-in 5 x 7 capital font. PreviewPictures has ffmpeg make a 320 x 240
 * JPEG in the same colour, labelled with the name and the local time. jpeg serves a cached picture
 * for up to ten seconds and otherwise calls render, which writes a label file under the work
 * directory, runs ffmpeg without a shell and removes its files afterwards. m_mutex guards only the
 * cache and the file counter, so renders themselves run unlocked.
 */
#include "Pictures.h"

#include "FileBytes.h"
#include "Store.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process environment, handed to ffmpeg unchanged by posix_spawnp.
extern char **environ;

namespace devsrv {

namespace {

// 5 x 7 capitals, one byte per row, bit 4 is the leftmost column.
const std::uint8_t kFont[26][7] = {
    { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 },
    { 0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E },
    { 0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E },
    { 0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E },
    { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F },
    { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10 },
    { 0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F },
    { 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 },
    { 0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E },
    { 0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C },
    { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 },
    { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F },
    { 0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11 },
    { 0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11 },
    { 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E },
    { 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10 },
    { 0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D },
    { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 },
    { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E },
    { 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 },
    { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E },
    { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 },
    { 0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A },
    { 0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11 },
    { 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04 },
    { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F },
};

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb channelColour(const std::string &name)
{
    // FNV-1a over the name, so a channel always gets the same colour; each channel takes 7 bits of
    // the hash, giving values from 40 to 167.
    std::uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    // Mid-range colours so that white letters stay readable.
    return { static_cast<std::uint8_t>(40 + (h & 0x7F)), static_cast<std::uint8_t>(40 + ((h >> 8) & 0x7F)),
        static_cast<std::uint8_t>(40 + ((h >> 16) & 0x7F)) };
}

void put16(std::string &s, std::uint16_t v)
{
    // Little-endian, low byte first, as every BMP header field is stored.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void put32(std::string &s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string thumbnailBmp(const std::string &channelName)
{
    constexpr int kSize = 20;
    constexpr int kRowBytes = kSize * 3; // 60, already a multiple of 4
    const Rgb background = channelColour(channelName);
    const std::string bare = bareChannelName(channelName);
    // A bare name that is empty or starts with anything other than an ASCII letter gives letter
    // -1: the square is drawn with no letter on it.
    const char first = bare.empty() ? '?' : bare.front();
    const int letter = (first >= 'a' && first <= 'z') ? first - 'a'
        : (first >= 'A' && first <= 'Z')              ? first - 'A'
                                                      : -1;

    // Kept top row first; the write loop below turns it into BMP's bottom-up order.
    std::vector<Rgb> pixels(kSize * kSize, background); // top row first
    for (int i = 0; i < kSize; ++i) {
        const Rgb edge { static_cast<std::uint8_t>(background.r / 2),
            static_cast<std::uint8_t>(background.g / 2), static_cast<std::uint8_t>(background.b / 2) };
        // The outermost ring of pixels at half the background's brightness, so a channel value of
        // 160 becomes 80.
        pixels[i] = pixels[(kSize - 1) * kSize + i] = pixels[i * kSize] = pixels[i * kSize + kSize - 1]
            = edge;
    }
    // The doubled letter covers rows 3 to 16 and columns 5 to 14, leaving 3 pixels above and below
    // and 5 on each side.
    if (letter >= 0) {
        // The letter at twice its size: 10 x 14, centred.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (kFont[letter][row] & (0x10 >> col))
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                            pixels[(3 + row * 2 + dy) * kSize + 5 + col * 2 + dx] = Rgb { 255, 255, 255 };
    }

    std::string bmp;
    // 60 bytes a row times 20 rows gives 1200 bytes, so the file size written next is 1254 with
    // the 14-byte file header and the 40-byte info header.
    const std::uint32_t imageBytes = kRowBytes * kSize;
    bmp += "BM";
    put32(bmp, 54 + imageBytes);
    // Two reserved 16-bit fields, both zero; then the 54-byte offset at which the pixel data
    // starts.
    put32(bmp, 0);
    put32(bmp, 54);
    put32(bmp, 40); // BITMAPINFOHEADER
    put32(bmp, kSize);
    put32(bmp, kSize); // positive height: bottom row first
    put16(bmp, 1);
    put16(bmp, 24);
    put32(bmp, 0); // BI_RGB
    put32(bmp, imageBytes);
    put32(bmp, 2835); // 72 dpi
    put32(bmp, 2835);
    put32(bmp, 0);
    put32(bmp, 0);
    // Bottom row first, each pixel as blue, green, red, as a positive height and 24 bits per pixel
    // require; rows need no padding because 60 is a multiple of 4.
    for (int y = kSize - 1; y >= 0; --y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb &p = pixels[y * kSize + x];
            bmp.push_back(static_cast<char>(p.b));
            bmp.push_back(static_cast<char>(p.g));
            bmp.push_back(static_cast<char>(p.r));
        }
    return bmp;
}

PreviewPictures::PreviewPictures(std::string workDir) : m_workDir(std::move(workDir))
{
}

std::optional<std::string> PreviewPictures::jpeg(const std::string &channelName, long now)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_cache.find(channelName);
        // A cached picture younger than ten seconds is served. The lock is released before render,
        // so two requests may render the same channel at once, and the later picture replaces the
        // earlier one in the cache.
        if (it != m_cache.end() && now - it->second.first < 10)
            return it->second.second;
    }
    auto picture = render(channelName, now);
    // A failed render is not cached, so the next request tries ffmpeg again.
    if (picture) {
        std::lock_guard lock(m_mutex);
        m_cache[channelName] = { now, *picture };
    }
    return picture;
}

namespace {

// Runs ffmpeg with `args` (no shell), giving up after ten seconds.
bool runFfmpeg(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    // ffmpeg's own name as argv[0], then the arguments, then the null pointer that ends argv; the
    // pointers stay valid while args lives.
    argv.push_back(const_cast<char *>("ffmpeg"));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // ffmpeg's standard input, output and error all go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH; a nonzero result, such as ffmpeg not being installed, is a
    // failure.
    const int rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // 1000 polls 10 ms apart allow about ten seconds; an EINTR keeps polling.
    for (int waited = 0; waited < 1000; ++waited) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The killed child is reaped so that it leaves no zombie process.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

bool safeForFilter(const std::string &path)
{
    // Both paths are spliced into the drawtext option string, where these characters would end or
    // change an option; a path holding any of them makes render leave out the text.
    return path.find_first_of(":',;[]\\=%\n") == std::string::npos;
}

} // namespace

std::optional<std::string> PreviewPictures::render(const std::string &channelName, long now)
{
    unsigned serial;
    {
        std::lock_guard lock(m_mutex);
        // The serial and the process id give each render its own file names, even when renders run
        // at the same time.
        serial = ++m_counter;
    }
    const std::string stem
        = m_workDir + "/preview-" + std::to_string(getpid()) + "-" + std::to_string(serial);
    const std::string out = stem + ".jpg";
    const std::string labelFile = stem + ".txt";

    const std::time_t t = static_cast<std::time_t>(now);
    std::tm tm {};
    localtime_r(&t, &tm);
    char clock[16];
    // "HH:MM:SS" is 8 characters, well within the 16-byte buffer.
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    {
        std::ofstream label(labelFile, std::ios::binary);
        // The label goes through a file, and expansion=none keeps its text literal, so the channel
        // name needs no escaping in the filter string.
        label << channelName << "  " << clock;
    }

    const Rgb c = channelColour(channelName);
    char colour[32];
    // The hashed colour as six hex digits in a one-second, 320 x 240 colour source.
    std::snprintf(colour, sizeof colour, "color=c=0x%02X%02X%02X:s=320x240:d=1", c.r, c.g, c.b);
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    std::vector<std::string> args
        = { "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi", "-i", colour };
    // The text is drawn only when both paths suit the filter string and the font file is readable.
    const bool withText = safeForFilter(labelFile) && safeForFilter(font) && access(font.c_str(), R_OK) == 0;
    if (withText)
        args.insert(args.end(),
            { "-vf",
                "drawtext=fontfile=" + font + ":textfile=" + labelFile
                    + ":expansion=none:fontcolor=white:fontsize=22:"
                      "x=(w-text_w)/2:y=(h-text_h)/2" });
    args.insert(args.end(), { "-frames:v", "1", "-f", "image2", "-y", out });

    bool ok = runFfmpeg(args);
    // A failed run with text is tried once more without the text.
    if (!ok && withText) {
        // Without the text: a plain picture in the channel's colour.
        std::vector<std::string> plain = { "-hide_banner", "-loglevel", "error", "-nostdin", "-f", "lavfi",
            "-i", colour, "-frames:v", "1", "-f", "image2", "-y", out };
        ok = runFfmpeg(plain);
    }
    std::optional<std::string> picture;
    if (ok)
        picture = readWholeFile(out);
    // Both files are removed whether ffmpeg succeeded or not; after a failure the result is empty.
    std::remove(out.c_str());
    std::remove(labelFile.c_str());
    return picture;
}

} // namespace devsrv
