/*
 * Tests the updater's swap step. It covers parsing the instruction text and the release key from
 * settings text, replacing the installed client with a new file whose SHA-256 must match, keeping
 * the old file's permissions, and leaving no kestreltv.updating file behind. It also checks
 * whether a program is running. Failure cases check that the old client stays byte for byte. A
 * forked child killed at several points of the copy checks that the installed file is either the
 * whole old client or the whole new one. The signature cases feed checkRelease's hash into swap,
 * so a file changed before or during the copy is refused.
 */
#include "updater/UpdaterSwap.h"

#include "support/TempDir.h"
#include "support/TestReleaseKey.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Converts a Qt path to the std::string that the swap functions take.
std::string local(const QString &path)
{
    return path.toStdString();
}

// The expected hash in the string form swap takes, computed by the test key helper.
std::string hashOf(const QByteArray &bytes)
{
    return TestReleaseKey::sha256(bytes).toStdString();
}
} // namespace

TEST(UpdaterSwap, ReadsTheInstructions)
{
    UpdaterSwap::Instructions in;
    // CRLF line endings and a path containing a space are read as they stand, and timer is given
    // in milliseconds.
    ASSERT_TRUE(UpdaterSwap::readInstructions(
        "[General]\r\nnewfile=/d/Kestrel TV/kestreltv_new\r\noldfile=/opt/k/kestreltv\r\ntimer=3000\r\n", in));
    EXPECT_EQ(in.newFile, "/d/Kestrel TV/kestreltv_new");
    EXPECT_EQ(in.oldFile, "/opt/k/kestreltv");
    EXPECT_EQ(in.timerMs, 3000);

    // Each text lacks one thing: any text at all, an oldfile entry, the [General] section, or a
    // non-empty newfile.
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
        local(dir.file(QStringLiteral("bin/kestreltv"))), hashOf("new client"), error))
        << error;
    EXPECT_EQ(dir.read(QStringLiteral("bin/kestreltv")), QByteArray("new client"));
    struct stat info {};
    ::stat(local(dir.file(QStringLiteral("bin/kestreltv"))).c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0750u) << "the old client's permissions";
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("data/kestreltv_new"))));
    // Neither the source file nor a kestreltv.updating file beside the target may remain after a
    // swap succeeds.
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
        // Root can write into a 0555 folder, so for root that case runs but its checks are
        // skipped; the folder is set back to 0755 first so the temporary directory can be removed.
        const bool root = ::geteuid() == 0; // root writes into read-only folders anyway
        // With no new file the expected hash is that of empty bytes, so the missing and empty
        // cases differ only in whether the file exists.
        const bool swapped = UpdaterSwap::swap(local(dir.file(QStringLiteral("data/kestreltv_new"))),
            local(dir.file(QStringLiteral("bin/kestreltv"))), hashOf(c.newBytes ? c.newBytes : ""), error);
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
    // Each file is 3 MiB, so the copy has enough blocks for kill points 1 to 47 to fall inside it.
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
        // The child writes one byte to blocks[1] for each copied block, and the parent counts
        // those bytes on blocks[0].
        int blocks[2];
        ASSERT_EQ(::pipe(blocks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(blocks[0]);
            std::string error;
            // A short pause per block keeps the child inside the copy while the test kills it.
            UpdaterSwap::swap(newFile, oldFile, hashOf(newBytes), error, [fd = blocks[1]] {
                const char block = 0;
                (void)!::write(fd, &block, 1);
                ::usleep(1000);
            });
            ::_exit(0);
        }
        ::close(blocks[1]);
        // -1 means no kill: the parent only waits for the child to finish the swap.
        if (killAfterBlocks > 0) {
            char block;
            // The loop also stops when read fails, for example when the child has closed the pipe
            // after finishing in fewer blocks.
            for (int seen = 0; seen < killAfterBlocks && ::read(blocks[0], &block, 1) == 1;)
                ++seen;
            ::kill(child, SIGKILL);
        }
        ::waitpid(child, nullptr, 0);
        ::close(blocks[0]);
        const QByteArray now = dir.read(QStringLiteral("bin/kestreltv"));
        // Checked at each kill point: a half-copied file here would match neither whole client.
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "killed after " << killAfterBlocks << " blocks";
        if (killAfterBlocks < 0) {
            EXPECT_EQ(now, newBytes);
        }
        // A later run finishes the job over whatever was left.
        if (now == oldBytes) {
            std::string error;
            // Rerunning from the old bytes must still succeed, so the killed swap left the new
            // file intact in the data folder.
            ASSERT_TRUE(UpdaterSwap::swap(newFile, oldFile, hashOf(newBytes), error)) << error;
            EXPECT_EQ(dir.read(QStringLiteral("bin/kestreltv")), newBytes);
        }
    }
}

