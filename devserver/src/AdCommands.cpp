/*
 * Answers the personal-ad commands: handle matches the four-letter code and passes the rest of the
 * text to one handler. Listing, details, price and publishing first sign the user in through
 * signedIn or signedInRest. Both set the answer's code and log text and answer kDenied on failure.
 * Clicks need no account. Publishing reads the ad description and pictures from the account's
 * folder under the FTP root, and AdStore::registerAd's outcome picks the final answer.
 */
#include "AdCommands.h"

#include "AccountChecks.h"
#include "AdDescription.h"
#include "AdPages.h"
#include "AdStore.h"
#include "CommandText.h"
#include "FileBytes.h"
#include "UploadNames.h"

#include <ctime>
#include <filesystem>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

// Texts the client compares whole or shows as they come; keep them byte for byte.
const std::string kNoActiveAds = "you have no active ads...";
const std::string kBadTitle = "Please use only letters and numbers for the message title...";
const std::string kInsufficient = "Insufficient credits...";
const std::string kFilesMissing = "The ad files were not received. Please try again...";
const std::string kIncomplete = "The ad description is incomplete. Please try again...";
const std::string kAlreadyActive = "You already have an active ad with this title...";
const std::string kPublished = "Your ad was published. It will be shown for 15 days...";

// The title's forbidden characters are the New Ad window's; the file name
// rules keep the title usable as the description file's name.
bool acceptableTitle(const std::string &title)
{
    return isPlainFileName(title) && title.find_first_of("/\\^@&*|#$") == std::string::npos;
}

// Formats local time as "YYYY-MM-DD HH:MM" with POSIX localtime_r; the buffer easily holds these
// 16 characters.
std::string localTimeText(Clock t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm {};
    localtime_r(&tt, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &tm);
    return text;
}

bool regularFile(const fs::path &path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link is not a regular file here even
    // when its target is. An error yields a status that is not a regular file.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// For "CODE" user "|" password with nothing after it.
std::optional<Account> signedIn(Store &store, const std::string &code, const std::string &rest, Answer &a)
{
    a.code = code;
    a.logText = code + rest;
    auto fields = splitCredentials(rest);
    if (!fields) {
        a.body = kDenied;
        return std::nullopt;
    }
    // The log text begins with the code, so the password's offset in rest moves by the code's
    // length.
    a.logText = maskRange(a.logText, code.size() + fields->passwordOffset, fields->password.size());
    Account account;
    if (authenticate(store, fields->user, fields->password, account) != Auth::Ok) {
        a.body = kDenied;
        return std::nullopt;
    }
    return account;
}

} // namespace

AdCommands::AdCommands(Store &store, AdStore &ads, std::string ftpRoot)
    : m_store(store), m_ads(ads), m_ftpRoot(std::move(ftpRoot))
{
}

// details() splits this line back into owner and title at its first backslash.
std::string AdCommands::adLine(const std::string &owner, const std::string &title)
{
    return owner + "\\" + title;
}

std::optional<Answer> AdCommands::handle(const std::string &text, const RequestInfo &info)
{
    if (startsWith(text, "mals"))
        return list(text.substr(4), info);
    if (startsWith(text, "myai"))
        return details(text.substr(4), info);
    if (startsWith(text, "adcs"))
        return price(text.substr(4));
    if (startsWith(text, "nmya"))
        return publish(text.substr(4), info);
    if (startsWith(text, "adck"))
        return click(text.substr(4), info);
    return std::nullopt;
}

Answer AdCommands::list(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    const auto account = signedIn(m_store, "mals", rest, a);
    if (!account)
        return a;
    std::string body;
    for (const PersonalAd &ad : m_ads.activeAds(account->name, info.now))
        body += (body.empty() ? "" : "\r\n") + adLine(ad.owner, ad.title);
    a.body = body.empty() ? kNoActiveAds : body;
    return a;
}

Answer AdCommands::details(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    // user "|" password "|" the ad line (owner "\" title)
    Account account;
    const auto line = signedInRest(m_store, "myai", rest, kDenied, a, account);
    if (!line)
        return a;
    const std::size_t cut = line->find('\\');
    // Only the signed-in account's own ads are shown. A line without a backslash, or one naming
    // another owner, gets "none", the same as an unknown title.
    const auto ad = cut == std::string::npos || line->substr(0, cut) != account.name
        ? std::nullopt
        : m_ads.activeAd(account.name, line->substr(cut + 1), info.now);
    if (!ad) {
        a.body = "none";
        return a;
    }
    // The body is the end of validity (local time) ^ message ^ link ^ view count.
    a.body = localTimeText(ad->validUntil) + "^" + ad->message + "^" + ad->link + "^"
        + std::to_string(ad->views);
    return a;
}

Answer AdCommands::price(const std::string &rest)
{
    Answer a;
    if (signedIn(m_store, "adcs", rest, a))
        a.body = std::to_string(kPrice);
    return a;
}

Answer AdCommands::publish(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    // user "|" password "|" title
    Account account;
    const auto title = signedInRest(m_store, "nmya", rest, kDenied, a, account);
    if (!title)
        return a;
    if (!acceptableTitle(*title)) {
        a.body = kBadTitle;
        return a;
    }
    // The New Ad window stores TITLE.ini and both pictures in the FTP area's
    // folder named after the account before it registers; an ad is charged
    // only for files that have arrived whole.
    if (!isPlainFileName(account.name)) {
        a.body = kFilesMissing;
        return a;
    }
    const fs::path folder = fs::path(m_ftpRoot) / "ads" / account.name;
    const fs::path ini = folder / (*title + ".ini");
    if (!regularFile(ini)) {
        a.body = kFilesMissing;
        return a;
    }
    const auto bytes = readWholeFile(ini.string());
    const auto description = bytes ? AdDescription::parse(*bytes) : std::nullopt;
    // The picture names are joined to the folder below, and plain file names keep them inside it.
    if (!description || description->message.empty() || description->link.empty()
        || !isPlainFileName(description->webFile) || !isPlainFileName(description->mobileFile)) {
        a.body = kIncomplete;
        return a;
    }
    if (!regularFile(folder / description->webFile) || !regularFile(folder / description->mobileFile)) {
        a.body = kFilesMissing;
        return a;
    }
    PersonalAd ad;
    ad.owner = account.name;
    ad.title = *title;
    ad.message = description->message;
    ad.link = description->link;
    ad.webFile = description->webFile;
    ad.mobileFile = description->mobileFile;
    ad.price = kPrice;
    ad.created = info.now;
    // The ad runs from the request time until kValidity later.
    ad.validUntil = info.now + kValidity;
    // registerAd decides between published, too few credits and an active ad with the same title,
    // and each outcome has its own text.
    switch (m_ads.registerAd(ad)) {
    case AdRegistration::Registered:
        a.body = kPublished;
        break;
    case AdRegistration::TooExpensive:
        a.body = kInsufficient;
        break;
    case AdRegistration::AlreadyActive:
        a.body = kAlreadyActive;
        break;
    }
    return a;
}

Answer AdCommands::click(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    a.code = "adck";
    a.logText = "adck" + rest;
    // The advertisement address without "http://"; the answer is ignored.
    AdClick c;
    c.at = info.now;
    c.kind = "adck";
    c.address = rest;
    c.from = info.remoteAddress;
    if (const auto ad = AdPages::adOfAddress("http://" + rest))
        c.account = ad->first;
    m_ads.addClick(c);
    a.body = "ok";
    return a;
}

} // namespace devsrv
