/*
 * Tests the self-update steps: the two download addresses chosen per network, the instruction file
 * for the updater, the signature check, and download(). download() tries the primary address, then
 * the secondary one. It takes a factory that makes one transport per attempt, a verifier over data
 * and signature, and the running version. The table transport here answers only listed URLs and
 * records every URL asked, so the tests can check the order of attempts, the fallback and what is
 * left on disk.
 */
#include "app/SelfUpdate.h"

#include "protocol/HttpTransport.h"
#include "protocol/UpdateSignature.h"
#include "support/TempDir.h"
#include "support/TestReleaseKey.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using TestKey = TestReleaseKey;

// Answers from a table of addresses; anything else fails as an unreachable host would.
class TableTransport final : public HttpTransport
{
public:
    // The transport holds references, not copies: the table and the asked list must outlive it,
    // and every transport made in one test appends to the same list.
    explicit TableTransport(const QMap<QByteArray, QByteArray> &table, QList<QByteArray> &asked)
        : m_table(table), m_asked(asked)
    {
    }
    // Each URL is recorded before the lookup, so failed requests count too; an unlisted URL gives
    // ok false, an error text and no status.
    HttpResult get(const QByteArray &url) override
    {
        m_asked.append(url);
        HttpResult r;
        if (m_table.contains(url)) {
            r.ok = true;
            r.status = 200;
            r.body = m_table.value(url);
        } else {
            r.error = QStringLiteral("could not connect");
        }
        return r;
    }

private:
    const QMap<QByteArray, QByteArray> &m_table;
    QList<QByteArray> &m_asked;
};

// The running client's version; a release is taken only when its signed version is newer than
// this.
const QString kRunning = QStringLiteral("1.90");

const SelfUpdate::Addresses kFrom{QStringLiteral("http://p/downloads/kestreltv.exe"),
                                  QStringLiteral("http://s/downloads/kestreltv.exe")};

} // namespace

TEST(SelfUpdate, DownloadAddresses)
{
    // For this network the primary is the same host on port 18090 and the secondary the given
    // address itself, both under downloads/.
    const auto normal = SelfUpdate::addresses(QStringLiteral("Velmar"), QStringLiteral("http://127.0.0.1:18080"));
    EXPECT_EQ(normal.primary, QStringLiteral("http://127.0.0.1:18090/downloads/kestreltv.exe"));
    EXPECT_EQ(normal.secondary, QStringLiteral("http://127.0.0.1:18080/downloads/kestreltv.exe"));
    // The operator network downloads from its own update server first.
    const auto zelcom = SelfUpdate::addresses(QStringLiteral("Zelcom"), QStringLiteral("http://203.0.113.9"));
    // Here the primary drops the downloads/ folder while the secondary keeps it, both on the given
    // host.
    EXPECT_EQ(zelcom.primary, QStringLiteral("http://203.0.113.9/kestreltv.exe"));
    EXPECT_EQ(zelcom.secondary, QStringLiteral("http://203.0.113.9/downloads/kestreltv.exe"));
}

TEST(SelfUpdate, InstructionsAreFourLines)
{
    // The instructions form an INI with a General section naming the new file, the file it
    // replaces and a timer of 3000, each line ending in LF only.
    EXPECT_EQ(SelfUpdate::instructions(QStringLiteral("/home/u/Documents/Kestrel TV/kestreltv_new"),
                                       QStringLiteral("/opt/kestrel/kestreltv")),
              QByteArray("[General]\nnewfile=/home/u/Documents/Kestrel TV/kestreltv_new\n"
                         "oldfile=/opt/kestrel/kestreltv\ntimer=3000\n"));
}

TEST(SelfUpdate, SignatureCheck)
{
    const TestKey key;
    const QByteArray program("\x7f" "ELF new client");
    // sign() returns base64, so it is decoded before verify(), which takes raw bytes.
    const QByteArray signature = QByteArray::fromBase64(key.sign(program));
    EXPECT_TRUE(UpdateSignature::verify(program, signature, key.publicKey()));
    EXPECT_FALSE(UpdateSignature::verify(program + "x", signature, key.publicKey())) << "changed program";
    EXPECT_FALSE(UpdateSignature::verify(program, signature, TestKey().publicKey())) << "another key";
    // A signature one byte short and a 31-byte key are both rejected.
    EXPECT_FALSE(UpdateSignature::verify(program, signature.left(63), key.publicKey())) << "short signature";
    EXPECT_FALSE(UpdateSignature::verify(program, signature, QByteArray(31, 'k'))) << "short key";
}

