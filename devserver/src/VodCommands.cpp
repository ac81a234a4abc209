/*
 * Answers the video-on-demand commands, with handle() dispatching on the four-character prefix.
 * Each handler signs the account in through the shared account checks and looks the title up in
 * the store. It then builds an Answer whose body is the reply and whose logText has the password
 * masked. titleRequest() serves both the price question and the purchase, and records a view only
 * when it hands out a stream address. titleInfo() and grade() accept only education accounts.
 */
#include "VodCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "Streams.h"

namespace devsrv {

namespace {

// The client tells this answer from a price by its whole text.
const std::string kInsufficientCredits = "@insufficient credits...";
const std::string kInvalidGrade = "invalid grade...";

// The mean grade with one decimal, rounded half up: 9 over 4 grades is "2.3".
std::string meanGrade(std::int64_t sum, std::int64_t count)
{
    if (count <= 0)
        return {};
    const std::int64_t tenths = (sum * 20 + count) / (count * 2);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

} // namespace

VodCommands::VodCommands(Store &store, Streams &streams) : m_store(store), m_streams(streams)
{
}

std::optional<Answer> VodCommands::handle(const std::string &text, const RequestInfo &info)
{
    // Both codes share titleRequest. The code is passed on because it decides between quoting a
    // price and buying.
    if (startsWith(text, "vode") || startsWith(text, "voda"))
        return titleRequest(text.substr(0, 4), text.substr(4), info);
    if (startsWith(text, "advi"))
        return titleInfo(text.substr(4));
    if (startsWith(text, "advr"))
        return grade(text.substr(4), info);
    return std::nullopt;
}

Answer VodCommands::titleRequest(const std::string &code, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = code;
    a.logText = code + rest;
    // user "|" password "^" current channel "^" title "^" bandwidth, every space sent as "~"
    auto fields = splitAccountHead(rest, 3);
    if (!fields) {
        a.body = kChannelNotAvailable;
        return a;
    }
    std::string &user = fields->user;
    const std::string &password = fields->password;
    // The password's offset is counted within rest, so the code's length is added because logText
    // begins with the code.
    a.logText = maskRange(a.logText, code.size() + fields->passwordOffset, password.size());

    Account account;
    std::string refusal = signInRefusal(m_store, user, password, account);
    // The session-holder check runs only after a successful sign-in, because it needs the
    // filled-in account.
    if (refusal.empty())
        refusal = sessionHolderRefusal(m_store, account, info.remoteAddress);
    if (!refusal.empty()) {
        a.body = refusal;
        return a;
    }
    if (m_store.session(account.name))
        m_store.touchSession(account.name, info.now);

    // A "~" may belong to the title itself; the catalogue decides.
    auto title = m_store.title(fields->tail[1], account.edu);
    // The title is tried first as sent and then with "~" turned into spaces, so a catalogue name
    // that really contains "~" still matches.
    if (!title)
        title = m_store.title(tildesToSpaces(fields->tail[1]), account.edu);
    if (!title) {
        a.body = kChannelNotAvailable;
        return a;
    }

    bool play = false;
    // For "voda" the purchase is attempted, and play follows unless it was too expensive. For
    // "vode" a free or already owned title plays at once. An unowned priced title the account can
    // afford gets "@" and the price instead of a stream, so price 30 with 50 credits answers
    // "@30". A title the account cannot afford falls through to the insufficient-credits answer.
    if (code == "voda") {
        play = m_store.buyTitle(account.name, *title, info.now) != Purchase::TooExpensive;
    } else if (title->price <= 0 || m_store.owns(account.name, title->name)) {
        play = true;
    } else if (account.credits >= title->price) {
        a.body = "@" + std::to_string(title->price);
        return a;
    }
    if (!play) {
        a.body = kInsufficientCredits;
        return a;
    }
    // A view is recorded only on the path that hands out the stream address.
    m_store.recordTitleView(account.name, title->name, info.now);
    a.body = m_streams.mmsAddress(Streams::titlePath(title->slug));
    return a;
}

Answer VodCommands::titleInfo(const std::string &rest)
{
    Answer a;
    // user "|" password "|" title, the title's spaces as they are
    Account account;
    // signedInRest fills in account and returns the text after user and password. Accounts off the
    // education network get the same denial as a failed sign-in.
    const auto fields = signedInRest(m_store, "advi", rest, kDenied, a, account);
    if (!fields || !account.edu) {
        a.body = kDenied;
        return a;
    }
    const auto title = m_store.title(*fields, true);
    if (!title) {
        a.body = kChannelNotAvailable;
        return a;
    }
    const TitleInfo info = m_store.titleInfo(account.name, title->name);
    // Views, mean grade and whether this account has graded, joined by "^", for example
    // "12^3.5^1".
    a.body = std::to_string(info.views) + "^" + meanGrade(info.gradeSum, info.grades) + "^"
        + (info.ratedByAccount ? "1" : "0");
    return a;
}

Answer VodCommands::grade(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    // user "|" password "|" title "|" grade
    Account account;
    const auto fields = signedInRest(m_store, "advr", rest, kDenied, a, account);
    if (!fields || !account.edu) {
        a.body = kDenied;
        return a;
    }
    // Splitting at the last "|" keeps a title that contains "|" whole.
    const std::size_t bar = fields->rfind('|');
    const std::string grade = bar == std::string::npos ? std::string() : fields->substr(bar + 1);
    const auto title = bar == std::string::npos ? std::nullopt : m_store.title(fields->substr(0, bar), true);
    if (!title) {
        a.body = kChannelNotAvailable;
        return a;
    }
    // Only a single digit from 1 to 5 is accepted. The title is checked first, so an unknown title
    // is reported ahead of a bad grade.
    if (grade.size() != 1 || grade[0] < '1' || grade[0] > '5') {
        a.body = kInvalidGrade;
        return a;
    }
    m_store.setGrade(account.name, title->name, grade[0] - '0', info.now);
    a.body = "ok";
    return a;
}

} // namespace devsrv
