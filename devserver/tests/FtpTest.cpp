// The FTP server the devserver runs (pyftpdlib): logins, uploads into the
// ad and clip folders, and paths that try to leave a login's folder. The
// FTP client is Python's ftplib, driven by a small script per case.
#include "FtpSide.h"
#include "TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

using namespace devtest;

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing file yields an empty string rather than an exception,
// so the comparison fails with a clear diff.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs ftplib `steps` (Python lines using f, io and port) and gives what
// they print. Each step prints its outcome: "ok ..." or the FTP reply code.
std::string runFtp(const std::string &dir, int port, const std::string &steps)
{
    // The script is rewritten in the test folder on each call. The temporary ofstream below is
    // flushed and closed at the end of its statement, before popen runs Python on it.
    const std::string script = dir + "/client.py";
    // step prints the name, then "ok" with a list result or a trailing space, or the first three
    // characters of the ftplib error, which is the FTP reply code; for example "login ok " or
    // "wrong 530".
    std::ofstream(script) << "import ftplib, io, sys\n"
                             "port = "
                          << port
                          << "\n"
                             "def step(name, action):\n"
                             "    try:\n"
                             "        r = action()\n"
                             "        print(name, 'ok', r if isinstance(r, list) else '')\n"
                             "    except ftplib.all_errors as e:\n"
                             "        print(name, str(e)[:3])\n"
                             "f = ftplib.FTP()\n"
                             "f.connect('127.0.0.1', port, timeout=10)\n"
                          << steps;
    // stderr is merged into the output, so a Python traceback shows up in the compared text
    // instead of vanishing.
    const std::string command = devsrv::FtpSide::python() + " " + script + " 2>&1";
    std::string out;
    // If popen fails, the output stays empty. pclose waits for the script to end.
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        // Lines longer than the buffer arrive over several fgets calls and are joined unchanged.
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    return out;
}

class Ftp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the Python FTP library there is no server to test, so the whole case is skipped
        // rather than failed.
        if (devsrv::FtpSide::python().empty())
            GTEST_SKIP() << "pyftpdlib not installed: scripts/install-deps";
        server = std::make_unique<RunningServer>(dir.path(), false, std::string(), true);
        const std::string status = server->server().ftpStatus();
        // A fatal failure here stops SetUp, and the test body does not run.
        ASSERT_TRUE(status.starts_with("ads=")) << status;
        // The folder the FTP logins write into; the tests read files under its ads and clips
        // subfolders directly.
        root = server->server().ftpRoot();
    }
    // Both ports are counted down from the main port: for a main port of 8080 this gives 8021, and
    // eduPort() gives 8022. eduPort() is therefore adsPort() + 1, which the port + 1 connection in
    // UploadsReachTheCommands relies on.
    int adsPort() const { return server->port() - 59; }
    int eduPort() const { return server->port() - 58; }

    TempDir dir;
    std::unique_ptr<RunningServer> server;
    std::string root;
};

} // namespace

TEST_F(Ftp, AdAccountMakesItsFolderAndStoresWholeFiles)
{
    // The ads pass runs first, so on the edu pass mkd is expected to give 550 while cwd and stor
    // still work on the same folder.
    for (int port : { adsPort(), eduPort() }) {
        // After the refused login the script opens a new connection before logging in with the
        // right password.
        const std::string out = runFtp(dir.path(), port,
            "step('wrong', lambda: f.login('kestrelads', '0000'))\n"
            "f = ftplib.FTP(); f.connect('127.0.0.1', port, timeout=10)\n"
            "step('login', lambda: f.login('kestrelads', '4821'))\n"
            "step('mkd', lambda: f.mkd('demo'))\n"
            "step('cwd', lambda: f.cwd('demo'))\n"
            "step('stor', lambda: f.storbinary('STOR Bike.ini', io.BytesIO(b'[General]\\nmessage=m\\n')))\n"
            "step('list', lambda: f.nlst())\n"
            "step('delete', lambda: f.delete('Bike.ini'))\n");
        // delete gives 550 on both ports: the account can store files but not remove them.
        EXPECT_EQ(out,
            "wrong 530\nlogin ok \nmkd " + std::string(port == adsPort() ? "ok " : "550") + "\ncwd ok \n"
                + "stor ok \nlist ok ['Bike.ini']\ndelete 550\n")
            << "port " << port;
        // After each pass the stored file holds exactly the uploaded bytes; the second pass writes
        // the same content again.
        EXPECT_EQ(readAll(root + "/ads/demo/Bike.ini"), "[General]\nmessage=m\n");
    }
}

