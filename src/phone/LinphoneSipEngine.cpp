/*
 * Runs one liblinphone core for outgoing UDP calls and turns its callbacks into reports to a
 * SipEngineObserver. start() builds the core from the in-memory kConfig, picks free SIP and RTP
 * ports and records the audio device ids; registerAccount() registers afterwards. Callbacks run on
 * the caller's thread from inside calls into the core, mostly iterate(). Private is both the
 * engine's state and the core's listener: invite() gives each call a token, mapped both ways so
 * callbacks can name it, and Released removes both entries. Mute flags are kept in Private so
 * streams that start later pick them up.
 */
#include "LinphoneSipEngine.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <linphone++/linphone.hh>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// liblinphone ignores a bind error on its SIP port (the socket is opened
// with SO_REUSEADDR), so a port is tried with a plain bind first.
bool udpPortFree(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // If no socket can be opened, the port counts as taken, so start() gives up on it instead of
    // trying it.
    if (fd < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The test binds on all IPv4 addresses and closes the socket at once, so the port is free
    // again for the core; a bind error of any kind counts as taken.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

std::string text(const QString &value)
{
    return value.toStdString();
}

// Everything the stack needs, in memory: the SIP password and the stack's
// own call log never reach the disk. Its tones are off (the Phone page plays
// its own) and TCP stays closed.
const char kConfig[] = "[sip]\n"
                       "sip_tcp_port=0\n"
                       "sip_tls_port=0\n"
                       "keepalive_period=10000\n"
                       "[sound]\n"
                       "tone_indications=0\n"
                       "local_ring=\n"
                       "remote_ring=\n"
                       "echocancellation=0\n"
                       "[storage]\n"
                       "uri=null\n"
                       "call_logs_db_uri=null\n"
                       "[misc]\n"
                       "history_max_size=0\n"
                       "max_calls=1\n"
                       "[rtp]\n"
                       "audio_rtp_port=7000\n";

float gainDb(double volume)
{
    // Volume is a linear factor: 1.0 gives 0 dB, 0.5 about -6 dB, 0.1 gives -20 dB. At or below
    // 0.001 the result is pinned to -60 dB, which is what 0.001 itself yields, so the curve has no
    // jump and zero or negative input never reaches log10.
    return volume <= 0.001 ? -60.0f : static_cast<float>(20.0 * std::log10(volume));
}

} // namespace

struct LinphoneSipEngine::Private final : public linphone::CoreListener {
    // The stack keeps its listeners by shared pointer; this one lives as long as the engine.
    std::shared_ptr<linphone::CoreListener> self()
    {
        // The empty deleter means that when the core drops its last shared_ptr, Private is not
        // deleted; the engine's unique_ptr owns it.
        return std::shared_ptr<linphone::CoreListener>(this, [](auto *) {});
    }

    SipEngineObserver *observer = nullptr;
    std::shared_ptr<linphone::CoreListener> listener;
    QTemporaryDir folder;
    std::shared_ptr<linphone::Core> core;
    std::shared_ptr<linphone::Account> account;
    SipAccount settings;
    quint16 sipPort = 0;
    quint16 rtpPort = 0;
    quint64 nextToken = 1;
    // Callbacks hand over the stack's shared_ptr, so its raw address is the key to a call's token;
    // calls holds the shared_ptr that keeps each call object alive until Released erases both
    // entries.
    std::map<const linphone::Call *, quint64> tokens;
    std::map<quint64, std::shared_ptr<linphone::Call>> calls;
    // Ids in the order getExtendedAudioDevices gave them at start, filtered by the same
    // capabilities as captureDevices() and playbackDevices(); selectDevices() indexes into these.
    std::vector<std::string> captureIds;
    std::vector<std::string> playbackIds;
    // The devices the core chose itself, restored when selectDevices() gets an index outside the
    // lists.
    std::string defaultCapture;
    std::string defaultPlayback;
    bool speakerMuted = false;
    bool micMuted = false;
    bool useFiles = false;
    std::string playFile;
    std::string recordFile;

    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core> &,
        const std::shared_ptr<linphone::Account> &changed, linphone::RegistrationState state,
        const std::string &) override
    {
        // Reports for any account but the one registerAccount() created, and all reports while no
        // observer is set, are dropped.
        if (!observer || changed != account)
            return;
        // Progress and Failed carry the protocol code of the last error, or 0 when the stack has
        // none; Ok and Cleared always report 200.
        int code = 0;
        if (const auto info = changed->getErrorInfo())
            code = info->getProtocolCode();
        switch (state) {
        case linphone::RegistrationState::Progress:
            observer->registrationChanged(SipRegistration::Progress, code);
            break;
        case linphone::RegistrationState::Ok:
            observer->registrationChanged(SipRegistration::Ok, 200);
            break;
        case linphone::RegistrationState::Failed:
            observer->registrationChanged(SipRegistration::Failed, code);
            break;
        case linphone::RegistrationState::Cleared:
            observer->registrationChanged(SipRegistration::Cleared, 200);
            break;
        default:
            break;
        }
    }

    void onCallStateChanged(const std::shared_ptr<linphone::Core> &,
        const std::shared_ptr<linphone::Call> &call, linphone::Call::State state,
        const std::string &) override
    {
        using State = linphone::Call::State;
        if (state == State::IncomingReceived || state == State::PushIncomingReceived) {
            // The phone only places calls.
            call->decline(linphone::Reason::Declined);
            return;
        }
        const auto found = tokens.find(call.get());
        // States of a call not in the token map are ignored.
        if (found == tokens.end())
            return;
        const quint64 token = found->second;
        int code = 0;
        QString reason;
        if (const auto info = call->getErrorInfo()) {
            code = info->getProtocolCode();
            reason = QString::fromStdString(info->getPhrase());
        }
        // Released is the stack's last state for a call and is not passed on; after it terminate()
        // and sendDtmf() no longer find the token.
        if (state == State::Released) {
            calls.erase(token);
            tokens.erase(found);
            return;
        }
        if (state == State::StreamsRunning)
            applyMutes(call);
        // Every state not listed below leaves line empty and is not reported.
        std::optional<SipLineState> line;
        switch (state) {
        case State::OutgoingInit:
        case State::OutgoingProgress:
            line = SipLineState::Progress;
            break;
        case State::OutgoingRinging:
            line = SipLineState::Ringing;
            break;
        case State::OutgoingEarlyMedia:
            line = SipLineState::EarlyMedia;
            break;
        // The far end's answer (200 OK, acknowledged) is the moment the call
        // is up, as a callee's phone sees it; its streams start right after.
        case State::Connected:
        // Both states map here, so one call can report StreamsRunning more than once; the observer
        // has to treat repeats as one connection.
        case State::StreamsRunning:
            line = SipLineState::StreamsRunning;
            break;
        case State::Error:
            line = SipLineState::Error;
            break;
        case State::End:
            line = SipLineState::End;
            break;
        default:
            break;
        }
        if (line && observer)
            observer->callChanged(token, *line, code, reason);
    }

    void applyMutes(const std::shared_ptr<linphone::Call> &call) const
    {
        call->setSpeakerMuted(speakerMuted);
        call->setMicrophoneMuted(micMuted);
    }

    // The first free even RTP port from `first` whose RTCP neighbour is free too.
    static quint16 findRtpPort(quint16 first)
    {
        int failures = 0;
        // port is 32-bit, so port + 1 and port += 2 cannot wrap. Stepping by two keeps first's
        // parity: from 7000 the pairs 7000/7001, 7002/7003 and on are tried, at most 1000 of them,
        // so the last tried is 8998/8999.
        for (quint32 port = first; port + 1 <= 65535 && failures < 1000; port += 2) {
            if (udpPortFree(quint16(port)) && udpPortFree(quint16(port + 1)))
                return quint16(port);
            ++failures;
        }
        // 0 means no pair was free within the limit or below 65535.
        return 0;
    }
};

