#pragma once

#include <string>
#include <vector>

namespace devstream {

// Makes the test clips the server plays: a colour test picture with the
// channel's label and a running clock, a beeping tone, encoded as Windows
// Media (WMV2 video, WMA2 audio) in ASF by the ffmpeg program. A clip is
// made once and kept in the media folder under a name that carries a hash of
// what it shows, so changing a label makes a new clip.
class MediaLibrary {
public:
    explicit MediaLibrary(std::string mediaDir);

    void setFfmpegProgram(std::string program) { m_ffmpeg = std::move(program); }

    // Where the clip for `name` ("live/velmar1", "rerun/x.asf") lives.
    std::string clipPath(const std::string &name, const std::string &label, int seconds) const;

    // The clip's path, made first if missing; "" and *error on failure.
    std::string ensureClip(
        const std::string &name, const std::string &label, int seconds, std::string *error);

    // The font drawn with, "" when none is installed (the clip is then made without text).
    static std::string fontFile();

private:
    bool encode(const std::string &output, const std::string &label, int seconds, std::string *error);
    bool loopCopy(const std::string &base, const std::string &output, int seconds, std::string *error);
    bool runFfmpeg(const std::vector<std::string> &arguments, std::string *error);

    std::string m_dir;
    std::string m_ffmpeg = "ffmpeg";
};

} // namespace devstream
