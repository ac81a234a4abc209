#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class ClipStore;
class Store;
class Streams;

// Clip uploads on the education networks: the sections "advs", registering
// an uploaded clip "advo", and for administrators the clips waiting for
// approval "advc" and the approval "advg", which makes the clip a free
// catalogue title that the stream server plays from the uploaded file.
class ClipCommands {
public:
    // ftpRoot: the FTP server's folder; clips arrive in ftpRoot/clips/uploads/USER_CLIP.asf.
    ClipCommands(Store &store, ClipStore &clips, Streams &streams, std::string ftpRoot);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    // The uploaded file of a clip: USER_CLIP.asf.
    static std::string uploadName(const std::string &user, const std::string &clip);
    std::string uploadFolder() const;

private:
    Answer sections();
    Answer registerClip(const std::string &rest, const RequestInfo &info);
    Answer pendingClips(const std::string &rest);
    Answer approve(const std::string &rest, const RequestInfo &info);

    Store &m_store;
    ClipStore &m_clips;
    Streams &m_streams;
    std::string m_ftpRoot;
};

} // namespace devsrv
