#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class GoLiveStore;
class PublishingPoints;
class Store;

// Texts the client compares whole; keep them byte for byte.
inline const std::string kNoLiveTransmissions = "no running live transmissions...";
inline const std::string kGoLiveNotIncluded
    = "Go Live is not included in your subscription... Please use Go Live! Free for a five minute demo...";

// The Go Live commands: the permission "golv", the publishing server
// "push", the broadcast start "phst", the keep-alive "psal", the viewer
// list "plis", the broadcast end "phcl", the live list "psls" and the viewer
// registration "psco". They carry a user name but no password, so they act
// only for an account whose session is open from the asking address.
class GoLiveCommands {
public:
    // pushServer: the address "push" answers, "http://" + host with no port
    // (the client adds ":7999" to it for the recordings).
    GoLiveCommands(Store &store, GoLiveStore &goLive, PublishingPoints &points, std::string pushServer);

    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

private:
    // True when `user` is an account signed in from the asking address.
    bool signedIn(const std::string &user, const RequestInfo &info);

    Store &m_store;
    GoLiveStore &m_goLive;
    PublishingPoints &m_points;
    std::string m_pushServer;
};

} // namespace devsrv
