#pragma once

#include "AccountChecks.h"
#include "Answer.h"
#include "Store.h"

#include <memory>
#include <string>

namespace devsrv {

class AccountCommands;
class AdminCommands;
class AdCommands;
class AdStore;
class ClipCommands;
class ClipStore;
class CommentCommands;
class EduCommands;
class EduStore;
class GoLiveCommands;
class PhoneCommands;
class CommerceStore;
class SubscriptionCommands;
class Streams;
class VodCommands;

// The client sends the day of the year (1..366) plus this offset as its
// day token; the server uses it to notice a device clock that is off.
constexpr int kDayTokenOffset = 11;

// Answers the command channel: one command text in, one answer text out.
class Commands {
public:
    // centralBase: "http://host:port" of this server, for the addresses it hands out.
    // ftpRoot: where the FTP server keeps the uploaded ad files and clips.
    Commands(Store &store, CommerceStore &commerce, Streams &streams, std::string centralBase, AdStore &ads,
        ClipStore &clips, EduStore &edu, const std::string &ftpRoot);
    ~Commands();

    Answer handle(const std::string &text, const RequestInfo &info);
    // The operators' commands, answered once this is set.
    void setAdminCommands(AdminCommands *admin) { m_admin = admin; }
    // The Go Live commands are answered by `goLive` (it outlives this object).
    void setGoLive(GoLiveCommands *goLive) { m_goLive = goLive; }

    // The day token a correct client sends at `now` (local time).
    static int dayToken(Clock now);
    std::string adPageAddress() const;

private:
    Auth authenticate(std::string &user, const std::string &password, Account &account);

    Answer login(const std::string &rest, const RequestInfo &info);
    Answer providers(const RequestInfo &info);
    Answer simple(const std::string &code, const std::string &rest, const RequestInfo &info);
    Answer adRequest(const std::string &rest);
    Answer channelRequest(const std::string &text, const RequestInfo &info);
    Answer rerun(const std::string &code, const std::string &rest, const RequestInfo &info);
    Answer top(const RequestInfo &info);
    Answer timeService(const RequestInfo &info);

    // The refusal shared by the channel and re-run requests, or "" when the
    // account may go on.
    std::string sessionRefusal(const Account &account, const std::string &token, const RequestInfo &info);
    std::optional<Channel> channelNamed(const std::string &wanted);
    std::string streamRefusal(std::string &user, const std::string &password, const std::string &token,
        const RequestInfo &info, Account &account);

    bool looksLikeChannelRequest(const std::string &text);

    Store &m_store;
    CommerceStore &m_commerce;
    Streams &m_streams;
    std::string m_centralBase;
    std::unique_ptr<VodCommands> m_vod;
    std::unique_ptr<CommentCommands> m_comments;
    std::unique_ptr<AccountCommands> m_accounts;
    std::unique_ptr<PhoneCommands> m_phone;
    std::unique_ptr<SubscriptionCommands> m_subscriptions;
    std::unique_ptr<AdCommands> m_ads;
    std::unique_ptr<ClipCommands> m_clips;
    AdminCommands *m_admin = nullptr;
    std::unique_ptr<EduCommands> m_edu;
    GoLiveCommands *m_goLive = nullptr;
};

} // namespace devsrv
