#include "updater/UpdaterSwap.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string local(const QString &path)
{
    return path.toStdString();
}
} // namespace

TEST(UpdaterSwap, ReadsTheInstructions)
{
    UpdaterSwap::Instructions in;
    ASSERT_TRUE(UpdaterSwap::readInstructions(
        "[General]\r\nnewfile=/d/Kestrel TV/kestreltv_new\r\noldfile=/opt/k/kestreltv\r\ntimer=3000\r\n", in));
    EXPECT_EQ(in.newFile, "/d/Kestrel TV/kestreltv_new");
    EXPECT_EQ(in.oldFile, "/opt/k/kestreltv");
    EXPECT_EQ(in.timerMs, 3000);

    const char *unusable[] = {
        "",
        "[General]\nnewfile=/a\n",
        "[Other]\nnewfile=/a\noldfile=/b\n",
        "[General]\nnewfile=\noldfile=/b\ntimer=3000\n",
    };
    for (const char *text : unusable)
        EXPECT_FALSE(UpdaterSwap::readInstructions(text, in)) << text;
}

TEST(UpdaterSwap, PutsTheNewClientInPlace)
{
    TempDir dir;
    dir.write(QStringLiteral("bin/kestreltv"), "old client");
    ::chmod(local(dir.file(QStringLiteral("bin/kestreltv"))).c_str(), 0750);
    dir.write(QStringLiteral("data/kestreltv_new"), "new client");
    std::string error;
    ASSERT_TRUE(UpdaterSwap::swap(local(dir.file(QStringLiteral("data/kestreltv_new"))),
                                  local(dir.file(QStringLiteral("bin/kestreltv"))), error))
        << error;
    EXPECT_EQ(dir.read(QStringLiteral("bin/kestreltv")), QByteArray("new client"));
    struct stat info {};
    ::stat(local(dir.file(QStringLiteral("bin/kestreltv"))).c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0750u) << "the old client's permissions";
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("data/kestreltv_new"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("bin/kestreltv.updating"))));
}

TEST(UpdaterSwap, FailuresLeaveTheOldClient)
{
    struct Case
    {
        const char *what;
        const char *newBytes; // nullptr: no new file
        bool readOnlyFolder;
    } cases[] = {
        {"the new client is missing", nullptr, false},
        {"the new client is empty", "", false},
        {"the program folder cannot be written", "new client", true},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write(QStringLiteral("bin/kestreltv"), "old client");
        if (c.newBytes)
            dir.write(QStringLiteral("data/kestreltv_new"), c.newBytes);
        if (c.readOnlyFolder)
            ::chmod(local(dir.file(QStringLiteral("bin"))).c_str(), 0555);
        std::string error;
        const bool root = ::geteuid() == 0; // root writes into read-only folders anyway
        const bool swapped = UpdaterSwap::swap(local(dir.file(QStringLiteral("data/kestreltv_new"))),
                                               local(dir.file(QStringLiteral("bin/kestreltv"))), error);
        ::chmod(local(dir.file(QStringLiteral("bin"))).c_str(), 0755);
        if (c.readOnlyFolder && root)
            continue;
        EXPECT_FALSE(swapped) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(dir.read(QStringLiteral("bin/kestreltv")), QByteArray("old client")) << c.what;
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("bin/kestreltv.updating")))) << c.what;
    }
}

TEST(UpdaterSwap, KilledHalfWayLeavesAWholeClient)
{
    TempDir dir;
    const QByteArray oldBytes(3 * 1024 * 1024, 'o');
    QByteArray newBytes(3 * 1024 * 1024, 'n');
    newBytes[0] = 'N';
    const std::string oldFile = local(dir.file(QStringLiteral("bin/kestreltv")));
    const std::string newFile = local(dir.file(QStringLiteral("data/kestreltv_new")));
    // Kill the swap after several blocks of the copy, and once let it end.
    // The child reports every block on a pipe, so where it is killed does not
    // depend on how fast this machine is.
    for (int killAfterBlocks : {1, 10, 30, 47, -1}) {
        dir.write(QStringLiteral("bin/kestreltv"), oldBytes);
        dir.write(QStringLiteral("data/kestreltv_new"), newBytes);
        int blocks[2];
        ASSERT_EQ(::pipe(blocks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(blocks[0]);
            std::string error;
            // A short pause per block keeps the child inside the copy while the test kills it.
            UpdaterSwap::swap(newFile, oldFile, error, [fd = blocks[1]] {
                const char block = 0;
                (void)!::write(fd, &block, 1);
                ::usleep(1000);
            });
            ::_exit(0);
        }
        ::close(blocks[1]);
        if (killAfterBlocks > 0) {
            char block;
            for (int seen = 0; seen < killAfterBlocks && ::read(blocks[0], &block, 1) == 1;)
                ++seen;
            ::kill(child, SIGKILL);
        }
        ::waitpid(child, nullptr, 0);
        ::close(blocks[0]);
        const QByteArray now = dir.read(QStringLiteral("bin/kestreltv"));
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "killed after " << killAfterBlocks << " blocks";
        if (killAfterBlocks < 0) {
            EXPECT_EQ(now, newBytes);
        }
        // A later run finishes the job over whatever was left.
        if (now == oldBytes) {
            std::string error;
            ASSERT_TRUE(UpdaterSwap::swap(newFile, oldFile, error)) << error;
            EXPECT_EQ(dir.read(QStringLiteral("bin/kestreltv")), newBytes);
        }
    }
}

TEST(UpdaterSwap, SeesWhetherAProgramRuns)
{
    TempDir dir;
    const QString copy = dir.file(QStringLiteral("sleeper"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    const std::string program = local(QFileInfo(copy).canonicalFilePath());
    EXPECT_FALSE(UpdaterSwap::isRunning(program));
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), "sleeper", "30", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 100 && !UpdaterSwap::isRunning(program); ++i)
        ::usleep(10000);
    EXPECT_TRUE(UpdaterSwap::isRunning(program));
    EXPECT_FALSE(UpdaterSwap::waitForEnd(program, 0, 200)) << "still running at the limit";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(UpdaterSwap::waitForEnd(program, 0, 2000));
}
