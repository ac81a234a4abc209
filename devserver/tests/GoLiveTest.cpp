// Go Live on the demo network: the commands, an encoder's push to a
// publishing point, the viewers of the pushed stream and the recordings.
#include "TestSupport.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using namespace devtest;

namespace {

const std::string kNoLive = "no running live transmissions...";
const std::string kNotIncluded
    = "Go Live is not included in your subscription... Please use Go Live! Free for a five minute demo...";

std::string run(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

std::string probe(const std::string &address)
{
    return run("timeout 40 ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 '"
        + address + "' 2>/dev/null");
}

// A WMV2/WMA2 clip of `seconds` at the Go Live profile 0 size, made once per test folder.
std::string makeClip(const std::string &dir, int seconds)
{
    const std::string file = dir + "/push-" + std::to_string(seconds) + ".asf";
    if (!std::filesystem::exists(file))
        run("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
            "sine=frequency=440:sample_rate=22050 -t "
            + std::to_string(seconds) + " -c:v wmv2 -b:v 353k -g 50 -c:a wmav2 -b:a 32k -ar 22050 -ac 2 '"
            + file + "'");
    return file;
}

// The test pusher (golive_push.py) running in the background.
class Pusher {
public:
    Pusher(int port, const std::string &point, const std::string &password, const std::string &file,
        const std::string &extra = {})
    {
        const std::string command = std::string("python3 ") + GOLIVE_PUSHER + " --port "
            + std::to_string(port) + " --point " + point + " --sign-in " + password + " " + extra + " '"
            + file + "' 2>&1";
        m_pipe = popen(command.c_str(), "r");
    }
    ~Pusher() { finish(); }
    // Waits for the pusher; its output, and its exit code in `code`.
    std::string finish(int *code = nullptr)
    {
        if (m_pipe) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, m_pipe))
                m_output += buffer;
            const int status = pclose(m_pipe);
            m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_pipe = nullptr;
        }
        if (code)
            *code = m_code;
        return m_output;
    }

private:
    FILE *m_pipe = nullptr;
    std::string m_output;
    int m_code = -1;
};

std::string mediaDir()
{
    return DEVSERVER_TEST_MEDIA_DIR;
}

