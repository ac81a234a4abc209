/*
 * Runs the local test network: one object owns every store, the stream server, the command
 * handlers, a set of HTTP listeners (one per mapped port) and optional FTP and SIP sides. start()
 * builds these in dependency order, then starts the streams and the listeners, and stop() takes
 * them down in reverse. The central listener answers everything in its pre-routing handler. It
 * serves loopback-only admin requests under "/__admin/", fixed web pages, update files, payment
 * and Go Live pages, and otherwise passes the raw target as command text to Commands. Faults can
 * delay, break or fail answers, refuseFor closes the listeners for a while, and m_stateMutex with
 * m_wake lets stop() cut short every wait.
 */
#include "DevServer.h"

#include "AdPages.h"
#include "AdStore.h"
#include "AdminCommands.h"
#include "AdminStore.h"
#include "CentralHttpServer.h"
#include "ClipCommands.h"
#include "ClipStore.h"
#include "EduCommands.h"
#include "EduFiles.h"
#include "EduStore.h"
#include "CommandText.h"
#include "Commands.h"
#include "CommerceStore.h"
#include "Faults.h"
#include "FtpSide.h"
#include "GoLiveCommands.h"
#include "GoLivePages.h"
#include "GoLiveStore.h"
#include "PaymentPages.h"
#include "Pictures.h"
#include "PortMap.h"
#include "ReportArchives.h"
#include "PublishingPoints.h"
#include "ReportPages.h"
#include "ServerTable.h"
#include "SipSide.h"
#include "Store.h"
#include "Streams.h"
#include "Updates.h"
#include "UploadNames.h"
#include "UsageCounters.h"
#include "WebPages.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <set>

