/*
 * Answers the four comment commands: reading a subject's thread, posting to it, reporting an entry
 * and counting its comments. Each checks the user and password with splitCredentials and
 * authenticate, masking the password in the log text first. Posts and reports then take the
 * subject up to the last "|" and decode the text after it, which is converted from Latin-1 to
 * UTF-8 before it is stored. A post that holds one of the listed words as a whole word is refused.
 */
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

// Decides where words end for holdsListedWord: ASCII letters and digits, the Latin-1 letters from
// 0xC0 up without the multiplication and division signs, and three letter-like codes below that
// range.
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
    // Example: "a\r\nb" becomes "a  b", with one space for each control byte.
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
        // Only ASCII A–Z are folded to lower case, so "IDIOT" matches but a Latin-1 capital stays
        // as it is.
        for (; i < latin1.size() && isWordCharacter(static_cast<unsigned char>(latin1[i])); ++i) {
            const char c = latin1[i];
            word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        // Matching is on whole words: "Idiot!" matches, while "idiots" does not.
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

Answer CommentCommands::thread(const std::string &rest)
{
    Answer a;
    a.code = "cmnt";
    a.logText = "cmnt" + rest;
    // user "|" password "|" subject
    auto fields = splitCredentials(rest);
    // The subject is everything after the password's "|", so it may hold "|" itself.
    if (fields)
        a.logText = maskRange(a.logText, 4 + fields->passwordOffset, fields->password.size());
    Account account;
    if (!fields || !fields->hasRest
        || authenticate(m_store, fields->user, fields->password, account) != Auth::Ok) {
        a.body = kDenied;
        return a;
    }
    // Every line ends with CRLF, the last one too: the comment window drops
    // the empty line after the final break.
    for (const Comment &c : m_store.comments(fields->rest))
        a.body += oneLine(c.author) + ": " + oneLine(c.text) + "\r\n";
    // An empty thread gets one fixed line as its answer, ended with CRLF like a comment line.
    if (a.body.empty())
        a.body = kEmptyThread + "\r\n";
    return a;
}

Answer CommentCommands::post(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "cmta";
    a.logText = "cmta" + rest;
    // user "|" password "|" subject "|" encoded comment
    auto fields = splitCredentials(rest);
    if (fields)
        a.logText = maskRange(a.logText, 4 + fields->passwordOffset, fields->password.size());
    // The subject runs to the last "|", so only the comment itself may not hold "|"; a rest
    // without one is refused as denied.
    const std::size_t bar = fields && fields->hasRest ? fields->rest.rfind('|') : std::string::npos;
    Account account;
    if (bar == std::string::npos
        || authenticate(m_store, fields->user, fields->password, account) != Auth::Ok) {
        a.body = kDenied;
        return a;
    }
    // A failed decode and an empty comment both get the same invalid-text answer.
    const auto text = handOffDecode(fields->rest.substr(bar + 1));
    if (!text || text->empty()) {
        a.body = kInvalidText;
        return a;
    }
    // The client signs the session out on this answer.
    if (holdsListedWord(*text)) {
        a.body = kAccessDenied;
        return a;
    }
    m_store.addComment(fields->rest.substr(0, bar), account.name, latin1ToUtf8(*text), info.now);
    a.body = "ok";
    return a;
}

Answer CommentCommands::report(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "cmtr";
    a.logText = "cmtr" + rest;
    // user "|" password "|" subject "|" encoded entry
    auto fields = splitCredentials(rest);
    if (fields)
        a.logText = maskRange(a.logText, 4 + fields->passwordOffset, fields->password.size());
    // Same split as post: the subject runs to the last "|", and the encoded entry follows it.
    const std::size_t bar = fields && fields->hasRest ? fields->rest.rfind('|') : std::string::npos;
    Account account;
    if (bar == std::string::npos
        || authenticate(m_store, fields->user, fields->password, account) != Auth::Ok) {
        a.body = kDenied;
        return a;
    }
    const auto entry = handOffDecode(fields->rest.substr(bar + 1));
    if (!entry || entry->empty()) {
        a.body = kInvalidText;
        return a;
    }
    // The report is stored with the subject, the entry as UTF-8, the reporter and the time; unlike
    // a post, it is not checked for listed words.
    m_store.addReport({ fields->rest.substr(0, bar), latin1ToUtf8(*entry), account.name, info.now });
    a.body = "ok";
    return a;
}

Answer CommentCommands::count(const std::string &rest)
{
    Answer a;
    a.code = "cmtc";
    a.logText = "cmtc" + rest;
    // user "|" password "|" title
    auto fields = splitCredentials(rest);
    if (fields)
        a.logText = maskRange(a.logText, 4 + fields->passwordOffset, fields->password.size());
    Account account;
    if (!fields || !fields->hasRest
        || authenticate(m_store, fields->user, fields->password, account) != Auth::Ok) {
        // A refused request answers "-1" rather than the denial text.
        a.body = "-1";
        return a;
    }
    a.body = std::to_string(m_store.commentCount(fields->rest));
    return a;
}

} // namespace devsrv