TEST(UpdaterSwap, ReadsTheReleaseKeyFromTheSettings)
{
    // Section and key names match without regard to case, spaces and double quotes around the
    // value are dropped, a key outside [General] is ignored, the first match wins over a later
    // one, and only the first '=' splits the line ("abc=" keeps its own); no key or no text gives
    // an empty string.
    const struct {
        const char *ini;
        const char *key;
    } rows[] = {
        { "[General]\r\nlanguage=English\r\nupdatekey=abc=\r\n[Login]\r\nuser=u\r\n", "abc=" },
        { "[Login]\nupdatekey=not this\n[general]\n  UpdateKey = \"quoted\"  \nupdatekey=second\n",
            "quoted" },
        { "[General]\r\nlanguage=English\r\n", "" },
        { "", "" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(UpdaterSwap::updateKey(row.ini), row.key) << row.ini;
}

// Between the client's check and the swap the files in the data folder may
// change: the updater checks the signature file again and swaps in only the
// bytes that were signed, as a version newer than its own.
TEST(UpdaterSwap, SwapsInOnlyTheSignedNewerClient)
{
    // stranger is a second key pair; its signatures must fail against key's public key.
    const TestReleaseKey key;
    const TestReleaseKey stranger;
    // 200 KiB, so the copy spans several blocks and the overwrite case has a callback to act in.
    QByteArray signedBytes(200 * 1024, 'n'); // several blocks of the copy
    signedBytes[0] = 'N';
    enum class Change { None, ReplacedBeforeTheSwap, OverwrittenDuringTheCopy };
    const struct {
        const char *what;
        QByteArray signatureFile;
        Change change;
        bool swapped;
    } cases[] = {
        { "signed newer client", key.release("1.91", signedBytes), Change::None, true },
        { "another version under the signature", key.release("1.91", signedBytes, "1.92"), Change::None,
            false },
        { "older", key.release("1.89", signedBytes), Change::None, false },
        { "same version", key.release("1.90", signedBytes), Change::None, false },
        { "another key", stranger.release("1.91", signedBytes), Change::None, false },
        { "no signature file", {}, Change::None, false },
        { "file replaced after the check", key.release("1.91", signedBytes), Change::ReplacedBeforeTheSwap,
            false },
        { "file overwritten during the copy", key.release("1.91", signedBytes),
            Change::OverwrittenDuringTheCopy, false },
    };
    // The client runs 1.90, so only 1.91 signed by key over exactly these bytes passes; each other
    // case changes one thing.
    for (const auto &c : cases) {
        TempDir dir;
        dir.write(QStringLiteral("bin/kestreltv"), "old client");
        dir.write(QStringLiteral("data/kestreltv_new"), signedBytes);
        const std::string newFile = local(dir.file(QStringLiteral("data/kestreltv_new")));
        const std::string oldFile = local(dir.file(QStringLiteral("bin/kestreltv")));
        const QByteArray other = QByteArray(signedBytes.size(), 'o');

        std::string error;
        SignedRelease release;
        // Verifies the signature file with the base64 public key and the running version, filling
        // release.sha256 for the swap.
        bool swapped = UpdaterSwap::checkRelease(
            c.signatureFile.toStdString(), key.publicKey().toBase64().toStdString(), "1.90", release, error);
        if (c.change == Change::ReplacedBeforeTheSwap)
            dir.write(QStringLiteral("data/kestreltv_new"), other);
        bool overwritten = false;
        // swap runs only after a passing check, and the installed bytes must hash to
        // release.sha256, so a file replaced after the check or changed mid-copy fails.
        swapped = swapped && UpdaterSwap::swap(newFile, oldFile, release.sha256, error, [&] {
            // Overwrites the last ten bytes on the first callback only, so the copy begins on
            // signed bytes and ends on changed ones.
            if (c.change == Change::OverwrittenDuringTheCopy && !overwritten) {
                QFile file(dir.file(QStringLiteral("data/kestreltv_new")));
                overwritten = file.open(QIODevice::ReadWrite) && file.seek(signedBytes.size() - 10)
                    && file.write("0123456789") == 10;
            }
        });
        EXPECT_EQ(swapped, c.swapped) << c.what << ": " << error;
        EXPECT_EQ(
            dir.read(QStringLiteral("bin/kestreltv")), c.swapped ? signedBytes : QByteArray("old client"))
            << c.what;
        // An error message is set exactly when the client is not swapped.
        EXPECT_EQ(error.empty(), c.swapped) << c.what;
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("bin/kestreltv.updating")))) << c.what;
    }
}

TEST(UpdaterSwap, SeesWhetherAProgramRuns)
{
    TempDir dir;
    // A private copy of sleep gives a program path that no other process runs, so isRunning starts
    // out false.
    const QString copy = dir.file(QStringLiteral("sleeper"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    const std::string program = local(QFileInfo(copy).canonicalFilePath());
    EXPECT_FALSE(UpdaterSwap::isRunning(program));
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(program.c_str(), "sleeper", "30", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Polls for up to a second while the child's exec takes effect.
    for (int i = 0; i < 100 && !UpdaterSwap::isRunning(program); ++i)
        ::usleep(10000);
    EXPECT_TRUE(UpdaterSwap::isRunning(program));
    // With the child alive, waitForEnd returns false once its 200 ms limit passes.
    EXPECT_FALSE(UpdaterSwap::waitForEnd(program, 0, 200)) << "still running at the limit";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After the child is killed and reaped, waitForEnd returns true within its 2000 ms limit.
    EXPECT_TRUE(UpdaterSwap::waitForEnd(program, 0, 2000));
}
