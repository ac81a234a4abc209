// The demo's SIP side: kamailio and the baresip callee start on loopback,
// the demo account registers, a wrong password is refused, and stop()
// leaves no process, port or folder behind. A tiny REGISTER client with
// digest authentication (RFC 3261, RFC 2617 without qop) plays the phone.
#include "SipSide.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lowercase hex of the MD5 digest, two characters per byte with the high nibble first, as digest
// authentication compares it: a 16-byte digest gives 32 characters.
std::string md5Hex(const std::string &text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char *hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// The value of `name`="..." in a header line.
std::string quoted(const std::string &header, const std::string &name)
{
    // The value runs from after name=" to the next quote; when the name is absent, an empty string
    // is returned.
    const std::size_t at = header.find(name + "=\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 2;
    return header.substr(start, header.find('"', start) - start);
}

// Reads the three digits after "SIP/2.0 ". Any other reply, including the empty string exchange
// returns on a timeout, gives 0.
int statusOf(const std::string &response)
{
    // "SIP/2.0 200 OK"
    return response.size() > 11 && response.starts_with("SIP/2.0 ") ? std::stoi(response.substr(8, 3)) : 0;
}

// A UDP socket bound to loopback on a port the system picks. That port goes into Via and Contact,
// so answers come back to this socket. Every REGISTER from one client shares a Call-ID and From
// tag, and its CSeq rises.
class RegisterClient {
public:
    explicit RegisterClient(int serverPort) : m_serverPort(serverPort)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &size);
        m_localPort = ntohs(a.sin_port);
    }
    ~RegisterClient() { ::close(m_fd); }

    // The final status of a REGISTER answered with a digest challenge.
    int registerAs(const std::string &login, const std::string &password)
    {
        // The first REGISTER carries no credentials. Any answer other than 401, including 0 for no
        // answer, is returned as it is.
        const std::string challenge = send(login, {});
        if (statusOf(challenge) != 401)
            return statusOf(challenge);
        const std::size_t at = challenge.find("WWW-Authenticate:");
        const std::string header = challenge.substr(at, challenge.find("\r\n", at) - at);
        const std::string realm = quoted(header, "realm");
        const std::string nonce = quoted(header, "nonce");
        const std::string uri = "sip:127.0.0.1:" + std::to_string(m_serverPort);
        const std::string response = md5Hex(
            md5Hex(login + ":" + realm + ":" + password) + ":" + nonce + ":" + md5Hex("REGISTER:" + uri));
        return statusOf(send(login,
            "Authorization: Digest username=\"" + login + "\", realm=\"" + realm + "\", nonce=\"" + nonce
                + "\", uri=\"" + uri + "\", response=\"" + response + "\", algorithm=MD5\r\n"));
    }

    // The final status of an INVITE of `number` offering G.711 audio.
    int invite(const std::string &number)
    {
        // The From tag and Call-ID are built from the number, so invitations of different numbers
        // start separate calls.
        const std::string server = "127.0.0.1:" + std::to_string(m_serverPort);
        const std::string local = "127.0.0.1:" + std::to_string(m_localPort);
        // A minimal SDP offer of PCMU audio (payload type 0) on the local port plus 2.
        const std::string sdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                                "m=audio "
            + std::to_string(m_localPort + 2)
            + " RTP/AVP 0\r\n"
              "a=rtpmap:0 PCMU/8000\r\n";
        return statusOf(exchange("INVITE sip:" + number + "@" + server
            + " SIP/2.0\r\n"
              "Via: SIP/2.0/UDP "
            + local + ";rport;branch=z9hG4bK" + std::to_string(m_random())
            + "\r\n"
              "Max-Forwards: 70\r\n"
              "From: <sip:"
            + std::string(devsrv::SipSide::kLogin) + "@" + server + ">;tag=i" + number
            + "\r\n"
              "To: <sip:"
            + number + "@" + server
            + ">\r\n"
              "Call-ID: invite-"
            + number + "-" + std::to_string(m_localPort)
            + "@127.0.0.1\r\n"
              "CSeq: 1 INVITE\r\n"
              "Contact: <sip:"
            + std::string(devsrv::SipSide::kLogin) + "@" + local
            + ">\r\n"
              "Content-Type: application/sdp\r\n"
              "Content-Length: "
            + std::to_string(sdp.size()) + "\r\n\r\n" + sdp));
    }

private:
    std::string send(const std::string &login, const std::string &extraHeaders)
    {
        // Raised before each request, so the second REGISTER of a challenge is numbered higher
        // within the same Call-ID.
        ++m_cseq;
        const std::string server = "127.0.0.1:" + std::to_string(m_serverPort);
        const std::string local = "127.0.0.1:" + std::to_string(m_localPort);
        // The branch is random for each request, so the server treats the credentialled REGISTER
        // as a new transaction.
        const std::string request = "REGISTER sip:" + server
            + " SIP/2.0\r\n"
              "Via: SIP/2.0/UDP "
            + local + ";rport;branch=z9hG4bK" + std::to_string(m_random())
            + "\r\n"
              "Max-Forwards: 70\r\n"
              "From: <sip:"
            + login + "@" + server + ">;tag=t" + std::to_string(m_fd)
            + "\r\n"
              "To: <sip:"
            + login + "@" + server
            + ">\r\n"
              "Call-ID: register-"
            + std::to_string(m_localPort)
            + "@127.0.0.1\r\n"
              "CSeq: "
            + std::to_string(m_cseq)
            + " REGISTER\r\n"
              "Contact: <sip:"
            + login + "@" + local
            + ">\r\n"
              "Expires: 60\r\n"
            + extraHeaders + "Content-Length: 0\r\n\r\n";
        return exchange(request);
    }

    // Sends one datagram, then waits up to 3 s for each answer and skips provisional (1xx) ones,
    // reading at most 10 answers. A timeout or a failed receive gives an empty string, which
    // statusOf reads as 0.
    std::string exchange(const std::string &request)
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(m_serverPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        // Skip provisional answers; a final one comes within a few seconds.
        for (int i = 0; i < 10; ++i) {
            pollfd p { m_fd, POLLIN, 0 };
            if (::poll(&p, 1, 3000) != 1)
                return {};
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return {};
            std::string answer(buffer, static_cast<std::size_t>(n));
            if (statusOf(answer) >= 200)
                return answer;
        }
        return {};
    }

    int m_serverPort;
    int m_fd = -1;
    int m_localPort = 0;
    int m_cseq = 0;
    std::mt19937 m_random { std::random_device {}() };
};

