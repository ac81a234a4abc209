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
    struct Posted {
        std::string subject;
        std::string latin1; // the decoded text
    };
    // The rest of a request after the credentials of a known account (kept
    // in m_account); nothing, with `refusal` as the answer, otherwise. Sets
    // the answer's code and its log text with the password masked.
    std::optional<std::string> signedIn(
        const char *code, const std::string &rest, const std::string &refusal, Answer &a);
    // subject "|" 6-bit text; nothing, with the refusal as the answer, when
    // it cannot be read.
    std::optional<Posted> posted(const std::string &rest, Answer &a);
    Answer thread(const std::string &rest);
    Answer post(const std::string &rest, const RequestInfo &info);
    Answer report(const std::string &rest, const RequestInfo &info);
    Answer count(const std::string &rest);

    Store &m_store;
    std::string m_account; // the account of the request being answered
};

} // namespace devsrv