TEST(SelfUpdate, DownloadFallsBackAndVerifies)
{
    const TestKey key;
    const TestKey stranger;
    const QByteArray program("new client bytes");
    const QByteArray p = kFrom.primary.toUtf8();
    const QByteArray s = kFrom.secondary.toUtf8();
    // release() builds the signature file over version 2.00 and the program together; that is what
    // the .sig URL must serve to be accepted.
    const QByteArray signedFile = key.release("2.00", program);
    // Each case lists the URLs that answer and whether the download should succeed; a program's
    // signature is fetched from its URL plus .sig.
    struct Case
    {
        const char *what;
        QMap<QByteArray, QByteArray> table;
        bool result;
    } cases[] = {
        { "primary good", { { p, program }, { p + ".sig", signedFile } }, true },
        { "primary unreachable, secondary good", { { s, program }, { s + ".sig", signedFile } }, true },
        { "primary signed by another key",
            { { p, program }, { p + ".sig", stranger.release("2.00", program) }, { s, program },
                { s + ".sig", signedFile } },
            true },
        { "primary without signature", { { p, program }, { s, program }, { s + ".sig", signedFile } }, true },
        { "primary signature of the program alone",
            { { p, program }, { p + ".sig", key.sign(program) }, { s, program }, { s + ".sig", signedFile } },
            true },
        { "both fail", {}, false },
        { "secondary tampered", { { s, program + "!" }, { s + ".sig", signedFile } }, false },
        { "empty program", { { p, {} }, { p + ".sig", key.release("2.00", {}) } }, false },
    };
    for (const Case &c : cases) {
        TempDir dir;
        const QString target = dir.file(QStringLiteral("kestreltv_new"));
        // Stale bytes are written first, so success must replace them and failure must remove
        // them.
        dir.write(QStringLiteral("kestreltv_new"), "an older half-written download");
        QList<QByteArray> asked;
        int clients = 0;
        QString log;
        const bool result = SelfUpdate::download(
            kFrom, target,
            [&] {
                ++clients;
                return std::make_unique<TableTransport>(c.table, asked);
            },
            [&key](const QByteArray &data, const QByteArray &signature) {
                return UpdateSignature::verify(data, signature, key.publicKey());
            },
            kRunning, &log);
        EXPECT_EQ(result, c.result) << c.what << "\n" << log.toStdString();
        // On failure the file is gone, so read() gives empty bytes.
        EXPECT_EQ(dir.read(QStringLiteral("kestreltv_new")), c.result ? program : QByteArray()) << c.what;
        EXPECT_EQ(QFile::exists(target + ".sig"), c.result)
            << c.what << ": the signature file is kept for the updater";
        EXPECT_EQ(QFile::exists(target), c.result) << c.what << ": a failed download leaves no file";
        // Even when both addresses fail the primary is asked, so asked is never empty here.
        EXPECT_EQ(asked.first(), p) << c.what << ": the primary address is asked first";
        EXPECT_EQ(clients, asked.contains(s) ? 2 : 1) << c.what << ": each attempt has a client of its own";
    }
}

// The signature covers the version together with the program: an old signed
// build cannot be served as a new one, and no build that is not newer than
// the running client is taken.
TEST(SelfUpdate, TakesOnlyANewerVersionUnderItsOwnSignature)
{
    const TestKey key;
    const QByteArray program("a signed build");
    // Against running version 1.90, 1.91 and 1.90.1 are newer, 1.90.0 counts as equal and 2.0beta
    // is not a version. The three-argument release pairs a signed 1.89 with a shown 2.00 and is
    // refused.
    const struct {
        const char *what;
        QByteArray signatureFile;
        bool result;
    } cases[] = {
        { "newer", key.release("1.91", program), true },
        { "newer, more parts", key.release("1.90.1", program), true },
        { "older version shown as newer", key.release("1.89", program, "2.00"), false },
        { "older", key.release("1.89", program), false },
        { "same", key.release("1.90", program), false },
        { "same, written otherwise", key.release("1.90.0", program), false },
        { "not a version", key.release("2.0beta", program), false },
    };
    for (const auto &c : cases) {
        TempDir dir;
        const QString target = dir.file(QStringLiteral("kestreltv_new"));
        const QByteArray p = kFrom.primary.toUtf8();
        // Only the primary answers, so the result rests on the version signed into the .sig file
        // alone.
        const QMap<QByteArray, QByteArray> table { { p, program }, { p + ".sig", c.signatureFile } };
        QList<QByteArray> asked;
        QString log;
        const bool result = SelfUpdate::download(
            kFrom, target, [&] { return std::make_unique<TableTransport>(table, asked); },
            [&key](const QByteArray &data, const QByteArray &signature) {
                return UpdateSignature::verify(data, signature, key.publicKey());
            },
            kRunning, &log);
        EXPECT_EQ(result, c.result) << c.what << "\n" << log.toStdString();
        EXPECT_EQ(QFile::exists(target), c.result) << c.what;
        EXPECT_EQ(QFile::exists(target + ".sig"), c.result) << c.what;
    }
}