// A port counts as free when a fresh socket can bind to it on loopback.
bool udpPortFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Signal 0 only checks whether the process exists; ESRCH means it does not.
bool processGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

TEST(SipSide, RegistersTheDemoAccountAndLeavesNothingBehind)
{
    // Skipped when the programs the SIP side needs are not installed.
    const std::string missing = devsrv::SipSide::missingPrograms();
    if (!missing.empty())
        GTEST_SKIP() << "SIP side not installed (" << missing << "): scripts/install-deps";

    devsrv::SipSide sip;
    std::string error;
    // The port is picked at random from 20000 to 27999.
    ASSERT_TRUE(sip.start(20000 + static_cast<int>(std::random_device {}() % 8000), error)) << error;
    ASSERT_TRUE(sip.running());
    const pid_t kamailio = sip.kamailioPid();
    const pid_t baresip = sip.baresipPid();
    // The folder is joined to file names without a separator, so it ends with one.
    const std::string folder = sip.folder();
    const int port = sip.port();
    const int calleePort = sip.calleePort();
    EXPECT_EQ(sip.server(), "127.0.0.1:" + std::to_string(port));
    EXPECT_TRUE(std::filesystem::exists(folder + "kamailio.cfg"));
    EXPECT_TRUE(std::filesystem::exists(folder + "tone.wav"));

    RegisterClient phone(port);
    // The right password registers with 200. A wrong password and an unknown user are both
    // challenged again and refused with 401.
    EXPECT_EQ(phone.registerAs(devsrv::SipSide::kLogin, devsrv::SipSide::kPassword), 200);
    EXPECT_EQ(phone.registerAs(devsrv::SipSide::kLogin, "wrong-password"), 401);
    EXPECT_EQ(phone.registerAs("99999", devsrv::SipSide::kPassword), 401);
    // The demo numbers (README): the callee answers; the others answer their code.
    EXPECT_EQ(phone.invite("00999486"), 486);
    EXPECT_EQ(phone.invite("00999503"), 503);
    EXPECT_EQ(phone.invite("00999603"), 603);
    EXPECT_EQ(phone.invite("00999302"), 302);
    EXPECT_EQ(phone.invite("00999404"), 404);
    EXPECT_EQ(phone.invite("00999100"), 200);

    // After stop(), both processes are gone, the folder is removed, and the server and callee
    // ports can be bound again.
    sip.stop();
    EXPECT_FALSE(sip.running());
    EXPECT_TRUE(processGone(kamailio));
    EXPECT_TRUE(processGone(baresip));
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    EXPECT_TRUE(udpPortFree(port));
    EXPECT_TRUE(udpPortFree(calleePort));
}