LinphoneSipEngine::LinphoneSipEngine() : d(std::make_unique<Private>())
{
    // The same shared_ptr is kept so stop() removes exactly the listener start() added.
    d->listener = d->self();
}

LinphoneSipEngine::~LinphoneSipEngine()
{
    // A zero timeout expires at once, so the registration is switched off but no iterate() waits
    // for the registrar's answer.
    stop(0);
}

void LinphoneSipEngine::setObserver(SipEngineObserver *observer)
{
    d->observer = observer;
}

bool LinphoneSipEngine::start(const SipAccount &account, quint16 firstSipPort, quint16 lastSipPort,
    quint16 firstRtpPort, int *errorCode, QString *error)
{
    // The outputs are optional; a failure sets whichever were given and returns false. Code 1 is
    // the general failure, kPortUnavailable the port ones.
    auto fail = [&](int code, const QString &message) {
        if (errorCode)
            *errorCode = code;
        if (error)
            *error = message;
        return false;
    };
    // A second start() succeeds at once and leaves errorCode and error untouched.
    if (d->core)
        return true;
    if (!d->folder.isValid())
        return fail(1, QStringLiteral("no folder for the SIP stack"));
    d->settings = account;
    auto factory = linphone::Factory::get();
    // Both folders must exist and end with a slash.
    const std::string folder = text(d->folder.path()) + '/';
    factory->setDataDir(folder);
    factory->setConfigDir(folder);
    auto config = factory->createConfigFromString(kConfig);
    auto core = factory->createCoreWithConfig(config, nullptr);
    if (!core)
        return fail(1, QStringLiteral("the SIP stack did not start"));
    core->enableIpv6(false);
    // Empty ring and ringback files, like the empty local_ring and remote_ring in kConfig, keep
    // the stack silent.
    core->setRing("");
    core->setRingback("");
    core->enableEchoCancellation(false);
    core->setUserAgent("KestrelTV", "1.90");

    quint16 sipPort = 0;
    // port is 32-bit so a range ending at 65535 still ends. The first port passing udpPortFree()
    // is configured and stops the loop; a range with last below first leaves sipPort at 0.
    for (quint32 port = firstSipPort; port <= lastSipPort && sipPort == 0; ++port) {
        if (!udpPortFree(quint16(port)))
            continue;
        auto transports = factory->createTransports();
        transports->setUdpPort(int(port));
        // Zero turns TCP, TLS and DTLS off, leaving UDP the only SIP transport.
        transports->setTcpPort(0);
        transports->setTlsPort(0);
        transports->setDtlsPort(0);
        core->setTransports(transports);
        sipPort = quint16(port);
    }
    if (sipPort == 0)
        return fail(kPortUnavailable, QStringLiteral("no free SIP port"));
    // Its failure message names RTP, which is how the Phone page tells it apart from a SIP port
    // failure.
    const quint16 rtpPort = Private::findRtpPort(firstRtpPort);
    if (rtpPort == 0)
        return fail(kPortUnavailable, QStringLiteral("no free RTP port"));
    core->setAudioPort(rtpPort);
    // Files set with useFiles() before start() are applied here.
    if (d->useFiles) {
        core->setUseFiles(true);
        core->setPlayFile(d->playFile);
        core->setRecordFile(d->recordFile);
    }
    core->addListener(d->listener);
    if (core->start() != 0)
        return fail(1, QStringLiteral("the SIP stack did not start"));
    // Another program may have taken the port between our test and the bind.
    const auto used = core->getTransportsUsed();
    // On a mismatch the core is stopped and not kept: d->core stays empty, so a later start()
    // begins again.
    if (!used || used->getUdpPort() != int(sipPort)) {
        core->stop();
        return fail(kPortUnavailable, QStringLiteral("the SIP port was taken"));
    }
    d->core = core;
    d->sipPort = sipPort;
    d->rtpPort = rtpPort;
    // Read once the core runs; selectDevices() falls back to these.
    d->defaultCapture = core->getCaptureDevice();
    d->defaultPlayback = core->getPlaybackDevice();
    // Both id lists are filled here only and not refreshed later.
    for (const auto &device : core->getExtendedAudioDevices()) {
        if (device->hasCapability(linphone::AudioDevice::Capabilities::CapabilityRecord))
            d->captureIds.push_back(device->getId());
        if (device->hasCapability(linphone::AudioDevice::Capabilities::CapabilityPlay))
            d->playbackIds.push_back(device->getId());
    }
    return true;
}

