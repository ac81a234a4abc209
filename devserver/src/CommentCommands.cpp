#include "CommentCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "HandOffText.h"

#include <array>

namespace devsrv {

namespace {

const std::string kEmptyThread = "You can be the first one to comment on this material!";
const std::string kInvalidText = "invalid text...";
const std::array<std::string_view, 3> kListedWords = { "idiot", "stupid", "moron" };

bool isWordCharacter(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Latin-1 letters: "idiote" with an accent is another word.
    return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// One thread line holds one comment: line breaks and other controls inside
// a comment would split it, so they show as spaces.
std::string oneLine(std::string text)
{
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

} // namespace

CommentCommands::CommentCommands(Store &store) : m_store(store)
{
}

bool CommentCommands::holdsListedWord(std::string_view latin1)
{
    std::size_t i = 0;
    while (i < latin1.size()) {
        if (!isWordCharacter(static_cast<unsigned char>(latin1[i]))) {
            ++i;
            continue;
        }
        std::string word;
        for (; i < latin1.size() && isWordCharacter(static_cast<unsigned char>(latin1[i])); ++i) {
            const char c = latin1[i];
            word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        for (std::string_view listed : kListedWords)
            if (word == listed)
                return true;
    }
    return false;
}

std::optional<Answer> CommentCommands::handle(const std::string &text, const RequestInfo &info)
{
    if (startsWith(text, "cmnt"))
        return thread(text.substr(4));
    if (startsWith(text, "cmta"))
        return post(text.substr(4), info);
    if (startsWith(text, "cmtr"))
        return report(text.substr(4), info);
    if (startsWith(text, "cmtc"))
        return count(text.substr(4));
    return std::nullopt;
}

std::optional<std::string> CommentCommands::signedIn(
    const char *code, const std::string &rest, const std::string &refusal, Answer &a)
{
    Account account;
    auto fields = signedInRest(m_store, code, rest, refusal, a, account);
    m_account = account.name;
    return fields;
}

std::optional<CommentCommands::Posted> CommentCommands::posted(const std::string &rest, Answer &a)
{
    // subject "|" encoded text
    const std::size_t bar = rest.rfind('|');
    if (bar == std::string::npos) {
        a.body = kDenied;
        return std::nullopt;
    }
    const auto text = handOffDecode(std::string_view(rest).substr(bar + 1));
    if (!text || text->empty()) {
        a.body = kInvalidText;
        return std::nullopt;
    }
    return Posted { rest.substr(0, bar), *text };
}

Answer CommentCommands::thread(const std::string &rest)
{
    Answer a;
    const auto subject = signedIn("cmnt", rest, kDenied, a);
    if (!subject)
        return a;
    // Every line ends with CRLF, the last one too: the comment window drops
    // the empty line after the final break.
    for (const Comment &c : m_store.comments(*subject))
        a.body += oneLine(c.author) + ": " + oneLine(c.text) + "\r\n";
    if (a.body.empty())
        a.body = kEmptyThread + "\r\n";
    return a;
}

Answer CommentCommands::post(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    const auto fields = signedIn("cmta", rest, kDenied, a);
    const auto comment = fields ? posted(*fields, a) : std::nullopt;
    if (!comment)
        return a;
    // The client signs the session out on this answer.
    if (holdsListedWord(comment->latin1)) {
        a.body = kAccessDenied;
        return a;
    }
    m_store.addComment(comment->subject, m_account, latin1ToUtf8(comment->latin1), info.now);
    a.body = "ok";
    return a;
}

Answer CommentCommands::report(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    const auto fields = signedIn("cmtr", rest, kDenied, a);
    const auto entry = fields ? posted(*fields, a) : std::nullopt;
    if (!entry)
        return a;
    m_store.addReport({ entry->subject, latin1ToUtf8(entry->latin1), m_account, info.now });
    a.body = "ok";
    return a;
}

Answer CommentCommands::count(const std::string &rest)
{
    Answer a;
    const auto title = signedIn("cmtc", rest, "-1", a);
    if (!title)
        return a;
    a.body = std::to_string(m_store.commentCount(*title));
    return a;
}

} // namespace devsrv
