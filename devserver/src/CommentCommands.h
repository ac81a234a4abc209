#pragma once

#include "Answer.h"

#include <optional>
#include <string>
#include <string_view>

namespace devsrv {

class Store;

// Comment threads: "cmnt" answers a subject's thread, "cmta" posts a comment
// (refused when it holds a word of the word list), "cmtr" reports an entry,
// "cmtc" counts the comments. Texts arrive in the 6-bit form (HandOffText.h).
class CommentCommands {
public:
    explicit CommentCommands(Store &store);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    // True when the Latin-1 text holds a word of the word list as a whole
    // word, in any case.
    static bool holdsListedWord(std::string_view latin1);

private:
    Answer thread(const std::string &rest);
    Answer post(const std::string &rest, const RequestInfo &info);
    Answer report(const std::string &rest, const RequestInfo &info);
    Answer count(const std::string &rest);

    Store &m_store;
};

} // namespace devsrv