quint16 LinphoneSipEngine::sipPort() const
{
    return d->sipPort;
}

quint16 LinphoneSipEngine::rtpPort() const
{
    return d->rtpPort;
}

void LinphoneSipEngine::registerAccount(int expiresSeconds)
{
    // Before start() there is no core and nothing happens.
    if (!d->core)
        return;
    auto factory = linphone::Factory::get();
    const auto &account = d->settings;
    const std::string login = text(account.login);
    const std::string host = text(account.server);
    auto params = d->core->createAccountParams();
    auto identity = factory->createAddress("sip:" + host);
    // A server name that does not form an address registers nothing and reports no error.
    if (!identity)
        return;
    identity->setUsername(login);
    identity->setDisplayName(login);
    params->setIdentityAddress(identity);
    // The registrar is the same host as the identity, reached over UDP only.
    params->setServerAddress(factory->createAddress("sip:" + host + ";transport=udp"));
    params->setExpires(expiresSeconds);
    params->enableRegister(true);
    // Username is the login, then the password, no realm and the server as domain, so the stack
    // can answer that host's challenge.
    d->core->addAuthInfo(factory->createAuthInfo(login, "", text(account.password), "", "", host));
    d->account = d->core->createAccount(params);
    d->core->addAccount(d->account);
    // Keeping d->account lets the registration callback pick out this account and lets stop()
    // unregister it.
    d->core->setDefaultAccount(d->account);
}