TEST_F(Ftp, AnonymousStoresOnlyIntoUploads)
{
    // 300000 bytes checks that a large upload arrives whole, not just its first block.
    const std::string out = runFtp(dir.path(), eduPort(),
        "step('login', lambda: f.login('anonymous', 'pupil'))\n"
        "step('root', lambda: f.storbinary('STOR x.asf', io.BytesIO(b'x')))\n"
        "step('cwd', lambda: f.cwd('uploads'))\n"
        "step('stor', lambda: f.storbinary('STOR pupil_Holiday.asf', io.BytesIO(b'y' * 300000)))\n"
        "step('mkd', lambda: f.mkd('sub'))\n"
        "step('delete', lambda: f.delete('pupil_Holiday.asf'))\n");
    // A store at the top folder, a mkd and a delete are all refused; only the store inside uploads
    // succeeds.
    EXPECT_EQ(out, "login ok \nroot 550\ncwd ok \nstor ok \nmkd 550\ndelete 550\n");
    EXPECT_EQ(readAll(root + "/clips/uploads/pupil_Holiday.asf"), std::string(300000, 'y'));
    // The refused store at the top left no file behind.
    EXPECT_FALSE(fs::exists(root + "/clips/x.asf"));
}

TEST_F(Ftp, PathsStayInsideTheLoginsFolder)
{
    // A link inside the tree that points out of it is refused as well.
    fs::create_directories(dir.path() + "/outside");
    // The link sits inside the ads tree but points to a folder outside the FTP root.
    fs::create_symlink(dir.path() + "/outside", root + "/ads/link");
    const std::string out = runFtp(dir.path(), adsPort(),
        "step('login', lambda: f.login('kestrelads', '4821'))\n"
        "step('up', lambda: f.cwd('../..'))\n"
        "step('pwd', lambda: [f.pwd()])\n"
        "step('escape', lambda: f.storbinary('STOR ../../escape.txt', io.BytesIO(b'e')))\n"
        "step('link', lambda: f.cwd('link'))\n"
        "step('through', lambda: f.storbinary('STOR link/x.txt', io.BytesIO(b'e')))\n"
        "step('absolute', lambda: f.cwd('"
            + dir.path() + "'))\n");
    // cwd ../.. succeeds but pwd still shows '/'; pwd is wrapped in a list so that step prints its
    // value.
    EXPECT_EQ(out, "login ok \nup ok \npwd ok ['/']\nescape ok \nlink 550\nthrough 550\nabsolute 550\n");
    // "../../escape.txt" from the top is the top itself: the file stays inside.
    EXPECT_TRUE(fs::exists(root + "/ads/escape.txt"));
    EXPECT_FALSE(fs::exists(root + "/escape.txt"));
    EXPECT_FALSE(fs::exists(dir.path() + "/escape.txt"));
    // Nothing reached the link's target, neither by cwd nor by a path through the link.
    EXPECT_TRUE(fs::is_empty(dir.path() + "/outside"));
}

TEST_F(Ftp, UploadsReachTheCommands)
{
    // The New Ad window's and the upload window's steps, then their register requests.
    const std::string out = runFtp(dir.path(), adsPort(),
        "step('login', lambda: f.login('kestrelads', '4821'))\n"
        "step('mkd', lambda: f.mkd('advertiser'))\n"
        "step('cwd', lambda: f.cwd('advertiser'))\n"
        "step('ini', lambda: f.storbinary('STOR Bike.ini', io.BytesIO("
        "b'[General]\\r\\nmessage=bike\\r\\nlink=a@b.example\\r\\nwebfile=w.jpg\\r\\nmobilefile=m.jpg\\r\\n')"
        "))\n"
        "step('web', lambda: f.storbinary('STOR w.jpg', io.BytesIO(b'w')))\n"
        "step('mobile', lambda: f.storbinary('STOR m.jpg', io.BytesIO(b'm')))\n"
        "g = ftplib.FTP(); g.connect('127.0.0.1', port + 1, timeout=10)\n"
        "step('anonymous', lambda: g.login('anonymous', 'pupil'))\n"
        "step('uploads', lambda: g.cwd('uploads'))\n"
        "step('clip', lambda: g.storbinary('STOR pupil_Holiday.asf', io.BytesIO("
        "b'\\x30\\x26\\xB2\\x75\\x8E\\x66\\xCF\\x11\\xA6\\xD9\\x00\\xAA\\x00\\x62\\xCE\\x6C' + "
        "bytes(64))))\n");
    // Every upload step must succeed before the commands below are asked to register the files.
    EXPECT_EQ(out,
        "login ok \nmkd ok \ncwd ok \nini ok \nweb ok \nmobile ok \nanonymous ok \nuploads ok \nclip ok \n");
    // The nmya request names the advertiser folder and Bike, which match the folder and the .ini
    // file uploaded above.
    EXPECT_EQ(server->ask("nmyaadvertiser|advertiser|Bike"),
        "Your ad was published. It will be shown for 15 days...");
    // The uploaded name pupil_Holiday.asf is made of the request's pupil and Holiday fields.
    EXPECT_EQ(server->ask("advopupil|pupil|Holiday|Science"), "ok");
}
