#pragma once

#include "Answer.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace devsrv {

class Store;

// Accounts and their personal data: registration ("newua" new, "newue"
// edit; "nerd"/"ner2" on the education networks), the schools of a county
// ("scho"), the profile ("uppr", "upp2"), account data by e-mail ("recv")
// and the password change ("chpa"). These commands carry personal data: the
// request log keeps their code and field count only.
class AccountCommands {
public:
    explicit AccountCommands(Store &store);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    // A user name the partner network is asked to take: one beginning with
    // "partnerdown" always, another beginning with "partner" the first time.
    static constexpr const char *kPartnerPrefix = "partner";
    static constexpr const char *kPartnerDownPrefix = "partnerdown";

private:
    Answer registration(const std::string &code, const std::string &rest, const RequestInfo &info);
    Answer schools(const std::string &county);
    Answer profile(const std::string &code, const std::string &rest);
    Answer recover(const std::string &email, const RequestInfo &info);
    Answer changePassword(const std::string &rest);
    bool sendToPartner(const std::string &user);

    Store &m_store;
    std::mutex m_mutex;
    std::set<std::string> m_sentToPartner;
};

} // namespace devsrv
