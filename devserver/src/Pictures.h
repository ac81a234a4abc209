#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devsrv {

// A channel thumbnail: a 20 x 20, 24-bit BMP in the channel's colour with
// the first letter of its bare name.
std::string thumbnailBmp(const std::string &channelName);

// Preview pictures: a JPEG with the channel name and the time it was taken,
// made by ffmpeg, kept for a few seconds. Nothing when ffmpeg is missing or fails.
class PreviewPictures {
public:
    explicit PreviewPictures(std::string workDir);
    std::optional<std::string> jpeg(const std::string &channelName, long now);

private:
    std::optional<std::string> render(const std::string &channelName, long now);

    std::string m_workDir;
    std::mutex m_mutex;
    std::map<std::string, std::pair<long, std::string>> m_cache;
    unsigned m_counter = 0;
};

} // namespace devsrv
