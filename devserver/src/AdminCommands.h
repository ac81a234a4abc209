#pragma once

#include "Answer.h"

#include <optional>
#include <string>

namespace devsrv {

class AdminStore;
class ServerTable;
class Store;
class UsageCounters;

// The operators' commands: the servers monitor "stat", the mobile streams
// "stam", the Excel reporting gate "sta2", the supervisor's education users
// "gsdb", "vlus", "dlus" (administrators only), the set-top box link "stbl",
// "stbq", "stbu" (every subscriber) and the user map "mloc".
class AdminCommands {
public:
    AdminCommands(Store &store, AdminStore &admin, ServerTable &servers, UsageCounters &usage);

    // The answer when `text` is one of these commands, nothing otherwise.
    std::optional<Answer> handle(const std::string &text, const RequestInfo &info);

private:
    // user "|" password ["|" rest] or user "^" password ["^" rest] of an
    // administrator; false (and the refusal as the answer) otherwise.
    bool administrator(const std::string &code, const std::string &rest, char sep, Answer &a,
        const std::string &refusal, std::string *tail = nullptr);

    Answer serverStatus(const std::string &rest, const RequestInfo &info);
    Answer mobileStreams(const std::string &rest, const RequestInfo &info);
    Answer excelGate(const std::string &rest);
    Answer eduUsers(const std::string &rest);
    Answer eduUserAction(const std::string &code, const std::string &rest);
    Answer stbCommand(const std::string &code, const std::string &rest, const RequestInfo &info);
    Answer userMap(const std::string &rest);

    Store &m_store;
    AdminStore &m_admin;
    ServerTable &m_servers;
    UsageCounters &m_usage;
};

// The refusal of the administrators' commands to everyone else.
inline const std::string kNoAccess = "You don't have access to this feature...";

} // namespace devsrv