// Waits until the admin view shows `owner`'s point "idle", or "pushing"
// with data packets in (the stream can then be watched).
bool waitForPoint(int port, const std::string &owner, const std::string &state, int seconds = 20)
{
    for (int i = 0; i < seconds * 10; ++i) {
        const std::string body = get(port, "/__admin/golive").body;
        const std::size_t at = body.find(owner + "\t" + state + "\t");
        if (at != std::string::npos) {
            // owner, state, public/private, full/demo, bytes, packets, ...
            std::size_t field = at;
            for (int tab = 0; tab < 5 && field != std::string::npos; ++tab)
                field = body.find('\t', field + 1);
            if (state != "pushing" || (field != std::string::npos && std::atol(body.c_str() + field + 1) > 0))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::string pushRequest(
    int port, const std::string &point, const std::string &type, const std::string &cookie)
{
    return exchange(port,
        "POST /" + point + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type + "\r\nCookie: " + cookie
            + "\r\nContent-Length: 0\r\n\r\n",
        5000, [](const std::string &got) { return got.find("\r\n\r\n") != std::string::npos; });
}

} // namespace

TEST(GoLive, CommandAnswers)
{
    TempDir dir;
    RunningServer server(dir.path());
    ASSERT_EQ(server.ask("list@golive^golive^512^190").front(), 'K');
    ASSERT_EQ(server.ask("list@golivefree^golivefree^512^190").front(), 'K');
    // Answers in order: each row may rely on the rows before it.
    const std::pair<std::string, std::string> table[] = {
        { "push", "http://127.0.0.1" }, { "psls", kNoLive }, { "golvgolive", "ok" },
        { "golvgolivefree", kNotIncluded }, { "golvtutor", "denied..." }, // an account that is not signed in
        { "golvnobody", "denied..." }, { "phstgolive", "golive_1_1" }, { "phstgolive", "prev" },
        { "phstnobody", "denied..." }, { "psalgolive|0", "0/0" }, { "psalgolive|2", "denied..." },
        { "psalgolive", "denied..." }, { "psaltutor|0", "denied..." }, { "plisgolive", "" },
        { "plistutor", "denied..." }, { "pscotutor|golive", "denied..." },
        { "pscogolivefree|golive", kNoLive }, // signed in, but nothing is pushed
        { "psls", kNoLive }, { "phcltutor", "denied..." }, { "phclgolive", "ok" },
        { "phstgolive", "golive_2_1" }, // a new broadcast, a new recording
    };
    for (const auto &[command, answer] : table)
        EXPECT_EQ(server.ask(command), answer) << command;
}

TEST(GoLive, PushIsServedToViewersListedCountedAndRecorded)
{
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    const int port = server.port();
    ASSERT_EQ(server.ask("list@golive^golive^512^190").front(), 'K');
    ASSERT_EQ(server.ask("list@demo^demo^512^190").front(), 'K');
    ASSERT_EQ(server.ask("golvgolive"), "ok");
    const std::string name = server.ask("phstgolive");
    ASSERT_EQ(name, "golive_1_1");

    Pusher pusher(port, "golive", "golive", makeClip(dir.path(), 24));
    ASSERT_TRUE(waitForPoint(port, "golive", "pushing"));
    EXPECT_EQ(server.ask("psls"), "golive");
    EXPECT_EQ(server.ask("pscodemo|golive"), "ok");
    EXPECT_EQ(server.ask("plisgolive"), "demo");

    // The address the client plays (publishing server + "/" + broadcaster),
    // and the stream server's own MMSH address of the point.
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(probe(base + "/golive"), "wmv2,320,240\nwmav2\n");
    EXPECT_EQ(probe("mmsh://127.0.0.1:" + std::to_string(server.streamPort()) + "/golive/golive"),
        "wmv2,320,240\nwmav2\n");
    const std::string status = get(port, "/__admin/golive").body;
    EXPECT_NE(status.find("golive\tpushing\tpublic\tfull\t"), std::string::npos) << status;
    // Views/All: nobody watches now, one viewer registered.
    std::string views;
    for (int i = 0; i < 30 && views != "0/1"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        views = server.ask("psalgolive|1");
    }
    EXPECT_EQ(views, "0/1");
    EXPECT_EQ(server.ask("psls"), kNoLive) << "a private broadcast is not listed";

    int code = -1;
    const std::string output = pusher.finish(&code);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("setup: HTTP/1.1 204 No Content server=Cougar/"), std::string::npos) << output;

    // The recording at the recording link (port 7999 mapped), whole and playable.
    const std::string link = "http://127.0.0.1:" + std::to_string(port + 7919) + "/" + name + ".asf";
    EXPECT_EQ(probe(link), "wmv2,320,240\nwmav2\n");
    const std::string duration
        = run("timeout 30 ffprobe -v error -show_entries format=duration -of csv=p=0 '" + link + "'");
    EXPECT_NEAR(std::atof(duration.c_str()), 24.0, 1.5) << duration;
    EXPECT_EQ(get(port + 7919, "/../devserver.db").status, 404);
    EXPECT_NE(get(port, "/__admin/golive-recordings").body.find(name + "\tgolive\t1\t"), std::string::npos);

    // The web player page names the broadcaster, escaped.
    const Reply page = get(port, "/velmar.html?golive%3Cb%3E");
    EXPECT_NE(page.body.find("golive&lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page.body.find("golive<b>"), std::string::npos);
}

TEST(GoLive, RefusedPushes)
{
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    const int port = server.port();
    ASSERT_EQ(server.ask("list@golive^golive^512^190").front(), 'K');
    const std::string setup = "application/x-wms-pushsetup";
    struct Case {
        std::string point, type, cookie, status;
    } cases[] = {
        { "nobody", setup, "push-id=0", "HTTP/1.1 404" }, // no such publishing point
        { "tutor", setup, "push-id=0", "HTTP/1.1 403" }, // its account is not signed in here
        { "golive", "application/x-wms-pushstart", "push-id=0", "HTTP/1.1 400" }, // no setup before
        { "golive", "text/plain", "push-id=0", "HTTP/1.1 405" },
    };
    for (const Case &c : cases) {
        const std::string reply = pushRequest(port, c.point, c.type, c.cookie);
        EXPECT_EQ(reply.substr(0, 12), c.status) << c.point << " " << c.type << "\n" << reply;
    }

    // A second encoder on a point that is receiving a push.
    Pusher first(port, "golive", "golive", makeClip(dir.path(), 12));
    ASSERT_TRUE(waitForPoint(port, "golive", "pushing"));
    const std::string second = pushRequest(port, "golive", setup, "push-id=0");
    EXPECT_EQ(second.substr(0, 12), "HTTP/1.1 409") << second;
    EXPECT_NE(second.find("Server: Cougar/"), std::string::npos) << second;
}

TEST(GoLive, DroppedPushEndsViewersAndANewPushWorks)
{
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    const int port = server.port();
    const std::string clip = makeClip(dir.path(), 24);
    {
        Pusher dropping(port, "golive", "golive", clip, "--drop-after 150");
        ASSERT_TRUE(waitForPoint(port, "golive", "pushing"));
        // A viewer joined before the drop gets the end of the stream ($E).
        const std::string viewer = exchange(server.streamPort(),
            "GET /golive/golive HTTP/1.0\r\nUser-Agent: NSPlayer/4.1.0.3856\r\nPragma: xPlayStrm=1\r\n\r\n",
            30000);
        ASSERT_GE(viewer.size(), 8u);
        EXPECT_EQ(viewer.substr(viewer.size() - 8), std::string("$E\x04\0\0\0\0\0", 8)) << viewer.size();
        int code = -1;
        EXPECT_NE(dropping.finish(&code).find("dropped after 150"), std::string::npos);
    }
    ASSERT_TRUE(waitForPoint(port, "golive", "idle"));
    EXPECT_EQ(exchange(server.streamPort(), "GET /golive/golive HTTP/1.0\r\n\r\n", 5000).substr(0, 12),
        "HTTP/1.0 404");

    Pusher again(port, "golive", "golive", clip, "--speed 4");
    int code = -1;
    const std::string output = again.finish(&code);
    EXPECT_EQ(code, 0) << output;
    // Both pushes are kept, each as a recording of its own.
    const std::string recordings = get(port, "/__admin/golive-recordings").body;
    EXPECT_NE(recordings.find("golive_1_1\tgolive\t1\t150\t"), std::string::npos) << recordings;
    EXPECT_NE(recordings.find("golive_1_2\tgolive\t1\t"), std::string::npos) << recordings;
    EXPECT_EQ(probe("http://127.0.0.1:" + std::to_string(port + 7919) + "/golive_1_1.asf"),
        "wmv2,320,240\nwmav2\n");
}

TEST(GoLive, FreeDemoEndsAfterItsTime)
{
    TempDir dir;
    RunningServer server(dir.path(), true, mediaDir());
    const int port = server.port();
    ASSERT_EQ(get(port, "/__admin/golive-demo?seconds=2").body, "2");
    const std::string clip = makeClip(dir.path(), 12);
    int code = -1;
    Pusher demo(port, "golivefree", "golivefree", clip);
    const std::string output = demo.finish(&code);
    EXPECT_EQ(code, 3) << output; // cut before the clip's end
    EXPECT_NE(get(port, "/__admin/golive").body.find("golivefree\tidle\tpublic\tdemo\t"), std::string::npos);
    EXPECT_EQ(server.ask("psls"), kNoLive);
    // Until the broadcast is ended, the point takes no other free push.
    EXPECT_EQ(pushRequest(port, "golivefree", "application/x-wms-pushsetup", "push-id=0").substr(0, 12),
        "HTTP/1.1 403");
    EXPECT_EQ(server.ask("phclgolivefree"), "ok");
    EXPECT_EQ(pushRequest(port, "golivefree", "application/x-wms-pushsetup", "push-id=0").substr(0, 12),
        "HTTP/1.1 204");
}