void LinphoneSipEngine::iterate()
{
    // Every listener callback runs inside this call, on the calling thread.
    if (d->core)
        d->core->iterate();
}

quint64 LinphoneSipEngine::invite(const QString &number)
{
    // 0 is the failure value: tokens start at 1, so no placed call ever gets it.
    if (!d->core)
        return 0;
    auto address = linphone::Factory::get()->createAddress("sip:" + text(d->settings.server));
    if (!address)
        return 0;
    // The number goes in as the user part, escaped by the stack.
    address->setUsername(text(number));
    auto params = d->core->createCallParams(nullptr);
    if (!params)
        return 0;
    // Audio only; the call otherwise uses the core's default parameters.
    params->enableVideo(false);
    // Reserve the token first: the stack reports the first states inside the call below.
    const quint64 token = d->nextToken++;
    auto call = d->core->inviteAddressWithParams(address, params);
    if (!call)
        return 0;
    // From here on, callbacks for this call find its token.
    d->tokens[call.get()] = token;
    d->calls[token] = call;
    return token;
}

void LinphoneSipEngine::terminate(quint64 token)
{
    const auto found = d->calls.find(token);
    // An unknown or already released token is ignored.
    if (found == d->calls.end())
        return;
    // terminate() can release the call from inside (Released erases it from
    // the map): hold it until the call returns.
    const auto call = found->second;
    call->terminate();
}

bool LinphoneSipEngine::sendDtmf(quint64 token, char digit)
{
    const auto found = d->calls.find(token);
    if (found == d->calls.end())
        return false;
    const auto call = found->second;
    // True only when the stack accepts the digit; a token with no call gives false.
    return call->sendDtmf(digit) == 0;
}

namespace {

QStringList deviceNames(
    const std::shared_ptr<linphone::Core> &core, linphone::AudioDevice::Capabilities capability)
{
    QStringList names;
    // Before start() both device lists are empty.
    if (!core)
        return names;
    // Filtered by capability in the stack's order, the same way captureIds and playbackIds were
    // built at start.
    for (const auto &device : core->getExtendedAudioDevices()) {
        if (device->hasCapability(capability))
            names << QString::fromStdString(device->getDeviceName());
    }
    return names;
}

} // namespace

QStringList LinphoneSipEngine::captureDevices() const
{
    return deviceNames(d->core, linphone::AudioDevice::Capabilities::CapabilityRecord);
}

QStringList LinphoneSipEngine::playbackDevices() const
{
    return deviceNames(d->core, linphone::AudioDevice::Capabilities::CapabilityPlay);
}

