#pragma once

#include "Answer.h"
#include "CommandText.h"
#include "EduFiles.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace devsrv {

class EduIni;
class EduStore;
struct EduEntry;

// The education networks' tests, polls, contests, courses and market place:
// the lists ("stst", "sts2".."sts5"), the learner's figures ("grep"), the
// opening checks ("tgcr", "tgc2".."tgc4", "tchr"), the finishing commands
// ("tdne", "tdn2".."tdn5"), buying catalogue pieces ("bytm"), deleting
// ("dtst", "dts2".."dts5"), the authors' rights and publishing ("mdst",
// "ntst"/"nts2".., "edst"/"eds2"..,"clrs") and the information page ("tin5").
class EduCommands {
public:
    EduCommands(Store &store, EduStore &edu, const std::string &ftpRoot);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    // Points as the learner sees them: at most two decimals, with ".".
    static std::string formatPoints(double points);

private:
    Answer figures(const std::string &rest);
    Answer list(const std::string &code, const std::string &mode, const std::string &rest);
    Answer remove(const std::string &code, const std::string &mode, const std::string &rest);
    Answer mayChange(const std::string &rest);
    Answer cost(const std::string &code, const std::string &mode, const std::string &rest);
    Answer participation(const std::string &rest);
    Answer chargeEntry(const std::string &rest, const RequestInfo &info);
    Answer finish(
        const std::string &code, const std::string &mode, const std::string &rest, const RequestInfo &info);
    Answer buy(const std::string &rest, const RequestInfo &info);
    Answer publish(
        const std::string &code, const std::string &mode, const std::string &rest, const RequestInfo &info);
    Answer republish(const std::string &code, const std::string &mode, const std::string &rest);
    Answer clearStats(const std::string &rest);
    Answer infoPage(const std::string &rest);

    // The rest after the credentials of an education account (or an
    // administrator); nothing, with "denied..." answered, otherwise.
    std::optional<std::string> signedIn(
        const std::string &code, const std::string &rest, Answer &a, Account &account);
    // The same check, giving the split credentials (the list needs to know
    // whether anything followed the password).
    std::optional<Credentials> signedInFields(
        const std::string &code, const std::string &rest, Answer &a, Account &account);
    // The entry the rest names ("identifier|title") for a signed-in account,
    // one of `modes` when any are given; nothing, with the answer set, otherwise.
    std::optional<EduEntry> namedEntry(const std::string &code, const std::string &rest, Answer &a,
        Account &account, std::initializer_list<std::string_view> modes = {});
    // As namedEntry(), for an entry the account may change: its author's or an administrator's.
    std::optional<EduEntry> changeableEntry(
        const std::string &code, const std::string &rest, Answer &a, Account &account);
    // Reads the entry's item file and takes its subject, class, price and
    // dates; nothing while the file has not arrived.
    std::optional<EduIni> refresh(EduEntry &entry);
    // The entries of `mode` whose item file is there, in list order.
    std::vector<EduEntry> listed(const std::string &mode);
    // identifier "|" title
    std::optional<EduEntry> entryNamed(const std::string &identifierAndTitle);
    bool mayChange(const Account &account, const EduEntry &entry) const;

    Store &m_store;
    EduStore &m_edu;
    EduFiles m_files;
};

} // namespace devsrv
