/*
 * Answers the education commands: tests, polls ("sondaj"), contests ("concurs"), courses ("curs")
 * and the market place ("magazin"). handle() picks a method from a command's first four
 * characters, and most methods first sign the caller in through signedInFields(). Each entry lives
 * twice: as a row in EduStore and as an ini file that m_files reads. refresh() copies the file's
 * details back into the store, so answers follow the files as authors change them. Results and
 * orders go into EduStore, and the info page later counts them for one entry.
 */
#include "EduCommands.h"

#include "AccountChecks.h"
#include "CommandText.h"
#include "EduIni.h"
#include "EduStore.h"
#include "UploadNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

// Texts the client compares whole; keep them byte for byte.
const std::string kInsufficient = "insufficient credits...";
// The answer of publish and republish when the store refuses a new entry or a new title.
const std::string kExists = "exists";
// An answer holding "<BODY>" is the client's "no entry available".
const std::string kNoEntries = "<HTML><BODY>no entry available for the moment...</BODY></HTML>";
// The client shows "communication error..." (or ignores the answer) for
// these; they say why in the request log and to the tests.
const std::string kNoSuchEntry = "no such entry...";
const std::string kBadName = "invalid name...";
const std::string kBadPoints = "invalid points...";
const std::string kBadAnswers = "invalid answers...";
const std::string kNoSuchItem = "no such item...";
const std::string kBadPieces = "invalid number of pieces...";
const std::string kPollTaken = "You have already participated at this poll...";
const std::string kContestTaken = "You have already participated at this contest...";

// The most pieces one market place order may hold; with a price below 10^9 (wholeNumber), price *
// pieces stays far inside a long long.
constexpr int kMaxPieces = 500;

// The mode a command's fourth character names: none ("stst", "tdne",
// "tgcr") for tests, 2 polls, 3 contests, 4 courses, 5 the market place.
std::string modeOf(char c)
{
    // Any character other than '2' to '5' counts as a test, so "tgcr" and "tdne" get "test" here.
    switch (c) {
    case '2':
        return "sondaj";
    case '3':
        return "concurs";
    case '4':
        return "curs";
    case '5':
        return "magazin";
    default:
        return "test";
    }
}

// Joins the entries with CRLF between them and none after the last; an empty vector gives "".
std::string lines(const std::vector<std::string> &entries)
{
    std::string out;
    for (const std::string &e : entries)
        out += (out.empty() ? "" : "\r\n") + e;
    return out;
}

// One list line: the identifier (the folder) first, then the title, as the client reads them.
std::string line(const EduEntry &e)
{
    return e.folder + ": " + e.title;
}

// Accepts at most nine digits and nothing else, so stoll cannot overflow and negatives or signs
// are refused: "123" gives 123, "-1" and "" give false.
bool wholeNumber(const std::string &text, long long &value)
{
    if (text.empty() || text.size() > 9 || !isDigits(text))
        return false;
    value = std::stoll(text);
    return true;
}

