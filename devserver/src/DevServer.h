#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class ContentReader;
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devsrv {

class AdPages;
class AdminCommands;
class AdminStore;
class ReportArchives;
class ServerTable;
class UsageCounters;
class AdStore;
class ClipStore;
class EduStore;
class Commands;
class ReportPages;
class CommerceStore;
class Faults;
class PaymentPages;
class PreviewPictures;
class FtpSide;
class GoLiveCommands;
class GoLiveStore;
class PublishingPoints;
class SipSide;
class Store;
class Streams;
class UpdatePublisher;

struct DevServerOptions {
    std::string bindAddress = "127.0.0.1";
    int port = 18080; // the central server's port 80
    int streamPort = 0; // 0: port + 1000
    std::string dbPath; // required
    std::string mediaDir; // required: test clips, preview picture scratch files
    bool serveStreams = true;
    int delayMs = 0; // delay every command answer from the start
    bool verbose = false; // one line per request on stderr (passwords masked)
    std::string updateFile; // the new client offered as an update; "": kestreltv beside the devserver
    std::string updateKeyFile; // its signing key; "": beside the database
    std::string updateVersion = "2.00"; // the version its signature names
    // Stream paths ("live/kestrel-news", "rerun/kestrel-news_1.asf") answered
    // with an address of another server, e.g. a Windows Media server under test.
    std::map<std::string, std::string> outsideStreams;
    // Start the SIP side (kamailio and a baresip callee, SipSide.h) too; when
    // they are missing or fail, the rest runs and the phone side is off.
    bool sip = false;
    int sipPort = 0; // the registrar's port; 0: the service's 5060 mapped (P + 4980)
    // Fill the benchmark's account with 2,000 packages and 50 options per payment list at start.
    bool benchSeed = false;
    // Start the FTP server (FtpSide.h) on the service's ports 21 and 22; when
    // pyftpdlib is missing or the server fails, the rest runs and FTP is off.
    bool ftp = false;
    std::string ftpDir; // the uploaded files; "": "ftp" beside the database
    // The ad upload account's password (its user is FtpSide's kAdsUser).
    std::string adsFtpPassword = "4821";
    // The servers monitor's benchmark table (500 machines in 10 groups) instead of the demo's.
    bool benchServers = false;
    // How long a Go Live push without "golv" permission (the free demo) runs.
    int goLiveDemoSeconds = 300;
    std::string goLiveDir; // finished Go Live recordings; "": "golive" beside the database
};

// The local demo network: the central server on `port`, the thumbnail and
// picture ports at their mapped places (PortMap.h), and the stream server.
class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    bool start(std::string &error);
    void stop();

    const DevServerOptions &options() const { return m_options; }
    std::string centralBase() const; // "http://127.0.0.1:18080"
    int streamPort() const;

    Faults &faults();
    // Base64 of the public key that signs the offered updates.
    std::string updatePublicKey();
    Streams &streams();
    // Closes every listening port of the central host for `ms` milliseconds.
    bool refuseFor(int ms);
    // The command texts received so far (passwords masked), each followed by
    // a tab and the request's User-Agent.
    std::vector<std::string> requestLog();
    // The SIP side as "server=127.0.0.1:PORT", "user=LOGIN", "pass=PASSWORD"
    // lines, or one line "off: REASON".
    std::string sipStatus() const;
    // The FTP server as "ads=127.0.0.1:PORT", "edu=127.0.0.1:PORT",
    // "passive=LOW-HIGH", "user=...", "pass=...", "root=DIR" lines, or one
    // line "off: REASON". The password line only when asked for: the
    // program's own output is a log.
    std::string ftpStatus(bool withPassword = true) const;
    // Where the FTP server keeps the uploads (also while it is off).
    std::string ftpRoot() const;
    void clearRequestLog();

private:
    struct Listener {
        int port;
        std::unique_ptr<httplib::Server> server;
        std::thread thread;
    };

    bool startListeners(std::string &error);
    void stopListeners();
    static void stopAll(std::vector<Listener> &listeners);
    void setupCentral(httplib::Server &server);
    void setupThumbnails(httplib::Server &server);
    void setupPictures(httplib::Server &server);
    void setupPackages(httplib::Server &server);
    void startFtp();
    void setupReports(httplib::Server &server);
    void setupClips(httplib::Server &server);
    void setupRawReports(httplib::Server &server);
    void setupRestart(httplib::Server &server);
    // The admin requests of the operators' side; false when `what` is none of them.
    bool operatorsAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res);
    void setupRecordings(httplib::Server &server);
    // The Go Live requests of the central port (pages, viewers' stream
    // address, admin); false when `req` is none of them.
    bool goLiveRequest(const httplib::Request &req, httplib::Response &res);
    // The admin requests of Go Live; false when `what` is none of them.
    bool goLiveAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res);
    void pushRequest(
        const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader);
    // The admin requests of the ads and clips; false when `what` is none of them.
    bool uploadsAdmin(const std::string &what, httplib::Response &res);
    // The admin requests of the education side; false when `what` is none of them.
    bool eduAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res);
    // The service's redirect page for a clicked advertisement link.
    void redirectPage(const httplib::Request &req, httplib::Response &res);
    // The admin requests of the payment side; false when `what` is none of them.
    bool commerceAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res);
    void logRequest(const std::string &text, const std::string &userAgent);
    void pause(int ms);
    // The new client and its signature at the download addresses; false when `path` is none of them.
    bool serveUpdate(const std::string &path, httplib::Response &res);

    DevServerOptions m_options;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<CommerceStore> m_commerce;
    std::unique_ptr<AdStore> m_adStore;
    std::unique_ptr<ClipStore> m_clipStore;
    std::unique_ptr<EduStore> m_eduStore;
    std::unique_ptr<AdPages> m_adPages;
    std::unique_ptr<ReportPages> m_reports;
    std::unique_ptr<AdminStore> m_adminStore;
    std::unique_ptr<ServerTable> m_serverTable;
    std::unique_ptr<UsageCounters> m_usage;
    std::unique_ptr<ReportArchives> m_archives;
    std::unique_ptr<AdminCommands> m_admin;
    std::unique_ptr<PaymentPages> m_payments;
    std::unique_ptr<Streams> m_streams;
    std::unique_ptr<GoLiveStore> m_goLiveStore;
    std::unique_ptr<PublishingPoints> m_points;
    std::unique_ptr<GoLiveCommands> m_goLiveCommands;
    std::unique_ptr<Commands> m_commands;
    std::unique_ptr<Faults> m_faults;
    std::unique_ptr<PreviewPictures> m_pictures;
    std::unique_ptr<UpdatePublisher> m_updates;
    std::unique_ptr<SipSide> m_sip;
    std::string m_sipOff = "off: not asked for (--sip)";
    std::unique_ptr<FtpSide> m_ftp;
    std::string m_ftpOff = "off: not asked for (--no-ftp)";

    std::mutex m_listenMutex;
    std::vector<Listener> m_listeners;

    std::mutex m_stateMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_refusing = false;
    std::thread m_refuseThread;

    std::mutex m_logMutex;
    std::deque<std::string> m_log;
};

} // namespace devsrv