namespace devsrv {

namespace {

// The request log keeps at most this many lines; logRequest drops the oldest beyond it.
constexpr std::size_t kLogLimit = 2000;
// Length in seconds of each rerun part registered with the stream server.
constexpr int kRerunPartSeconds = 30;
// What the client's benchmark of the subscriptions window asks for.
constexpr const char *kBenchAccount = "bench";
// The questions, each with its picture, of the education benchmark's test.
constexpr int kBenchQuestions = 200;
// Benchmark seed sizes passed to CommerceStore::seedBench: packages for the benchmark account, and
// extra options added to each payment list.
constexpr int kBenchPackages = 2000;
constexpr int kBenchOptions = 50;
// What the client's benchmark of the servers monitor asks for.
constexpr int kBenchServers = 500;
// Groups the benchmark server table is split into, alongside kBenchServers.
constexpr int kBenchGroups = 10;
// How long a streaming machine is away after its restart page was opened.
constexpr int kRestartSeconds = 20;

// Seconds since the epoch, the Clock value every store and page call takes as "now".
Clock nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool isLoopback(const std::string &address)
{
    in_addr v4 {};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string hostForUrl(const std::string &address)
{
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

void text(httplib::Response &res, int status, const std::string &body)
{
    res.status = status;
    res.set_content(body, "text/plain; charset=utf-8");
}

// A stored text as one field of a tab-separated admin line.
std::string adminField(std::string value)
{
    // Tabs and line breaks inside a stored value would split the admin line's fields and rows, so
    // they become spaces.
    for (char &c : value)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return value;
}

// A file from disk as the answer, with byte ranges; 404 when it cannot be read.
void sendFile(httplib::Response &res, const std::string &path, const std::string &contentType)
{
    // symlink_status does not follow links, so a symbolic link is answered 404 even when its
    // target is a regular file.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
        text(res, 404, "not found");
        return;
    }
    // The stream is shared by the provider's copies. Each call seeks to the requested offset, so
    // ranges and retries can read any part in any order.
    auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
    res.set_content_provider(static_cast<std::size_t>(size), contentType,
        [in](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            char buffer[65536];
            // A previous short read leaves eof set, which would make the seek fail; clear() resets
            // the state first.
            in->clear();
            in->seekg(static_cast<std::streamoff>(offset));
            const std::size_t want = std::min(length, sizeof buffer);
            in->read(buffer, static_cast<std::streamsize>(want));
            const std::streamsize got = in->gcount();
            // At most 64 KiB is sent per call. Returning false on a failed read or write ends the
            // transfer.
            return got > 0 && sink.write(buffer, static_cast<std::size_t>(got));
        });
}

// The path of a request target, percent-decoded once, without its query.
std::string decodedPath(const std::string &target)
{
    // Only the part before '?' is decoded, and only once, so "%2F" in a name becomes "/" and is
    // then refused by the callers' plain-name checks.
    return percentDecode(target.substr(0, target.find('?')));
}

// An absent parameter gives the fallback. A value that is not digits, or has more than nine of
// them, gives -1, which every caller's negative-value check turns into a 400. Nine digits always
// fit an int.
int intParam(const httplib::Request &req, const char *name, int fallback)
{
    if (!req.has_param(name))
        return fallback;
    const std::string v = req.get_param_value(name);
    if (!isDigits(v) || v.size() > 9)
        return -1;
    return std::stoi(v);
}

} // namespace

// The stream port defaults to the central port plus 1000, so port 8080 streams on 9080.
DevServer::DevServer(DevServerOptions options)
    : m_options(std::move(options)), m_faults(std::make_unique<Faults>())
{
    if (m_options.streamPort == 0)
        m_options.streamPort = m_options.port + 1000;
    // A start-up delay is handed to Faults with an empty code and a count of 0, the same form an
    // admin delay request takes when those parameters are absent.
    if (m_options.delayMs > 0)
        m_faults->setDelay(m_options.delayMs, "", 0);
}

DevServer::~DevServer()
{
    // Runs stop() so that the listener, refuse and stream threads are ended before the members
    // they use are destroyed.
    stop();
}

// The address the client is given for the central server, with IPv6 hosts bracketed.
std::string DevServer::centralBase() const
{
    return "http://" + hostForUrl(m_options.bindAddress) + ":" + std::to_string(m_options.port);
}

int DevServer::streamPort() const
{
    return m_options.streamPort;
}

std::string DevServer::updatePublicKey()
{
    return m_updates ? m_updates->publicKey() : std::string();
}

// Returns false when the path is not an update path, so the caller can go on. For an update path
// it always answers, and a trailing ".sig" asks for the signature of the same file.
bool DevServer::serveUpdate(const std::string &path, httplib::Response &res)
{
    // Where the client looks for a new version: "/downloads/kestreltv.exe" on the
    // maker's and the product's web hosts, "/kestreltv.exe" on the operator's.
    const bool signature = path.ends_with(".sig");
    const std::string file = signature ? path.substr(0, path.size() - 4) : path;
    if (file != "/downloads/kestreltv.exe" && file != "/kestreltv.exe")
        return false;
    // Faults for the "update" code apply here in the same way command answers use their own code:
    // first the delay, then a dropped or failed transfer.
    const FaultAction fault = m_faults->take("update");
    if (fault.delayMs > 0)
        pause(fault.delayMs);
    // m_updates is built in start(), so this path is reached only after a start that got that far.
    const std::optional<std::string> body = signature ? m_updates->signature() : m_updates->program();
    if (!body) {
        text(res, 404, "no update to offer");
        return true;
    }
    switch (fault.drop) {
    case DropMode::Close:
        // Promises 16 bytes more than the body and sends none, so the client sees a broken
        // download instead of an error status.
        res.set_content_provider(body->size() + 16, "application/octet-stream",
            [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
        return true;
    case DropMode::Error:
        text(res, 503, "");
        return true;
    case DropMode::None:
        break;
    }
    res.set_content(*body, signature ? "text/plain" : "application/octet-stream");
    return true;
}

Faults &DevServer::faults()
{
    return *m_faults;
}

Streams &DevServer::streams()
{
    return *m_streams;
}

// Checks the options before anything is created: loopback only, room for the mapped side ports, a
// valid stream port, and both a database path and a media folder. Any failure returns false with
// `error` set.
bool DevServer::start(std::string &error)
{
    if (!isLoopback(m_options.bindAddress)) {
        error = "refusing to bind to " + m_options.bindAddress + ": only loopback addresses are served";
        return false;
    }
    if (!basePortFits(m_options.port)) {
        error = "port " + std::to_string(m_options.port) + " leaves no room for the mapped side ports";
        return false;
    }
    if (m_options.streamPort < 1 || m_options.streamPort > 65535) {
        error = "invalid stream port";
        return false;
    }
    if (m_options.dbPath.empty() || m_options.mediaDir.empty()) {
        error = "a database file and a media folder are needed";
        return false;
    }
    {
        std::lock_guard lock(m_stateMutex);
        // A previous stop() left m_stopping set; it is cleared so pause() and refuseFor work again
        // after a restart.
        m_stopping = false;
    }
    try {
        namespace fs = std::filesystem;
        // A bare file name has no parent, so no folder is created for it.
        const fs::path dbParent = fs::path(m_options.dbPath).parent_path();
        if (!dbParent.empty())
            fs::create_directories(dbParent);
        fs::create_directories(m_options.mediaDir);

        // The store objects all share this Store. Each later object takes references to the ones
        // built before it, so this order must be kept.
        m_store = std::make_unique<Store>(m_options.dbPath);
        m_commerce = std::make_unique<CommerceStore>(*m_store);
        m_payments = std::make_unique<PaymentPages>(*m_store, *m_commerce);
        m_adStore = std::make_unique<AdStore>(*m_store);
        m_clipStore = std::make_unique<ClipStore>(*m_store);
        m_eduStore = std::make_unique<EduStore>(*m_store);
        // The seeded entries' files; an author's later upload of one is kept.
        const EduFiles eduFiles(ftpRoot());
        // seed() runs on every start. The comment above says an author's later upload of a seeded
        // file is kept.
        eduFiles.seed();
        if (m_options.benchSeed)
            eduFiles.seedBenchmark(*m_eduStore, kBenchQuestions);
        m_adPages = std::make_unique<AdPages>(*m_adStore, ftpRoot());
        m_reports = std::make_unique<ReportPages>(*m_store);
        m_adminStore = std::make_unique<AdminStore>(*m_store);
        m_usage = std::make_unique<UsageCounters>(nowSeconds());
        std::vector<std::string> channelNames;
        // Only online channels are named to the server table, the report archives and the live
        // streams.
        for (const Channel &c : m_store->channels())
            if (c.online)
                channelNames.push_back(c.name);
        // The service's streaming machines answer their status page on 10xx; 1080 maps to our stream port.
        const int statusPort = m_options.streamPort - m_options.port + kCentralPort;
        m_serverTable = std::make_unique<ServerTable>(m_options.bindAddress,
            statusPort >= 1000 && statusPort <= 1099 ? std::to_string(statusPort % 100) : std::string("True"),
            nowSeconds());
        if (m_options.benchServers)
            m_serverTable->seedBench(kBenchServers, kBenchGroups);
        else
            m_serverTable->seedDemo(channelNames);
        // The archives sit in a "reports" folder beside the database, or under "." when the path
        // has no folder.
        m_archives = std::make_unique<ReportArchives>(
            (fs::path(m_options.dbPath).parent_path().empty() ? fs::path(".")
                                                              : fs::path(m_options.dbPath).parent_path())
                / "reports",
            channelNames);
        {
            std::string archiveError;
            // A failed archive build is only reported; the server still starts, and the archive
            // port may answer 404.
            if (!m_archives->build(archiveError))
                std::cerr << "kestrel-devserver: report archives: " << archiveError << std::endl;
        }
        m_admin = std::make_unique<AdminCommands>(*m_store, *m_adminStore, *m_serverTable, *m_usage);
        // The benchmark account's password is its own name.
        if (m_options.benchSeed)
            m_commerce->seedBench(kBenchAccount, kBenchAccount, kBenchPackages, kBenchOptions);
        m_streams = std::make_unique<Streams>(
            m_options.bindAddress, m_options.streamPort, m_options.mediaDir, m_options.serveStreams);
        // Every channel gets its rerun parts, but only online channels get a live stream.
        for (const Channel &c : m_store->channels()) {
            if (c.online)
                m_streams->addLive(c.slug, c.name);
            for (int part = 1; part <= c.rerunParts; ++part)
                m_streams->addRerun(
                    c.slug, part, "R" + c.name + " part " + std::to_string(part), kRerunPartSeconds);
        }
        // Approved clips play from their uploaded files; every other title from a made clip.
        std::set<std::string> uploaded;
        // An approved clip whose file cannot be played is still put in `uploaded`, so no made clip
        // replaces it for that slug.
        for (const UploadedClip &c : m_clipStore->approved()) {
            const std::string slug = ClipStore::slugFor(c.id);
            const std::string file = (fs::path(ftpRoot()) / "clips" / "uploads" / c.file).string();
            std::string why;
            if (!m_streams->addTitleFile(slug, file, why))
                std::cerr << "kestrel-devserver: the title " << c.title << " cannot be played: " << why
                          << std::endl;
            uploaded.insert(slug);
        }
        // Titles with an approved upload were registered above; every other title gets a generated
        // clip of its stated length.
        for (const Title &t : m_store->titles())
            if (!uploaded.count(t.slug))
                m_streams->addTitle(t.slug, t.name, t.seconds);
        for (const auto &[path, address] : m_options.outsideStreams)
            m_streams->setOutside(path, address);
        if (m_options.verbose)
            m_streams->setLog([](const std::string &line) {
                std::cerr << "kestrel-devserver: stream: " + line + "\n" << std::flush;
            });
        m_goLiveStore = std::make_unique<GoLiveStore>(*m_store);
        // Go Live recordings go into a "golive" folder beside the database unless a folder is
        // given.
        const std::string goLiveDir = m_options.goLiveDir.empty()
            ? ((dbParent.empty() ? fs::path(".") : dbParent) / "golive").string()
            : m_options.goLiveDir;
        m_points = std::make_unique<PublishingPoints>(
            *m_store, *m_goLiveStore, *m_streams, goLiveDir, m_options.goLiveDemoSeconds);
        // The publishing server is this host on the service's port 80: the
        // client pushes to it and adds ":7999" to it for the recordings.
        m_goLiveCommands = std::make_unique<GoLiveCommands>(
            *m_store, *m_goLiveStore, *m_points, "http://" + hostForUrl(m_options.bindAddress));
        m_commands = std::make_unique<Commands>(
            *m_store, *m_commerce, *m_streams, centralBase(), *m_adStore, *m_clipStore, *m_eduStore, ftpRoot());
        m_commands->setAdminCommands(m_admin.get());
        m_commands->setGoLive(m_goLiveCommands.get());
        m_pictures = std::make_unique<PreviewPictures>(m_options.mediaDir);
        // Without an update file, the offered program is "kestreltv" in the running executable's
        // folder. That folder is found through /proc/self/exe; when the link cannot be read, the
        // name stays relative.
        std::string program = m_options.updateFile;
        if (program.empty()) {
            std::error_code ec;
            program = (fs::read_symlink("/proc/self/exe", ec).parent_path() / "kestreltv").string();
        }
        // The signing key file defaults to the database path plus ".update-key.pem".
        const std::string key = m_options.updateKeyFile.empty() ? m_options.dbPath + ".update-key.pem"
                                                                : m_options.updateKeyFile;
        m_updates = std::make_unique<UpdatePublisher>(program, key, m_options.updateVersion);
        // A failure here returns before the streams or listeners are started, so nothing needs
        // stopping.
        if (!m_updates->ready(error))
            return false;
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }

    // The streams start first. When a listener fails, the streams are stopped again, so a failed
    // start leaves nothing running.
    if (!m_streams->start(error))
        return false;
    if (!startListeners(error)) {
        m_streams->stop();
        return false;
    }
    // FTP and SIP cannot fail the start; their failure is kept as an "off: ..." text for the admin
    // status requests.
    if (m_options.ftp)
        startFtp();
    if (m_options.sip) {
        m_sip = std::make_unique<SipSide>();
        // The SIP port from the options wins when positive; otherwise it is the SIP port mapped
        // from the central port.
        const int sipPort = m_options.sipPort > 0 ? m_options.sipPort : mappedPort(m_options.port, kSipPort);
        std::string sipError;
        if (!m_sip->start(sipPort, sipError)) {
            m_sip.reset();
            m_sipOff = "off: " + sipError;
            // Line breaks in the error are replaced so the status stays on one line of the admin
            // answer.
            for (char &c : m_sipOff)
                if (c == '\n' || c == '\r')
                    c = ' ';
        }
    }
    return true;
}

// The FTP root is the given folder or "ftp" beside the database. Uploaded clips, education files
// and ad files are all read below it.
std::string DevServer::ftpRoot() const
{
    if (!m_options.ftpDir.empty())
        return m_options.ftpDir;
    const std::filesystem::path parent = std::filesystem::path(m_options.dbPath).parent_path();
    return ((parent.empty() ? std::filesystem::path(".") : parent) / "ftp").string();
}

// One FTP server listens on both the ads port and the education port, with passive data ports in
// the mapped range; the ads login takes its password from the options.
void DevServer::startFtp()
{
    FtpSettings settings;
    settings.root = ftpRoot();
    settings.ports = { mappedPort(m_options.port, kFtpPort), mappedPort(m_options.port, kEduFtpPort) };
    // The education windows fetch and publish entries on the FTP client's default port, 21.
    settings.entriesPort = mappedPort(m_options.port, kFtpPort);
    settings.passiveLow = mappedPort(m_options.port, kFtpPassiveLow);
    settings.passiveHigh = mappedPort(m_options.port, kFtpPassiveHigh);
    settings.adsUser = FtpSide::kAdsUser;
    settings.adsPassword = m_options.adsFtpPassword;
    m_ftp = std::make_unique<FtpSide>();
    std::string error;
    // On failure the FtpSide is dropped, so ftpStatus and stop see no server.
    if (!m_ftp->start(settings, error)) {
        m_ftp.reset();
        m_ftpOff = "off: " + error;
        for (char &c : m_ftpOff)
            if (c == '\n' || c == '\r')
                c = ' ';
    }
}

// When FTP is off this returns m_ftpOff, which is empty if FTP was never asked for. The password
// line appears only with `withPassword`.
std::string DevServer::ftpStatus(bool withPassword) const
{
    if (!m_ftp || !m_ftp->running())
        return m_ftpOff;
    const FtpSettings &s = m_ftp->settings();
    return "ads=127.0.0.1:" + std::to_string(s.ports.at(0))
        + "\nedu=127.0.0.1:" + std::to_string(s.ports.at(1))
        + "\nentries=127.0.0.1:" + std::to_string(s.entriesPort) + "\npassive=" + std::to_string(s.passiveLow)
        + "-" + std::to_string(s.passiveHigh) + "\nuser=" + s.adsUser
        + (withPassword ? "\npass=" + s.adsPassword : std::string()) + "\nroot=" + s.root;
}

// Gives the address and fixed login a SIP client needs, or the reason SIP is off.
std::string DevServer::sipStatus() const
{
    if (!m_sip || !m_sip->running())
        return m_sipOff;
    return "server=" + m_sip->server() + "\nuser=" + SipSide::kLogin + "\npass=" + SipSide::kPassword;
}

// Sets m_stopping and wakes every pause() and refuse wait before anything is torn down, so no
// request thread keeps sleeping on a fault delay.
void DevServer::stop()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Pushes end at their next bytes, so that their request threads let the listeners stop.
    if (m_points)
        m_points->stop();
    // The refuse thread is joined before the listeners stop. Because m_stopping is already set, it
    // does not reopen the listeners after that.
    if (m_refuseThread.joinable())
        m_refuseThread.join();
    // Each step checks its object, so the second call made by the destructor finds the listeners
    // empty and the side services already reset.
    stopListeners();
    if (m_streams)
        m_streams->stop();
    if (m_sip) {
        m_sip->stop();
        m_sip.reset();
    }
    if (m_ftp) {
        m_ftp->stop();
        m_ftp.reset();
    }
}

bool DevServer::startListeners(std::string &error)
{
    // Each entry pairs a port with the member function that installs its handlers. The central
    // port comes first and every other port is mapped from it.
    const std::pair<int, void (DevServer::*)(httplib::Server &)> ports[] = {
        { m_options.port, &DevServer::setupCentral },
        { mappedPort(m_options.port, kThumbnailPort), &DevServer::setupThumbnails },
        { mappedPort(m_options.port, kPicturePort), &DevServer::setupPictures },
        { mappedPort(m_options.port, kPackagePort), &DevServer::setupPackages },
        { mappedPort(m_options.port, kReportPort), &DevServer::setupReports },
        { mappedPort(m_options.port, kClipPort), &DevServer::setupClips },
        { mappedPort(m_options.port, kRawReportPort), &DevServer::setupRawReports },
        { mappedPort(m_options.port, kRestartPort), &DevServer::setupRestart },
        { mappedPort(m_options.port, kRecordingPort), &DevServer::setupRecordings },
    };
    // The new listeners are kept locally until all have bound; a failure stops those already
    // started, so start-up is all or nothing.
    std::vector<Listener> started;
    for (const auto &[port, setup] : ports) {
        // The central port also takes Windows Media players' stream addresses.
        std::unique_ptr<httplib::Server> server = setup == &DevServer::setupCentral
                                                      ? std::make_unique<CentralHttpServer>()
                                                      : std::make_unique<httplib::Server>();
        (this->*setup)(*server);
        // Short keep-alive so that a stop does not wait on idle connections.
        server->set_keep_alive_timeout(1);
        // cpp-httplib sets SO_REUSEPORT by default, which lets a second
        // devserver bind the same port and take half of the other's requests;
        // a port in use must fail the start instead.
        server->set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // With SO_REUSEPORT left off, a port held by another process makes this bind fail.
        if (!server->bind_to_port(m_options.bindAddress.c_str(), port)) {
            error = "cannot listen on " + m_options.bindAddress + ":" + std::to_string(port);
            stopAll(started);
            return false;
        }
        httplib::Server *raw = server.get();
        // Each listener accepts on its own thread; `raw` stays valid because the Listener owns the
        // server until stopAll.
        started.push_back(
            Listener { port, std::move(server), std::thread([raw] { raw->listen_after_bind(); }) });
        // stop() only takes effect once the accept loop runs.
        for (int i = 0; i < 5000 && !raw->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The listeners are only published once all are running, under the mutex that stopListeners
    // takes.
    std::lock_guard lock(m_listenMutex);
    m_listeners = std::move(started);
    return true;
}

// Every server is told to stop before any thread is joined, so they shut down together rather than
// one after another.
void DevServer::stopAll(std::vector<Listener> &listeners)
{
    for (Listener &l : listeners)
        l.server->stop();
    for (Listener &l : listeners)
        if (l.thread.joinable())
            l.thread.join();
    listeners.clear();
}

// The list is swapped out under the lock and stopped outside it, so joining the threads does not
// hold m_listenMutex.
void DevServer::stopListeners()
{
    std::vector<Listener> running;
    {
        std::lock_guard lock(m_listenMutex);
        running.swap(m_listeners);
    }
    stopAll(running);
}

// Returns false while a refusal is already running or the server is stopping; m_refusing makes the
// check and the claim one step under the lock.
bool DevServer::refuseFor(int ms)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (m_refusing || m_stopping)
            return false;
        m_refusing = true;
    }
    // A previous refusal's thread has finished once m_refusing is false, so this join does not
    // block for long.
    if (m_refuseThread.joinable())
        m_refuseThread.join();
    // The thread closes every port, waits `ms` milliseconds or until stop(), and reopens the ports
    // unless the server is stopping. Clients meanwhile get refused connections.
    m_refuseThread = std::thread([this, ms] {
        stopListeners();
        std::unique_lock lock(m_stateMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
        // Read under the lock, since stop() sets m_stopping from another thread.
        const bool reopen = !m_stopping;
        lock.unlock();
        if (reopen) {
            std::string error;
            // A failed reopen leaves the server without listeners; the error is only printed.
            if (!startListeners(error))
                std::cerr << "kestrel-devserver: " << error << std::endl;
        }
        // m_refusing is cleared only after the reopen, so a second refusal cannot start while this
        // one is still reopening.
        lock.lock();
        m_refusing = false;
    });
    return true;
}

// Sleeps for a fault's delay but wakes at once when stop() is called, so stopping never waits out
// a long delay.
void DevServer::pause(int ms)
{
    std::unique_lock lock(m_stateMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// Each stored line is the log text and the User-Agent joined by a tab; at most kLogLimit lines are
// kept, oldest first out.
void DevServer::logRequest(const std::string &line, const std::string &userAgent)
{
    if (m_options.verbose)
        std::cerr << "kestrel-devserver: " << line << " [" << userAgent << "]" << std::endl;
    std::lock_guard lock(m_logMutex);
    m_log.push_back(line + "\t" + userAgent);
    if (m_log.size() > kLogLimit)
        m_log.pop_front();
}

// Returns a copy taken under the lock, so the caller can read it while requests keep logging.
std::vector<std::string> DevServer::requestLog()
{
    std::lock_guard lock(m_logMutex);
    return { m_log.begin(), m_log.end() };
}

void DevServer::clearRequestLog()
{
    std::lock_guard lock(m_logMutex);
    m_log.clear();
}

// Every request is decided in the pre-routing handler. Only the payment confirmation and encoder
// pushes fall through to the routes registered at the end.
void DevServer::setupCentral(httplib::Server &server)
{
    // A Go Live push holds its request thread while it runs: room for a few
    // beside the command channel.
    server.new_task_queue = [] { return new httplib::ThreadPool(24); };
    // Everything is answered here, before cpp-httplib's router: the command
    // text must come from the raw request target, unsplit and undecoded.
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // The stand-in payment pages' button posts its form; the router reads it.
        if (req.method == "POST" && req.path == PaymentPages::kConfirmPath)
            return httplib::Server::HandlerResponse::Unhandled;
        // An encoder pushing to a Go Live publishing point; its body is read as it comes.
        if (req.method == "POST"
            && startsWith(req.get_header_value("Content-Type"), "application/x-wms-push"))
            return httplib::Server::HandlerResponse::Unhandled;
        // Everything else must be GET or HEAD; other methods get 405 before any command runs.
        if (req.method != "GET" && req.method != "HEAD") {
            text(res, 405, "GET only");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Taken from the raw target, which still holds the separators and escapes the command
        // parser needs.
        const std::string command = commandTextFromTarget(req.target);

        // Paths with a "/" never start a command: user names cannot hold one.
        if (startsWith(req.path, "/__admin/")) {
            // Admin requests come only from a loopback address, whatever address the listener is
            // bound to.
            if (!isLoopback(req.remote_addr)) {
                text(res, 403, "loopback only");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Drops the nine characters of "/__admin/", so "/__admin/delay" gives "delay".
            const std::string what = req.path.substr(9);
            if (what == "delay") {
                // ms and count default to 0. Either one given as a non-number or with more than
                // nine digits becomes -1 and is refused; an absent code is passed as "".
                const int ms = intParam(req, "ms", 0);
                const int count = intParam(req, "count", 0);
                if (ms < 0 || count < 0)
                    return text(res, 400, "bad ms or count"), httplib::Server::HandlerResponse::Handled;
                m_faults->setDelay(ms, req.get_param_value("code"), count);
            } else if (what == "drop") {
                // The mode defaults to "close". Any unknown word maps to DropMode::None and is
                // refused, unless the word actually was "none".
                const std::string mode = req.has_param("mode") ? req.get_param_value("mode") : "close";
                const int count = intParam(req, "count", 0);
                DropMode drop = mode == "close" ? DropMode::Close
                    : mode == "error"           ? DropMode::Error
                                                : DropMode::None;
                if (count < 0 || (drop == DropMode::None && mode != "none"))
                    return text(res, 400, "mode is close, error or none"),
                           httplib::Server::HandlerResponse::Handled;
                m_faults->setDrop(drop, req.get_param_value("code"), count);
            } else if (what == "refuse") {
                // Defaults to 3000 ms. Answers 409 when the value is not positive or when
                // refuseFor declines because a refusal or stop is under way.
                const int ms = intParam(req, "ms", 3000);
                if (ms <= 0 || !refuseFor(ms))
                    return text(res, 409, "cannot refuse now"), httplib::Server::HandlerResponse::Handled;
            } else if (what == "stream-fault") {
                if (!m_streams->setFault(req.get_param_value("path"), req.get_param_value("mode")))
                    return text(res, 400, "mode is none, stall, close or refuse"),
                           httplib::Server::HandlerResponse::Handled;
                // The fault is still stored when streams are not served, but the answer says it
                // has no effect yet.
                if (!m_streams->serving())
                    return text(res, 200, "ok (streams are not being served)"),
                           httplib::Server::HandlerResponse::Handled;
            } else if (what == "sign-in-elsewhere") {
                const std::string user = req.get_param_value("user");
                const std::string address
                    = req.has_param("addr") ? req.get_param_value("addr") : std::string("198.51.100.7");
                if (!m_store->account(user))
                    return text(res, 404, "no such account"), httplib::Server::HandlerResponse::Handled;
                // Opens a session for the user from another address, as if signed in elsewhere;
                // the request only needs the account to exist.
                m_store->openSession(user, address, kProtocolVersion, "512", nowSeconds());
            } else if (what == "comment-reports") {
                // One tab-separated line per report: time, reporter, subject, entry.
                std::string body;
                for (const CommentReport &r : m_store->reports())
                    body += std::to_string(r.at) + "\t" + adminField(r.reporter) + "\t"
                        + adminField(r.subject) + "\t" + adminField(r.entry) + "\n";
                return text(res, 200, body), httplib::Server::HandlerResponse::Handled;
            } else if (what == "outbox") {
                std::string body;
                for (const Mail &m : m_store->outbox())
                    body += std::to_string(m.at) + "\t" + adminField(m.address) + "\t" + adminField(m.subject)
                        + "\t" + adminField(m.body) + "\n";
                return text(res, 200, body), httplib::Server::HandlerResponse::Handled;
            } else if (what == "comments") {
                std::string body;
                for (const Comment &c : m_store->comments(req.get_param_value("subject")))
                    body += adminField(c.author) + "\t" + adminField(c.text) + "\n";
                return text(res, 200, body), httplib::Server::HandlerResponse::Handled;
            } else if (what == "ftp") {
                return text(res, 200, ftpStatus() + "\n"), httplib::Server::HandlerResponse::Handled;
            } else if (what == "sip") {
                return text(res, 200, sipStatus() + "\n"), httplib::Server::HandlerResponse::Handled;
            } else if (what == "invitations") {
                std::string body;
                for (const Invitation &i : m_store->invitations())
                    body += std::to_string(i.at) + "\t" + adminField(i.sender) + "\t" + adminField(i.kind)
                        + "\t" + adminField(i.recipient) + "\t" + adminField(i.message) + "\n";
                return text(res, 200, body), httplib::Server::HandlerResponse::Handled;
            } else if (what == "phone-charges") {
                std::string body;
                for (const PhoneCharge &c : m_store->phoneCharges())
                    body += std::to_string(c.at) + "\t" + adminField(c.account) + "\t" + adminField(c.number)
                        + "\t" + std::to_string(c.credits) + "\n";
                return text(res, 200, body), httplib::Server::HandlerResponse::Handled;
            } else if (what == "credits") {
                // With "set", the credits are first replaced by that value (a non-negative
                // number); the answer is always the balance read back afterwards.
                const std::string user = req.get_param_value("user");
                if (!m_store->account(user))
                    return text(res, 404, "no such account"), httplib::Server::HandlerResponse::Handled;
                if (req.has_param("set")) {
                    const int credits = intParam(req, "set", 0);
                    if (credits < 0)
                        return text(res, 400, "bad set"), httplib::Server::HandlerResponse::Handled;
                    m_store->setCredits(user, credits);
                }
                return text(res, 200, std::to_string(m_store->account(user)->credits)),
                       httplib::Server::HandlerResponse::Handled;
            } else if (eduAdmin(what, req, res)) {
                return httplib::Server::HandlerResponse::Handled;
            } else if (goLiveAdmin(what, req, res)) {
                return httplib::Server::HandlerResponse::Handled;
            } else if (uploadsAdmin(what, res)) {
                return httplib::Server::HandlerResponse::Handled;
            } else if (operatorsAdmin(what, req, res)) {
                return httplib::Server::HandlerResponse::Handled;
            } else if (commerceAdmin(what, req, res)) {
                return httplib::Server::HandlerResponse::Handled;
            } else if (what == "update-key") {
                return text(res, 200, updatePublicKey()), httplib::Server::HandlerResponse::Handled;
            } else if (what == "clear") {
                // Clears every stored fault, including stream faults on all paths, which the empty
                // path passed to setFault stands for here.
                m_faults->clear();
                m_streams->setFault("", "none");
            } else if (what == "requests") {
                std::string body;
                for (const std::string &line : requestLog())
                    body += line + "\n";
                // clear=1 empties the log after it has been copied into the answer, so no line is
                // lost between read and clear.
                if (req.get_param_value("clear") == "1")
                    clearRequestLog();
                return text(res, 200, body), httplib::Server::HandlerResponse::Handled;
            } else {
                return text(res, 404, "unknown admin request"), httplib::Server::HandlerResponse::Handled;
            }
            // Admin requests that change state and return nothing themselves end here with "ok".
            text(res, 200, "ok");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/ktvads/empty.htm") {
            res.set_content(emptyAdPage(), "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/ktvads/sponsor.htm") {
            res.set_content(sponsorPage(), "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/ktvads/offer.htm") {
            res.set_content(sponsorOfferPage(), "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/redirect.php") {
            redirectPage(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Update paths are checked before payment and Go Live pages, so no account name can hide
        // them.
        if (serveUpdate(req.path, res))
            return httplib::Server::HandlerResponse::Handled;
        // Both payment pages take the query parameters and answer with the status the page
        // chooses.
        if (req.path == PaymentPages::kPayPalPath || req.path == PaymentPages::kCardPath) {
            const auto page = req.path == PaymentPages::kPayPalPath
                ? m_payments->payPal(req.params, nowSeconds())
                : m_payments->card(req.params, nowSeconds());
            res.status = page.status;
            res.set_content(page.html, "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/mapofusers/index.php") {
            // The user map the Excel reporting facility opens: accounts per town, no names.
            std::string rows;
            for (const auto &[town, count] : m_adminStore->townCounts())
                rows += "<tr><td>" + htmlEscape(town) + "</td><td>" + std::to_string(count) + "</td></tr>";
            res.set_content("<html><head><meta charset=\"utf-8\"><title>Map of users</title></head><body><h2>"
                    + htmlEscape("Users - " + req.get_param_value("platform") + " - "
                        + req.get_param_value("month") + "/" + req.get_param_value("year"))
                    + "</h2><table border=\"1\"><tr><th>Town</th><th>Users</th></tr>" + rows
                    + "</table></body></html>",
                "text/html; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/epg/epg.php") {
            res.set_content(guidePage(req.get_param_value("channel"), req.get_param_value("day"),
                                req.get_param_value("hour")),
                "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Go Live pages and broadcast redirects are tried before the command, so a path naming an
        // account opens its broadcast, unless it is one of the bare command names goLiveRequest
        // excludes.
        if (goLiveRequest(req, res))
            return httplib::Server::HandlerResponse::Handled;
        // A target with no command text, such as "/", gets a short banner instead of a 404.
        if (command.empty()) {
            text(res, 200, "Kestrel TV demo network: central server. See devserver/README.md.");
            return httplib::Server::HandlerResponse::Handled;
        }

        // Logging and usage counting run for every command text, known or not, and before any
        // fault.
        Answer answer = m_commands->handle(command, RequestInfo { req.remote_addr, nowSeconds() });
        logRequest(answer.logText, req.get_header_value("User-Agent"));
        m_usage->count(answer.code, answer.body, req.get_header_value("User-Agent"));

        // Faults are looked up by the answer's code. The delay comes before the unknown-command
        // check, so unknown commands are delayed too.
        const FaultAction fault = m_faults->take(answer.code);
        if (fault.delayMs > 0)
            pause(fault.delayMs);
        if (!answer.known) {
            text(res, 404, "unknown command");
            return httplib::Server::HandlerResponse::Handled;
        }
        switch (fault.drop) {
        case DropMode::Close:
            // Promise a body, send none: the client sees a broken transfer.
            res.set_content_provider(answer.body.size() + 16, "text/plain",
                [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
            return httplib::Server::HandlerResponse::Handled;
        case DropMode::Error:
            text(res, 503, "");
            return httplib::Server::HandlerResponse::Handled;
        case DropMode::None:
            break;
        }
        // A body with its own content type replaces the plain-text content; the status stays 200
        // either way.
        text(res, 200, answer.body);
        if (!answer.contentType.empty())
            res.set_content(answer.body, answer.contentType);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Matches single-segment paths only, the publishing point's name. The content reader lets
    // pushRequest read a push body of any length as it arrives.
    server.Post(R"(/[^/]+)",
        [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
            pushRequest(req, res, reader);
        });
    server.Post(PaymentPages::kConfirmPath, [this](const httplib::Request &req, httplib::Response &res) {
        const auto page = m_payments->confirm(req.params, nowSeconds());
        res.status = page.status;
        res.set_content(page.html, "text/html; charset=utf-8");
    });
}

// Returns false for names that are not commerce requests, so setupCentral can try the next helper.
bool DevServer::commerceAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res)
{
    // One line per code: code, option, credits and the account that used it ("" while unused).
    if (what == "sms-codes") {
        std::string body;
        for (const SmsCode &c : m_commerce->smsCodes())
            body += c.code + "\t" + adminField(c.option) + "\t" + std::to_string(c.credits) + "\t"
                + adminField(c.usedBy) + "\n";
        text(res, 200, body);
    } else if (what == "sms-issue") {
        // The option is looked up by name in the SMS list; the issued code is worth that option's
        // credits.
        const auto option = m_commerce->optionByName(PaymentKind::Sms, req.get_param_value("option"));
        if (!option)
            return text(res, 404, "no such SMS option"), true;
        text(res, 200, m_commerce->issueSmsCode(option->name, option->credits, nowSeconds()));
    } else if (what == "sms-unlock") {
        m_commerce->clearWrongTries(req.get_param_value("user"));
        text(res, 200, "ok");
    } else if (what == "payments") {
        std::string body;
        for (const Payment &p : m_commerce->payments())
            body += p.token + "\t" + adminField(p.account) + "\t" + p.kind + "\t" + adminField(p.option)
                + "\t" + std::to_string(p.credits) + "\t" + std::to_string(p.paidAt) + "\n";
        text(res, 200, body);
    } else if (what == "bench-seed") {
        // The user defaults to the benchmark account and also becomes its password. The name may
        // not be empty or hold '|', '^', '~', ',' or a space, and packages must be 0 to 100000 and
        // options 0 to 1000.
        const std::string user = req.has_param("user") ? req.get_param_value("user") : kBenchAccount;
        const int packages = intParam(req, "packages", kBenchPackages);
        const int options = intParam(req, "options", kBenchOptions);
        if (user.empty() || user.find_first_of("|^~, ") != std::string::npos || packages < 0
            || packages > 100000 || options < 0 || options > 1000)
            return text(res, 400, "bad user, packages or options"), true;
        m_commerce->seedBench(user, user, packages, options);
        text(res, 200, "ok");
    } else {
        return false;
    }
    return true;
}

// Only the package port answers this. For "packidalice", substr(6) drops the six letters of
// "packid" and asks for account "alice"; any other text is 404.
void DevServer::setupPackages(httplib::Server &server)
{
    // "/packid" + user name: how many channels the operator's package allows
    // ("0" for everyone without one).
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        const std::string path = commandTextFromTarget(req.target);
        if (!startsWith(path, "packid")) {
            text(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        text(res, 200, std::to_string(m_commerce->operatorPackageSize(path.substr(6))));
        return httplib::Server::HandlerResponse::Handled;
    });
}

// A name longer than ".bmp" and ending in it is looked up as a channel, so "News.bmp" asks for
// channel "News". Anything else, or a channel marked without a thumbnail, is 404.
void DevServer::setupThumbnails(httplib::Server &server)
{
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        std::string name = commandTextFromTarget(req.target);
        const auto channel = name.size() > 4 && name.ends_with(".bmp")
            ? m_store->channel(name.substr(0, name.size() - 4))
            : std::nullopt;
        // Some channels have no thumbnail, so that the client's default picture shows.
        if (!channel || !channel->hasThumbnail) {
            text(res, 404, "no thumbnail");
            return httplib::Server::HandlerResponse::Handled;
        }
        res.set_content(thumbnailBmp(channel->name), "image/bmp");
        return httplib::Server::HandlerResponse::Handled;
    });
}

// Serves channel preview pictures, update files, the ad redirect, ad pages and the now-on page,
// tried in that order.
void DevServer::setupPictures(httplib::Server &server)
{
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        const std::string path = req.path;
        if (startsWith(path, "/kestreltv/") && path.ends_with(".jpg")) {
            // Drops the 11 characters of "/kestreltv/" and the 4 of ".jpg": "/kestreltv/News.jpg"
            // (19 characters) gives substr(11, 4), "News".
            const std::string name = path.substr(11, path.size() - 15);
            std::optional<Channel> channel = m_store->channel(name);
            // Falls back to comparing bare channel names; when several match, the last one in
            // channel order wins.
            if (!channel)
                for (const Channel &c : m_store->channels())
                    if (bareChannelName(c.name) == name)
                        channel = c;
            if (!channel) {
                text(res, 404, "no such channel");
                return httplib::Server::HandlerResponse::Handled;
            }
            // The picture comes from PreviewPictures; an empty result is reported as 404.
            const auto picture = m_pictures->jpeg(channel->name, nowSeconds());
            if (!picture) {
                text(res, 404, "no picture (is ffmpeg installed?)");
                return httplib::Server::HandlerResponse::Handled;
            }
            res.set_content(*picture, "image/jpeg");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (serveUpdate(path, res))
            return httplib::Server::HandlerResponse::Handled;
        if (path == "/redirect.php") {
            redirectPage(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        // Ad pages decide their own status. They either point to a file on disk, sent with byte
        // ranges, or carry a body.
        if (const auto page = m_adPages->adPath(decodedPath(req.target), nowSeconds())) {
            res.status = page->status;
            if (!page->file.empty())
                sendFile(res, page->file, page->contentType);
            else
                res.set_content(page->body, page->contentType);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (path == "/channels.php" || path == "/channels_show.php") {
            std::vector<std::string> names;
            // "chans" is a comma list; empty items, such as those from ",," or a trailing comma,
            // are skipped.
            for (std::string &n : split(req.get_param_value("chans"), ','))
                if (!n.empty())
                    names.push_back(std::move(n));
            // The width defaults to 640 and pictures per row to 4 when the parameters are absent.
            const int width = intParam(req, "wsize", 640);
            const int perRow = intParam(req, "imgr", 4);
            res.set_content(nowOnPage(names, width, perRow), "text/html");
            return httplib::Server::HandlerResponse::Handled;
        }
        text(res, 404, "not found");
        return httplib::Server::HandlerResponse::Handled;
    });
}

} // namespace devsrv

namespace devsrv {

// The query is passed raw and undecoded, everything after the first '?'; without one it is "". The
// client's address is passed as well.
void DevServer::redirectPage(const httplib::Request &req, httplib::Response &res)
{
    const std::size_t query = req.target.find('?');
    const auto page
        = m_adPages->redirect(query == std::string::npos ? std::string() : req.target.substr(query + 1),
            req.remote_addr, nowSeconds());
    res.status = page.status;
    if (!page.location.empty())
        res.set_header("Location", page.location);
    res.set_content(page.body, page.contentType);
}

// Every "edu-" request first reads each entry's files. Details read from them are written back to
// the store, so the store matches the FTP files before the answer is built.
bool DevServer::eduAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res)
{
    if (!startsWith(what, "edu-"))
        return false;
    const EduFiles files(ftpRoot());
    std::map<std::int64_t, EduEntry> entries;
    for (EduEntry &e : m_eduStore->allEntries()) {
        EduEntry read = e;
        if (files.read(read))
            m_eduStore->setDetails(read);
        entries[e.id] = read;
    }
    // Gives "folder<TAB>title" for a known entry, and a lone tab for a missing one, so each line
    // keeps the same number of columns.
    const auto named = [&entries](std::int64_t id) {
        const auto e = entries.find(id);
        return e == entries.end() ? std::string("\t") : adminField(e->second.folder) + "\t" + adminField(e->second.title);
    };
    const std::string user = req.get_param_value("user");
    std::string body;
    if (what == "edu-entries") {
        for (auto &[id, e] : entries) {
            std::error_code ec;
            // "files" when the entry's item file has arrived over FTP, "waiting" otherwise.
            const bool arrived = std::filesystem::is_regular_file(files.itemFile(e.folder, e.title), ec);
            body += std::to_string(id) + "\t" + e.mode + "\t" + adminField(e.folder) + "\t" + adminField(e.title)
                + "\t" + adminField(e.owner) + "\t" + adminField(e.subject) + "\t" + adminField(e.klass) + "\t"
                + std::to_string(e.price) + "\t" + e.startDate + "\t" + e.endDate + "\t"
                + (arrived ? "files" : "waiting") + "\n";
        }
    } else if (what == "edu-results") {
        // An empty user lists everyone's results.
        for (const EduResult &r : m_eduStore->results())
            if (user.empty() || r.account == user)
                body += std::to_string(r.at) + "\t" + adminField(r.account) + "\t" + r.mode + "\t" + named(r.entry)
                    + "\t" + adminField(r.value) + "\n";
    } else if (what == "edu-points") {
        if (!m_store->account(user))
            return text(res, 404, "no such account"), true;
        // Unknown accounts get 404 rather than empty points.
        body = EduCommands::formatPoints(m_eduStore->points(user)) + "\n";
    } else if (what == "edu-purchases") {
        for (const EduPurchase &p : m_eduStore->purchases())
            body += std::to_string(p.at) + "\t" + adminField(p.account) + "\t" + named(p.entry) + "\t"
                + std::to_string(p.credits) + "\n";
    } else if (what == "edu-orders") {
        for (const EduOrder &o : m_eduStore->orders())
            body += std::to_string(o.at) + "\t" + adminField(o.account) + "\t" + named(o.entry) + "\t"
                + adminField(o.page) + "\t" + std::to_string(o.pieces) + "\t" + std::to_string(o.credits) + "\n";
    } else if (what == "edu-author") {
        if (!m_store->account(user))
            return text(res, 404, "no such account"), true;
        m_eduStore->addAuthor(user);
        body = "ok";
    } else if (what == "edu-bench-seed") {
        const int questions = intParam(req, "questions", kBenchQuestions);
        // The question count must be 1 to 2000; the answer names the teacher account the seed
        // uses.
        if (questions < 1 || questions > 2000)
            return text(res, 400, "questions is 1 to 2000"), true;
        body = "teacher: " + files.seedBenchmark(*m_eduStore, questions) + "\n";
    } else {
        return false;
    }
    text(res, 200, body);
    return true;
}

// Lists uploaded ads, ad clicks, clips and the files under the FTP root, one tab-separated line
// per item.
bool DevServer::uploadsAdmin(const std::string &what, httplib::Response &res)
{
    std::string body;
    if (what == "ads") {
        for (const PersonalAd &a : m_adStore->ads())
            body += std::to_string(a.id) + "\t" + adminField(a.owner) + "\t" + adminField(a.title) + "\t"
                + adminField(a.message) + "\t" + adminField(a.link) + "\t" + adminField(a.webFile) + "\t"
                + adminField(a.mobileFile) + "\t" + std::to_string(a.price) + "\t" + std::to_string(a.created)
                + "\t" + std::to_string(a.validUntil) + "\t" + std::to_string(a.views) + "\n";
    } else if (what == "ad-clicks") {
        for (const AdClick &c : m_adStore->clicks())
            body += std::to_string(c.at) + "\t" + c.kind + "\t" + adminField(c.address) + "\t"
                + adminField(c.account) + "\t" + adminField(c.from) + "\n";
    } else if (what == "clips") {
        for (const UploadedClip &c : m_clipStore->clips())
            body += std::to_string(c.id) + "\t" + adminField(c.uploader) + "\t" + adminField(c.name) + "\t"
                + adminField(c.section) + "\t" + adminField(c.file) + "\t"
                + (c.approved ? "approved" : "pending") + "\t" + adminField(c.approvedBy) + "\t"
                + adminField(c.title) + "\t" + adminField(c.category) + "\n";
    } else if (what == "ftp-files") {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<std::string> lines;
        const fs::path root = ftpRoot();
        // Any error, for example a missing root, ends the walk with what was found so far; files
        // are listed by relative path and size.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code statError;
            if (it->is_regular_file(statError))
                lines.push_back(adminField(fs::relative(it->path(), root, statError).string()) + "\t"
                    + std::to_string(it->file_size(statError)) + "\n");
        }
        // Sorted so the listing does not depend on directory order.
        std::sort(lines.begin(), lines.end());
        for (const std::string &l : lines)
            body += l;
    } else {
        return false;
    }
    text(res, 200, body);
    return true;
}

// Every path on the report port goes to ReportPages; only its first character is logged.
void DevServer::setupReports(httplib::Server &server)
{
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        const std::string path = commandTextFromTarget(req.target);
        logRequest(":60/" + path.substr(0, 1) + " (report)", req.get_header_value("User-Agent"));
        const ReportPages::Page page = m_reports->page(path);
        res.status = page.status;
        res.set_content(page.html, page.contentType);
        return httplib::Server::HandlerResponse::Handled;
    });
}

void DevServer::setupClips(httplib::Server &server)
{
    // "/uploads/" + USER_CLIP.asf: an uploaded clip, for the approval window's player.
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        // Only a plain ".asf" file name directly under "/uploads/" is served, so
        // "/uploads/a/b.asf" and "/uploads/../x.asf" get 404.
        const std::string path = decodedPath(req.target);
        const std::string name = startsWith(path, "/uploads/") ? path.substr(9) : std::string();
        if (!isPlainFileName(name) || !name.ends_with(".asf")) {
            text(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        sendFile(
            res, (std::filesystem::path(ftpRoot()) / "clips" / "uploads" / name).string(), "video/x-ms-asf");
        return httplib::Server::HandlerResponse::Handled;
    });
}

} // namespace devsrv

namespace devsrv {

// ReportArchives maps each request path to an archive file; any other path is 404.
void DevServer::setupRawReports(httplib::Server &server)
{
    // "/webm", "/mobm", "/aggr": the Excel reporting facility's statistics archives.
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        logRequest(":81" + req.path + " (report archive)", req.get_header_value("User-Agent"));
        const auto file = m_archives->fileFor(req.path);
        if (!file) {
            text(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        sendFile(res, *file, "application/zip");
        return httplib::Server::HandlerResponse::Handled;
    });
}

// The restart page acts on the machine named in the Host header, which is the address the monitor
// opened.
void DevServer::setupRestart(httplib::Server &server)
{
    // "/reboot": the streaming machine this page belongs to restarts; the
    // monitor shows its rows offline until it is back.
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (req.path != "/reboot") {
            text(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        std::string host = req.get_header_value("Host");
        if (!host.empty() && host.front() == '[')
            host = host.substr(1, host.find(']') - 1);
        else
            host = host.substr(0, host.find(':'));
        if (host.empty())
            host = m_options.bindAddress;
        logRequest(":83/reboot " + host, req.get_header_value("User-Agent"));
        // Answers 404 when no streaming machine has that address; otherwise its rows show offline
        // for kRestartSeconds.
        const int machines = m_serverTable->restart(host, nowSeconds(), kRestartSeconds);
        res.status = machines > 0 ? 200 : 404;
        res.set_content("<html><head><meta charset=\"utf-8\"><title>Restart</title></head><body><p>"
                + htmlEscape(machines > 0 ? host + " is restarting..." : "No streaming machine at " + host)
                + "</p></body></html>",
            "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
}

bool DevServer::operatorsAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res)
{
    // "table=demo" rebuilds the demo table from the online channels. Otherwise a benchmark table
    // is built, with 1 to 100000 servers in 1 to 100 groups.
    if (what == "servers-seed") {
        if (req.get_param_value("table") == "demo") {
            std::vector<std::string> names;
            for (const Channel &c : m_store->channels())
                if (c.online)
                    names.push_back(c.name);
            m_serverTable->seedDemo(names);
        } else {
            const int servers = intParam(req, "servers", kBenchServers);
            const int groups = intParam(req, "groups", kBenchGroups);
            if (servers < 1 || servers > 100000 || groups < 1 || groups > 100)
                return text(res, 400, "servers 1-100000, groups 1-100"), true;
            m_serverTable->seedBench(servers, groups);
        }
        text(res, 200, "ok");
    } else if (what == "server") {
        const std::string state = req.get_param_value("state");
        const int seconds = intParam(req, "seconds", 0);
        if ((state != "down" && state != "up" && state != "auto") || seconds < 0)
            return text(res, 400, "state is down, up or auto; seconds a number"), true;
        // A positive number of seconds limits the forced state to now + seconds; 0 passes no end
        // time.
        if (!m_serverTable->force(
                req.get_param_value("name"), state, nowSeconds(), seconds > 0 ? nowSeconds() + seconds : 0))
            return text(res, 404, "no such server"), true;
        text(res, 200, "ok");
    } else if (what == "report-archives") {
        const std::string mode = req.get_param_value("mode");
        if (mode != "hostile" && mode != "normal")
            return text(res, 400, "mode is hostile or normal"), true;
        // Switches how the archive files are built for later requests.
        m_archives->setHostile(mode == "hostile");
        text(res, 200, "ok");
    } else if (what == "stb-links") {
        std::string body;
        for (const StbLink &l : m_adminStore->stbLinks())
            body += l.mac + "\t" + adminField(l.account) + "\t" + std::to_string(l.linked) + "\n";
        text(res, 200, body);
    } else if (what == "edu-users") {
        std::string body;
        for (const EduUser &u : m_adminStore->eduUsers())
            body += std::to_string(u.id) + "\t" + adminField(u.name) + "\t"
                + (u.validated ? "validated" : "waiting") + "\n";
        text(res, 200, body);
    } else {
        return false;
    }
    return true;
}

// The point name is the decoded path without its slash. A setup body keeps at most 4096 bytes; a
// start body is streamed to the publishing point as it arrives.
void DevServer::pushRequest(
    const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
{
    const std::string type = req.get_header_value("Content-Type");
    const std::string point = percentDecode(req.path.substr(1));
    const std::string cookie = req.get_header_value("Cookie");
    PushReply reply;
    if (startsWith(type, "application/x-wms-pushsetup")) {
        std::string body;
        reader([&](const char *data, std::size_t length) {
            // Appends only what still fits in 4096 bytes: with 3000 stored and 2000 arriving, 1096
            // are kept. Later chunks add nothing, but the reader keeps returning true so the whole
            // body is consumed.
            body.append(data, std::min<std::size_t>(length, 4096 - std::min<std::size_t>(body.size(), 4096)));
            return true;
        });
        reply = m_points->setup(point, cookie, body, req.remote_addr, nowSeconds());
        logRequest("push setup /" + point + " -> " + std::to_string(reply.status),
            req.get_header_value("User-Agent"));
    } else if (startsWith(type, "application/x-wms-pushstart")) {
        const PublishingPoints::Start start
            = m_points->startPush(point, cookie, req.remote_addr, nowSeconds());
        if (start.refusal) {
            reply = *start.refusal;
        } else {
            // received() decides whether reading goes on; returning false ends the push, and
            // finished() then gives the answer.
            reader([&](const char *data, std::size_t length) {
                return m_points->received(start.push, data, length);
            });
            reply = m_points->finished(start.push);
        }
        logRequest("push start /" + point + " -> " + std::to_string(reply.status),
            req.get_header_value("User-Agent"));
    } else {
        reply.status = 415;
        reply.body = "not a push request\n";
    }
    res.status = reply.status;
    for (const auto &[name, value] : reply.headers)
        res.set_header(name.c_str(), value);
    // Each refused push closes its connection.
    if (reply.status >= 400)
        // The encoder may still be sending a body nobody reads.
        res.set_header("Connection", "close");
    if (!reply.body.empty())
        res.set_content(reply.body, "text/plain");
}

// Returns false when the path is none of the Go Live pages or an account name, so setupCentral
// goes on to treat it as a command.
bool DevServer::goLiveRequest(const httplib::Request &req, httplib::Response &res)
{
    const std::string path = decodedPath(req.target);
    if (path == "/go-live.php" || path == "/ro/go-live.php") {
        res.set_content(goLiveInfoPage(path == "/ro/go-live.php"), "text/html; charset=utf-8");
        return true;
    }
    // A one-segment path longer than 6 characters ending in ".html", such as "/a.html", is the web
    // player; the broadcaster comes from the decoded query.
    if (path.size() > 6 && path.find('/', 1) == std::string::npos && path.ends_with(".html")) {
        // The web player: the query is the broadcaster's name as it is.
        const std::size_t query = req.target.find('?');
        const std::string user
            = query == std::string::npos ? std::string() : percentDecode(req.target.substr(query + 1));
        res.set_content(
            goLivePlayerPage(user, m_points->pushing(user), centralBase() + "/" + urlEncode(user)),
            "text/html; charset=utf-8");
        return true;
    }
    // A viewer opening a broadcast (the publishing server's address, "/" and
    // the broadcaster): the stream server plays the point.
    // The commands without arguments stay commands even if an account bears their name.
    static const std::set<std::string> kBareCommands
        = { "push", "psls", "ispq", "top", "tmr", "chls", "advs", "paymsms", "paympaypal", "paymgecad" };
    const std::string name = path.size() > 1 ? path.substr(1) : std::string();
    // The name must be a known account without '/', '|' or '^' and not a bare command. It is then
    // redirected to its point on the stream port, so viewers of "/alice" are sent to the stream
    // server.
    if (!name.empty() && name.find_first_of("/|^") == std::string::npos && !kBareCommands.count(name)
        && m_store->account(name)) {
        res.status = 302;
        res.set_header("Location",
            "http://" + hostForUrl(m_options.bindAddress) + ":" + std::to_string(m_options.streamPort) + "/"
                + PublishingPoints::streamPath(urlEncode(name)));
        res.set_content("the broadcast plays from the stream server\n", "text/plain");
        return true;
    }
    return false;
}

// Lists publishing point states and recordings, and reads or sets the demo length.
bool DevServer::goLiveAdmin(const std::string &what, const httplib::Request &req, httplib::Response &res)
{
    std::string body;
    if (what == "golive") {
        for (const PointStatus &s : m_points->status()) {
            char seconds[32];
            // Seconds of pushing with one decimal, for example 12.5.
            std::snprintf(seconds, sizeof seconds, "%.1f", s.seconds);
            body += adminField(s.owner) + "\t" + (s.pushing ? "pushing" : "idle") + "\t"
                + (s.isPrivate ? "private" : "public") + "\t" + (s.demo ? "demo" : "full") + "\t"
                + std::to_string(s.bytes) + "\t" + std::to_string(s.packets) + "\t" + seconds + "\t"
                + std::to_string(s.bitRate) + "\t" + std::to_string(s.viewersNow) + "\t"
                + std::to_string(s.views) + "\t" + s.recording + "\n";
        }
    } else if (what == "golive-recordings") {
        for (const BroadcastRecording &r : m_goLiveStore->recordings())
            body += r.name + "\t" + adminField(r.owner) + "\t" + std::to_string(r.broadcastId) + "\t"
                + std::to_string(r.packets) + "\t" + std::to_string(r.bytes) + "\t" + std::to_string(r.at)
                + "\n";
    } else if (what == "golive-demo") {
        // A positive "seconds" sets the demo length; the answer is always the length in force
        // afterwards.
        if (req.has_param("seconds")) {
            const int seconds = intParam(req, "seconds", 0);
            if (seconds <= 0)
                return text(res, 400, "bad seconds"), true;
            m_points->setDemoSeconds(seconds);
        }
        body = std::to_string(m_points->demoSeconds());
    } else {
        return false;
    }
    text(res, 200, body);
    return true;
}

void DevServer::setupRecordings(httplib::Server &server)
{
    // "/" + NAME + ".asf": a finished Go Live recording (byte ranges served).
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        const std::string path = decodedPath(req.target);
        const std::string name = path.size() > 1 ? path.substr(1) : std::string();
        // Only a plain ".asf" name directly under "/" is served from the recordings folder, with
        // byte ranges, so paths with more segments get 404.
        if (!isPlainFileName(name) || !name.ends_with(".asf")) {
            text(res, 404, "not found");
            return httplib::Server::HandlerResponse::Handled;
        }
        sendFile(res, (std::filesystem::path(m_points->recordingsDir()) / name).string(), "video/x-ms-asf");
        return httplib::Server::HandlerResponse::Handled;
    });
}

} // namespace devsrv
