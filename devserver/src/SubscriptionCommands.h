#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class CommerceStore;
class Store;

// Subscriptions and credits: the subscriptions window's set-up "subs", the
// purchase "sbac" (packages for a period, or a channel for days), the
// payment lists "paymsms", "paympaypal" and "paymgecad", the SMS code
// "chrg", and the operator's channel choice "chls" and "chad".
class SubscriptionCommands {
public:
    SubscriptionCommands(Store &store, CommerceStore &commerce);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

    // Wrong SMS codes an account may send within kWrongCodeWindow seconds;
    // after that every code is refused until the window has passed.
    static constexpr int kWrongCodeLimit = 5;
    static constexpr long kWrongCodeWindow = 3600;

private:
    Answer setUp(const std::string &rest, const RequestInfo &info);
    Answer subscribe(const std::string &rest, const RequestInfo &info);
    Answer paymentList(const std::string &code);
    Answer redeem(const std::string &rest, const RequestInfo &info);
    Answer operatorChannels();
    Answer operatorChoice(const std::string &rest, const RequestInfo &info);

    Store &m_store;
    CommerceStore &m_commerce;
};

} // namespace devsrv