// A decimal number with "." or "," (the client prints the grade in its
// system's number format).
bool decimal(std::string text, double &value)
{
    // A comma becomes a point first, so "7,5" parses like "7.5".
    for (char &c : text)
        if (c == ',')
            c = '.';
    // The character check refuses signs, exponents and spaces before from_chars sees the text.
    if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the whole text: "1.2.3" stops parsing at the second point and is refused.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The authoring window's rules for a name, and what keeps it one plain
// file name in its folder.
bool acceptableName(const std::string &name)
{
    // The ".ini" suffix tests the name as the entry file it becomes; a trailing space is refused
    // too.
    if (name.empty() || name.back() == ' ' || !isPlainFileName(name + ".ini"))
        return false;
    // Only printable ASCII passes, and none of the characters a path or a quoted ini value would
    // treat specially.
    for (unsigned char c : name)
        if (c < 32 || c > 126 || c == '"' || c == '/' || c == '\\' || c == ':' || c == '<' || c == '>')
            return false;
    // Device names are refused exactly as written and in lower case: "com3" fails, "com11" and
    // "Con" pass.
    if (name == "com" || name == "con" || name == "nul")
        return false;
    for (int i = 1; i <= 10; ++i)
        if (name == "com" + std::to_string(i))
            return false;
    return true;
}

std::string shownDate(const std::string &d)
{
    // An eight-character date shows as two, two and four characters split by points ("12345678"
    // gives "12.34.5678"); any other length shows "-".
    return d.size() == 8 ? d.substr(0, 2) + "." + d.substr(2, 2) + "." + d.substr(4) : std::string("-");
}

// Escapes the four characters that could break the info page's markup or attributes; every other
// byte passes as it is.
std::string html(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The English label the info page shows for a stored mode; every unknown mode shows as "Test".
const char *kindName(const std::string &mode)
{
    if (mode == "sondaj")
        return "Poll";
    if (mode == "concurs")
        return "Contest";
    if (mode == "curs")
        return "Course";
    if (mode == "magazin")
        return "Catalogue";
    return "Test";
}

// The number of numbered questions or pages in the ini's General section; a missing, malformed or
// oversized count (above 100000) counts as 0, so loops over it do nothing.
int questionCount(const EduIni &ini)
{
    long long n = 0;
    return wholeNumber(ini.value("General", "count"), n) && n <= 100000 ? static_cast<int>(n) : 0;
}

} // namespace

// The ini files live under the FTP root, where authors upload them.
EduCommands::EduCommands(Store &store, EduStore &edu, const std::string &ftpRoot)
    : m_store(store), m_edu(edu), m_files(ftpRoot)
{
}

// Rounds to two decimals, then prints the shortest form: 7.456 gives "7.46", 7.5 gives "7.5" and
// 3.0 gives "3". "0" only if to_chars fails.
std::string EduCommands::formatPoints(double points)
{
    const double rounded = std::round(points * 100.0) / 100.0;
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, rounded);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// Returns no value for a command that is not an education one, so the caller can try other
// handlers.
std::optional<Answer> EduCommands::handle(const std::string &text, const RequestInfo &info)
{
    if (text.size() < 4)
        return std::nullopt;
    const std::string code = text.substr(0, 4);
    const std::string rest = text.substr(4);
    const char variant = code[3];
    // The variants '2' to '5' pick polls, contests, courses or the market place; a four-character
    // code like "stsx" matches no branch.
    const bool numbered = variant >= '2' && variant <= '5';
    // The order of the tests matters only where prefixes overlap; "tgc2" is never a cost request
    // because cost() takes only "tgcr", "tgc3" and "tgc4".
    if (code == "grep")
        return figures(rest);
    if (code == "stst" || (startsWith(code, "sts") && numbered))
        return list(code, modeOf(variant), rest);
    if (code == "dtst" || (startsWith(code, "dts") && numbered))
        return remove(code, modeOf(variant), rest);
    if (code == "mdst")
        return mayChange(rest);
    if (code == "tgcr" || code == "tgc3" || code == "tgc4")
        return cost(code, modeOf(variant), rest);
    if (code == "tgc2")
        return participation(rest);
    if (code == "tchr")
        return chargeEntry(rest, info);
    if (code == "tdne" || (startsWith(code, "tdn") && numbered))
        return finish(code, modeOf(variant), rest, info);
    if (code == "bytm")
        return buy(rest, info);
    if (code == "ntst" || (startsWith(code, "nts") && numbered))
        return publish(code, modeOf(variant), rest, info);
    if (code == "edst" || (startsWith(code, "eds") && numbered))
        return republish(code, modeOf(variant), rest);
    if (code == "clrs")
        return clearStats(rest);
    if (code == "tin5")
        return infoPage(rest);
    return std::nullopt;
}

// Sets the code and the masked log text before any check, so even a refused request is logged
// without its password.
std::optional<Credentials> EduCommands::signedInFields(
    const std::string &code, const std::string &rest, Answer &a, Account &account)
{
    a.code = code;
    a.logText = code + rest;
    auto fields = splitCredentials(rest);
    // The masked range starts after the four-character code, since the offset counts within
    // `rest`.
    if (fields)
        a.logText = maskRange(a.logText, code.size() + fields->passwordOffset, fields->password.size());
    // The education windows belong to the education networks' accounts; administrators see them too.
    if (!fields || authenticate(m_store, fields->user, fields->password, account) != Auth::Ok
        || !(account.edu || account.role == 'A')) {
        // A bad password, an unknown user and a non-education account all get the same answer.
        a.body = kDenied;
        return std::nullopt;
    }
    return fields;
}

// Most commands need only what follows the password; this drops the other fields.
std::optional<std::string> EduCommands::signedIn(
    const std::string &code, const std::string &rest, Answer &a, Account &account)
{
    const auto fields = signedInFields(code, rest, a, account);
    return fields ? std::optional<std::string>(fields->rest) : std::nullopt;
}

// An empty `modes` accepts any kind; otherwise an entry of another kind is answered as if it did
// not exist.
std::optional<EduEntry> EduCommands::namedEntry(const std::string &code, const std::string &rest, Answer &a,
    Account &account, std::initializer_list<std::string_view> modes)
{
    const auto named = signedIn(code, rest, a, account);
    if (!named)
        return std::nullopt;
    auto entry = entryNamed(*named);
    if (!entry || (modes.size() > 0 && std::find(modes.begin(), modes.end(), entry->mode) == modes.end())) {
        a.body = kNoSuchEntry;
        return std::nullopt;
    }
    return entry;
}

// Only the owner or an administrator may change an entry; others get kDenied even though the entry
// exists.
std::optional<EduEntry> EduCommands::changeableEntry(
    const std::string &code, const std::string &rest, Answer &a, Account &account)
{
    auto entry = namedEntry(code, rest, a, account);
    if (entry && !mayChange(account, *entry)) {
        a.body = kDenied;
        return std::nullopt;
    }
    return entry;
}

// Works on a copy so a failed read leaves `entry` as it was. The store is written only when one of
// the five shown details differs, not on every read.
std::optional<EduIni> EduCommands::refresh(EduEntry &entry)
{
    EduEntry read = entry;
    std::optional<EduIni> ini = m_files.read(read);
    if (ini
        && (read.subject != entry.subject || read.klass != entry.klass || read.price != entry.price
            || read.startDate != entry.startDate || read.endDate != entry.endDate)) {
        m_edu.setDetails(read);
        entry = read;
    }
    // No value when the entry's file cannot be read; callers treat that as a missing entry.
    return ini;
}

// Entries whose files cannot be read are left out, so positions count only the readable ones.
std::vector<EduEntry> EduCommands::listed(const std::string &mode)
{
    std::vector<EduEntry> out;
    for (EduEntry &e : m_edu.entries(mode))
        if (refresh(e))
            out.push_back(e);
    return out;
}

// Splits at the first "|": the identifier is a folder name and holds none, while the title may
// hold more.
std::optional<EduEntry> EduCommands::entryNamed(const std::string &identifierAndTitle)
{
    const std::size_t bar = identifierAndTitle.find('|');
    if (bar == std::string::npos)
        return std::nullopt;
    auto entry = m_edu.entry(identifierAndTitle.substr(0, bar), identifierAndTitle.substr(bar + 1));
    if (entry)
        refresh(*entry);
    return entry;
}

bool EduCommands::mayChange(const Account &account, const EduEntry &entry) const
{
    return account.role == 'A' || account.name == entry.owner;
}

// The answer is points, finished count and account state joined by "^", e.g. "12.5^3^active".
Answer EduCommands::figures(const std::string &rest)
{
    Answer a;
    Account account;
    if (!signedIn("grep", rest, a, account))
        return a;
    a.body = formatPoints(m_edu.points(account.name)) + "^" + std::to_string(m_edu.finished(account.name))
        + "^" + (account.validated ? "active" : "inactive");
    return a;
}

// Uses the full fields because `hasRest` tells a request with filters from one that ends at the
// password.
Answer EduCommands::list(const std::string &code, const std::string &mode, const std::string &rest)
{
    Answer a;
    Account account;
    const auto fields = signedInFields(code, rest, a, account);
    if (!fields)
        return a;
    // Polls and the market place have no filters: the request ends with the password.
    const bool filtered = mode == "test" || mode == "concurs" || mode == "curs";
    std::string subject = "ALL", klass = "ALL", costFilter = "ALL";
    // A filter part must be exactly three fields; any other count answers "no entry available"
    // rather than an error.
    if (filtered && fields->hasRest) {
        const auto parts = split(fields->rest, '|');
        if (parts.size() != 3) {
            a.body = kNoEntries;
            return a;
        }
        subject = parts[0];
        klass = parts[1];
        costFilter = parts[2];
    }
    std::vector<std::string> out;
    for (const EduEntry &e : listed(mode)) {
        // A cost filter other than "ALL", "FREE" or "COST" matches nothing, and so does a subject
        // or class that no entry has.
        const bool costMatches = costFilter == "ALL" || (costFilter == "FREE" && e.price == 0)
            || (costFilter == "COST" && e.price > 0);
        if ((subject == "ALL" || subject == e.subject) && (klass == "ALL" || klass == e.klass) && costMatches)
            out.push_back(line(e));
    }
    a.body = out.empty() ? kNoEntries : lines(out);
    return a;
}

Answer EduCommands::remove(const std::string &code, const std::string &mode, const std::string &rest)
{
    Answer a;
    Account account;
    const auto position = signedIn(code, rest, a, account);
    if (!position)
        return a;
    // The Delete button is an administrator's.
    if (account.role != 'A') {
        a.body = kDenied;
        return a;
    }
    // The position counts in the unfiltered list the administrator sees.
    const std::vector<EduEntry> entries = listed(mode);
    // With three listed entries, "2" removes the last and "3" gets kNoSuchEntry; wholeNumber
    // already refuses negative numbers.
    long long index = 0;
    if (!wholeNumber(*position, index) || index >= static_cast<long long>(entries.size())) {
        a.body = kNoSuchEntry;
        return a;
    }
    const EduEntry &e = entries[static_cast<std::size_t>(index)];
    // The store row goes first; the file removals ignore errors, so a missing file still answers
    // "ok".
    m_edu.removeEntry(e.id);
    // Pictures and page texts may be shared by the folder's other entries; they stay.
    std::error_code ec;
    fs::remove(m_files.itemFile(e.folder, e.title), ec);
    fs::remove(m_files.prefaceFile(e.folder, e.title), ec);
    a.body = "ok";
    return a;
}

Answer EduCommands::mayChange(const std::string &rest)
{
    Answer a;
    Account account;
    const auto entry = changeableEntry("mdst", rest, a, account);
    if (!entry)
        return a;
    // "edst" that follows renames this entry.
    m_edu.setEditing(account.name, entry->id);
    a.body = "ok";
    return a;
}

Answer EduCommands::cost(const std::string &code, const std::string &mode, const std::string &rest)
{
    Answer a;
    Account account;
    const auto entry = namedEntry(code, rest, a, account, { mode });
    if (!entry)
        return a;
    // Bought once, open from then on without a price.
    a.body = std::to_string(m_edu.paid(account.name, entry->id) ? 0 : entry->price);
    return a;
}

Answer EduCommands::participation(const std::string &rest)
{
    Answer a;
    Account account;
    const auto entry = namedEntry("tgc2", rest, a, account, { "sondaj", "concurs" });
    if (!entry)
        return a;
    // "1" means the caller may still take part, "0" that a result is already stored.
    a.body = m_edu.tookPart(account.name, entry->id) ? "0" : "1";
    return a;
}

Answer EduCommands::chargeEntry(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    Account account;
    const auto entry = namedEntry("tchr", rest, a, account);
    if (!entry)
        return a;
    // Every outcome other than TooExpensive answers "ok".
    a.body = m_edu.charge(account.name, entry->id, entry->price, info.now) == EduCharge::TooExpensive
        ? kInsufficient
        : "ok";
    return a;
}

Answer EduCommands::finish(
    const std::string &code, const std::string &mode, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    Account account;
    const auto fields = signedIn(code, rest, a, account);
    if (!fields)
        return a;
    // title "|" identifier ["|" result]: the identifier (a folder name) holds no "|", the title may.
    const bool withValue = mode == "test" || mode == "sondaj" || mode == "concurs";
    std::string head = *fields, value;
    if (withValue) {
        // Split from the right because only the result and the identifier are free of "|".
        const std::size_t bar = head.rfind('|');
        if (bar == std::string::npos) {
            a.body = kNoSuchEntry;
            return a;
        }
        value = head.substr(bar + 1);
        head.resize(bar);
    }
    const std::size_t bar = head.rfind('|');
    std::optional<EduEntry> entry;
    // With no "|" left there is no identifier, and the entry stays empty and is refused below.
    if (bar != std::string::npos)
        entry = m_edu.entry(head.substr(bar + 1), head.substr(0, bar));
    const std::optional<EduIni> ini = entry ? refresh(*entry) : std::nullopt;
    // The entry must be the kind the command names and have a readable file.
    if (!entry || entry->mode != mode || !ini) {
        a.body = kNoSuchEntry;
        return a;
    }
    const int count = questionCount(*ini);
    EduResult result;
    result.account = account.name;
    result.entry = entry->id;
    result.mode = mode;
    result.at = info.now;
    if (mode == "test") {
        // The grade is the points of the questions answered right: never
        // more than all the test's questions are worth.
        double most = 0;
        // Each numbered General value names a question section whose "points" holds its worth;
        // unreadable worths add nothing.
        for (int i = 0; i < count; ++i) {
            double p = 0;
            if (decimal(ini->value(ini->value("General", std::to_string(i)), "points"), p))
                most += p;
        }
        double points = 0;
        // The tolerance lets a sum like 0.1 + 0.2 equal the sent 0.3. A test may be finished
        // again; each time adds a result.
        if (!decimal(value, points) || points > most + 1e-6) {
            a.body = kBadPoints;
            return a;
        }
        result.points = points;
        result.value = formatPoints(points);
    } else if (mode == "sondaj") {
        // Four characters a question, "1" for the chosen answer.
        bool ok = !value.empty() && value.size() == static_cast<std::size_t>(count) * 4;
        for (std::size_t q = 0; ok && q < value.size(); q += 4) {
            const std::string group = value.substr(q, 4);
            ok = group.find_first_not_of("01") == std::string::npos
                && std::count(group.begin(), group.end(), '1') == 1;
        }
        if (!ok) {
            a.body = kBadAnswers;
            return a;
        }
        // The answers are checked before participation, so a malformed second vote gets
        // kBadAnswers.
        if (m_edu.tookPart(account.name, entry->id)) {
            a.body = kPollTaken;
            return a;
        }
        result.value = value;
    } else if (mode == "concurs") {
        long long right = 0;
        // The right answers cannot exceed the question count; "0" is accepted.
        if (!wholeNumber(value, right) || right > count) {
            a.body = kBadAnswers;
            return a;
        }
        if (m_edu.tookPart(account.name, entry->id)) {
            a.body = kContestTaken;
            return a;
        }
        result.value = std::to_string(right);
    }
    m_edu.addResult(result);
    a.body = "ok";
    return a;
}

Answer EduCommands::buy(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    Account account;
    const auto fields = signedIn("bytm", rest, a, account);
    if (!fields)
        return a;
    // title "|" identifier "|" page text "|" pieces; the title and the page
    // may hold "|", so the split that names an entry wins.
    const std::vector<std::string> parts = split(*fields, '|');
    // The fewest parts are title, identifier, page and pieces.
    if (parts.size() < 4) {
        a.body = kNoSuchItem;
        return a;
    }
    // The pieces are always the last field, because the page is never allowed to take it.
    const std::string &piecesText = parts.back();
    std::optional<EduEntry> entry;
    std::string page;
    // Tries each position for the identifier from the left: for "Shop|ann|Pen|3", i = 1 finds
    // title "Shop" and identifier "ann", and the page is "Pen". The first position that names an
    // entry wins.
    for (std::size_t i = 1; !entry && i + 2 < parts.size(); ++i) {
        std::string title = parts[0];
        for (std::size_t k = 1; k < i; ++k)
            title += "|" + parts[k];
        entry = m_edu.entry(parts[i], title);
        if (entry) {
            page = parts[i + 1];
            // The page gets everything between the identifier and the pieces, with its "|" put
            // back.
            for (std::size_t k = i + 2; k + 1 < parts.size(); ++k)
                page += "|" + parts[k];
        }
    }
    const std::optional<EduIni> ini = entry ? refresh(*entry) : std::nullopt;
    if (!entry || entry->mode != "magazin" || !ini) {
        a.body = kNoSuchItem;
        return a;
    }
    bool listedPage = false;
    // The page must be one of the catalogue's numbered pages in General, so an arbitrary section
    // name cannot be bought.
    for (int i = 0; i < questionCount(*ini); ++i)
        listedPage = listedPage || ini->value("General", std::to_string(i)) == page;
    long long price = 0;
    // The unit price is the page section's "crds" and must be a whole number above zero.
    if (!listedPage || !wholeNumber(ini->value(page, "crds"), price) || price <= 0) {
        a.body = kNoSuchItem;
        return a;
    }
    long long pieces = 0;
    if (!wholeNumber(piecesText, pieces) || pieces < 1 || pieces > kMaxPieces) {
        a.body = kBadPieces;
        return a;
    }
    EduOrder order;
    order.account = account.name;
    order.entry = entry->id;
    order.page = page;
    order.pieces = static_cast<int>(pieces);
    order.credits = price * pieces;
    order.at = info.now;
    // The store decides whether the credits cover the order; false answers "insufficient
    // credits...".
    a.body = m_edu.order(order) ? "ok" : kInsufficient;
    return a;
}

Answer EduCommands::publish(
    const std::string &code, const std::string &mode, const std::string &rest, const RequestInfo &info)
{
    Answer a;
    Account account;
    const auto name = signedIn(code, rest, a, account);
    if (!name)
        return a;
    // The account name becomes a folder name, so it must be a plain file name as well.
    if (!(m_edu.isAuthor(account.name) || account.role == 'A') || !isPlainFileName(account.name)) {
        a.body = kDenied;
        return a;
    }
    if (!acceptableName(*name)) {
        a.body = kBadName;
        return a;
    }
    // A new entry's files go into the folder named after its author.
    EduEntry e;
    e.mode = mode;
    e.folder = account.name;
    e.title = *name;
    e.owner = account.name;
    e.created = info.now;
    // The store refuses a second entry it considers the same; that answers "exists".
    if (!m_edu.addEntry(e)) {
        a.body = kExists;
        return a;
    }
    std::error_code ec;
    // The folder is made for the author's uploads; an error here is discarded and the answer stays
    // "ok".
    fs::create_directories(m_files.folder(account.name), ec);
    a.body = "ok";
    return a;
}

Answer EduCommands::republish(const std::string &code, const std::string &mode, const std::string &rest)
{
    Answer a;
    Account account;
    const auto fields = signedIn(code, rest, a, account);
    if (!fields)
        return a;
    // identifier "|" name
    const std::size_t bar = fields->find('|');
    if (bar == std::string::npos) {
        a.body = kNoSuchEntry;
        return a;
    }
    const std::string identifier = fields->substr(0, bar);
    const std::string name = fields->substr(bar + 1);
    // The entry "mdst" opened for changing, which the author may have renamed.
    std::optional<EduEntry> entry;
    // The entry opened by "mdst" is used only when it is still in the named folder; otherwise the
    // lookup falls back to the identifier and the new name.
    if (const auto id = m_edu.editing(account.name))
        entry = m_edu.entry(*id);
    if (!entry || entry->folder != identifier)
        entry = m_edu.entry(identifier, name);
    if (!entry || entry->mode != mode) {
        a.body = kNoSuchEntry;
        return a;
    }
    if (!mayChange(account, *entry)) {
        a.body = kDenied;
        return a;
    }
    // Ownership is checked before the name, so a stranger learns nothing about name rules.
    if (!acceptableName(name)) {
        a.body = kBadName;
        return a;
    }
    // An unchanged name skips the rename and answers "ok"; a rename the store refuses answers
    // "exists".
    if (name != entry->title && !m_edu.rename(entry->id, name)) {
        a.body = kExists;
        return a;
    }
    a.body = "ok";
    return a;
}

Answer EduCommands::clearStats(const std::string &rest)
{
    Answer a;
    Account account;
    const auto entry = changeableEntry("clrs", rest, a, account);
    if (!entry)
        return a;
    // Only the owner or an administrator reaches this, through changeableEntry().
    m_edu.clearStats(entry->id);
    a.body = "ok";
    return a;
}

// Needs no sign-in: `rest` is "identifier|title" alone, and the answer is a page rather than a
// command text.
Answer EduCommands::infoPage(const std::string &rest)
{
    Answer a;
    a.code = "tin5";
    a.logText = "tin5" + rest;
    a.contentType = "text/html; charset=utf-8";
    auto entry = entryNamed(rest);
    if (!entry) {
        a.body = "<!DOCTYPE html><html><head><title>Entry</title></head><body><p>" + kNoSuchEntry
            + "</p></body></html>\n";
        return a;
    }
    // The page is built even without a readable file; only the poll questions need it.
    const std::optional<EduIni> ini = refresh(*entry);
    // Only the results stored since the entry's `resultsSince` count.
    const std::vector<EduResult> results = m_edu.results(entry->id, entry->resultsSince);
    std::string body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + html(entry->title)
        + "</title></head><body>\n<h1>" + html(entry->title) + "</h1>\n<table>\n";
    // Every label and value goes through html(), so titles and answers cannot add markup.
    const auto row = [&body](const std::string &label, const std::string &value) {
        body += "<tr><th>" + html(label) + "</th><td>" + html(value) + "</td></tr>\n";
    };
    row("Kind", kindName(entry->mode));
    row("Identifier", entry->folder);
    row("Author", entry->owner);
    if (!entry->subject.empty())
        row("Subject", entry->subject);
    if (!entry->klass.empty())
        row("Class", entry->klass);
    row("Price", entry->price > 0 ? std::to_string(entry->price) + " credits" : "free");
    row("Period", shownDate(entry->startDate) + " - " + shownDate(entry->endDate));
    row("Participants", std::to_string(results.size()));
    if (entry->mode == "test" && !results.empty()) {
        // Grades are never negative (decimal refuses signs), so best can start at 0.
        double sum = 0, best = 0;
        for (const EduResult &r : results) {
            sum += r.points;
            best = std::max(best, r.points);
        }
        row("Average grade", formatPoints(sum / static_cast<double>(results.size())));
        row("Best grade", formatPoints(best));
    } else if (entry->mode == "concurs" && !results.empty()) {
        double sum = 0;
        for (const EduResult &r : results)
            sum += std::stod(r.value);
        row("Average right answers", formatPoints(sum / static_cast<double>(results.size())));
    }
    body += "</table>\n";
    if (entry->mode == "sondaj" && ini) {
        for (int q = 0; q < questionCount(*ini); ++q) {
            const std::string question = ini->value("General", std::to_string(q));
            body += "<h2>" + html(question) + "</h2>\n<ul>\n";
            // Each question has four choices; the vote for choice c of question q is character q *
            // 4 + c, and labels come from the question section's r1 to r4.
            for (int choice = 0; choice < 4; ++choice) {
                int votes = 0;
                for (const EduResult &r : results)
                    if (r.value.size() > static_cast<std::size_t>(q * 4 + choice)
                        && r.value[q * 4 + choice] == '1')
                        ++votes;
                body += "<li>" + html(ini->value(question, "r" + std::to_string(choice + 1))) + ": "
                    + std::to_string(votes) + "</li>\n";
            }
            body += "</ul>\n";
        }
    }
    if (entry->mode == "magazin") {
        // Orders are summed per page, and the map lists the pages sorted by name.
        std::map<std::string, long long> pieces;
        // Orders of every entry since `ordersSince` come back, so the filter keeps this entry's.
        for (const EduOrder &o : m_edu.orders(entry->ordersSince))
            if (o.entry == entry->id)
                pieces[o.page] += o.pieces;
        body += "<h2>Orders</h2>\n<ul>\n";
        for (const auto &[page, count] : pieces)
            body += "<li>" + html(page) + ": " + std::to_string(count) + "</li>\n";
        body += "</ul>\n";
    }
    body += "</body></html>\n";
    a.body = body;
    return a;
}

} // namespace devsrv