void LinphoneSipEngine::selectDevices(int capture, int playback)
{
    // While audio comes from files, devices are left alone.
    if (!d->core || d->useFiles)
        return;
    // An index of -1 or past the end selects the device the core had at start; capture 0 picks
    // captureIds[0].
    const bool captureListed = capture >= 0 && size_t(capture) < d->captureIds.size();
    const bool playbackListed = playback >= 0 && size_t(playback) < d->playbackIds.size();
    d->core->setCaptureDevice(captureListed ? d->captureIds[size_t(capture)] : d->defaultCapture);
    d->core->setPlaybackDevice(playbackListed ? d->playbackIds[size_t(playback)] : d->defaultPlayback);
}

void LinphoneSipEngine::setSpeakerVolume(double volume)
{
    // Before start() the volume is dropped, not stored.
    if (d->core)
        d->core->setPlaybackGainDb(gainDb(volume));
}

void LinphoneSipEngine::setMicVolume(double volume)
{
    if (d->core)
        d->core->setMicGainDb(gainDb(volume));
}

void LinphoneSipEngine::setSpeakerMuted(bool muted)
{
    d->speakerMuted = muted;
    // A copy of the map is walked, so an entry erased during the loop cannot break it; the stored
    // flag reaches later streams through applyMutes().
    for (const auto &[token, call] : std::map(d->calls))
        call->setSpeakerMuted(muted);
}

void LinphoneSipEngine::setMicMuted(bool muted)
{
    d->micMuted = muted;
    // Same as the speaker: stored for later streams, applied now to every mapped call.
    for (const auto &[token, call] : std::map(d->calls))
        call->setMicrophoneMuted(muted);
}

void LinphoneSipEngine::useFiles(const QString &playFile, const QString &recordFile)
{
    // From here selectDevices() does nothing, and no method turns the flag off.
    d->useFiles = true;
    d->playFile = text(playFile);
    d->recordFile = text(recordFile);
    // Without a core the files wait for start().
    if (d->core) {
        d->core->setUseFiles(true);
        d->core->setPlayFile(d->playFile);
        d->core->setRecordFile(d->recordFile);
    }
}

void LinphoneSipEngine::stop(int timeoutMs)
{
    // Stopping an engine that never started, or stopping twice, does nothing.
    if (!d->core)
        return;
    // The local copy keeps the core alive while d->core is reset below.
    auto core = d->core;
    core->terminateAllCalls();
    // Only a registration the registrar accepted is withdrawn; any other state skips the wait.
    if (d->account && d->account->getState() == linphone::RegistrationState::Ok) {
        auto params = d->account->getParams()->clone();
        params->enableRegister(false);
        d->account->setParams(params);
        // The registrar's answer arrives through iterate(); give it a short while.
        QDeadlineTimer deadline(timeoutMs);
        // Polls every 10 ms until the registration is cleared or failed or the time runs out; 1000
        // ms allows about 100 rounds.
        while (!deadline.hasExpired() && d->account->getState() != linphone::RegistrationState::Cleared
            && d->account->getState() != linphone::RegistrationState::Failed) {
            core->iterate();
            QThread::msleep(10);
        }
    }
    // Removed before stop, so no later report reaches Private or its maps.
    core->removeListener(d->listener);
    core->stop();
    // Freeing a core whose account was unregistered crashes liblinphone 5.1
    // (heap corruption in its configuration's teardown); a stopped core
    // holds no socket or thread, so it is left to the program's end.
    new std::shared_ptr<linphone::Core>(core);
    // The maps are cleared without Released reports; nextToken keeps counting, so tokens from
    // before are never reused.
    d->calls.clear();
    d->tokens.clear();
    d->account.reset();
    // With d->core empty, start() can run again and the core-bound methods return early.
    d->core.reset();
}

// extern "C" keeps the name unmangled, so the function can be looked up by this name in the
// library; the caller owns the engine it returns.
extern "C" Q_DECL_EXPORT SipEngine *ktvCreateSipEngine()
{
    return new LinphoneSipEngine;
}
