/*
 * Runs the clip upload and approval flow against fakes. ClipServer stands in for the HTTP
 * transport under a real CommandChannel and answers by four-letter command code. FakeConverter and
 * FakeFtp replace the conversion and FTP engines through the factories that ClipUpload::Parts
 * takes. The fixture wires these together in make(), and FakeFtp copies what it uploads into the
 * fixture's stored field, so a test learns whether and how a clip was stored by checking that
 * optional. Free tests cover request texts, answer parsing, address building, name checks and the
 * saved VOD selection; fixture tests run whole uploads and wait for busy() to fall back to false.
 */
#include "vod/ClipUpload.h"

#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "vod/ClipApproval.h"
#include "vod/ClipRequest.h"
#include "vod/VodSelection.h"

#include <QFile>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>
#include <optional>

namespace {

// The central server's side of the clip commands: answers by command code and
// keeps the requests as the server reads them (the path decoded once).
class ClipServer : public HttpTransport {
public:
    // Each decoded request path, in arrival order; tests clear it between cases and read the last
    // entry or filter by code.
    QStringList requests;
    QMap<QString, std::optional<QString>> answers; // code -> answer; nullopt: the request fails

    HttpResult get(const QByteArray &url) override
    {
        requests.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        // The first four characters pick the answer; a code with no entry yields an empty
        // optional, so unknown commands fail just like codes set to nullopt.
        const std::optional<QString> answer = answers.value(requests.last().left(4));
        if (!answer)
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, answer->toUtf8(), {} };
    }
};

// The engines at their seams: a converter that writes a few bytes or fails,
// an FTP store that keeps what it was given.
class FakeConverter : public ClipConverter {
public:
    explicit FakeConverter(bool ok) : m_ok(ok) { }
    // Ignores the source, the profile and the cancel flag; on success it reports 50 once and
    // writes the three bytes "ASF", so the stored bytes tell a converted upload from a file sent
    // as it is.
    Result convert(const QString &, const QString &target, const Profile &,
        const std::function<void(int)> &progress, const std::atomic_bool &) override
    {
        Result r;
        if (!m_ok) {
            r.error = QString::fromLatin1(ClipConverterText::kNotVideo);
            return r;
        }
        progress(50);
        QFile f(target);
        r.ok = f.open(QIODevice::WriteOnly) && f.write("ASF") == 3;
        return r;
    }

private:
    bool m_ok;
};

// What FakeFtp was handed: the options ClipUpload built for it, the remote path, and the file's
// bytes read at upload time, before the working file can be removed.
struct Stored {
    FtpTransfer::Options options;
    QStringList remotePath;
    QByteArray bytes;
};

class FakeFtp : public FtpTransfer {
public:
    // stored points at the fixture's optional, which only a successful upload fills; a failing
    // instance leaves it as it was.
    FakeFtp(bool ok, FtpTransfer::Options options, std::optional<Stored> *stored)
        : m_ok(ok), m_options(std::move(options)), m_stored(stored)
    {
    }
    Result upload(const QString &localFile, const QStringList &remotePath, const Progress &) override
    {
        Result r;
        if (!m_ok) {
            // A login-style error text; the failure test expects ClipUpload to report
            // kUploadFailed instead of this text.
            r.error = QStringLiteral("530 Login incorrect");
            return r;
        }
        QFile f(localFile);
        f.open(QIODevice::ReadOnly);
        *m_stored = Stored { m_options, remotePath, f.readAll() };
        r.ok = true;
        return r;
    }
    Result download(const QStringList &, const QString &, const Progress &) override { return {}; }
    void cancel() override { }

private:
    bool m_ok;
    FtpTransfer::Options m_options;
    std::optional<Stored> *m_stored;
};

class ClipUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user name becomes the FTP password and the prefix of the remote file name, and base
        // port 18080 shifts every derived port by 18000.
        session.user = QStringLiteral("pupil");
        session.password = QStringLiteral("pw");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:18080");
        // Sections come back as CRLF-ended lines; registration succeeds only on the exact answer
        // "ok".
        server.answers[QStringLiteral("advs")] = QStringLiteral("Lessons\r\nSport\r\n");
        server.answers[QStringLiteral("advo")] = QStringLiteral("ok");
        dir.write(QStringLiteral("holiday.mp4"), "video");
        // The upper-case extension checks that Windows Media detection ignores case.
        dir.write(QStringLiteral("lecture.WMV"), "windows media");
    }

    // Each call gives a fresh ClipUpload whose factories build fakes, with converts and uploads
    // choosing their outcome. The FTP factory receives the options ClipUpload computed, and the
    // fake keeps them so tests can check host, port and login.
    std::unique_ptr<ClipUpload> make(bool converts = true, bool uploads = true)
    {
        ClipUpload::Parts parts { session, channel, dir.path() };
        parts.converter = [converts](QString *) { return std::make_unique<FakeConverter>(converts); };
        parts.ftp = [this, uploads](const FtpTransfer::Options &options) {
            return std::make_unique<FakeFtp>(uploads, options, &stored);
        };
        return std::make_unique<ClipUpload>(parts);
    }

    TempDir dir;
    SessionState session;
    // Declared before channel, which is built from it, so the server exists first.
    ClipServer server;
    CommandChannel channel { server };
    std::optional<Stored> stored;
};

} // namespace

TEST(ClipRequest, RequestsAsTheServerReadsThem)
{
    const struct {
        Command command;
        const char *text;
    } cases[] = {
        { ClipRequest::sections(), "advs" },
        { ClipRequest::registerClip("pupil", "pw", "holiday", "Lessons"), "advopupil|pw|holiday|Lessons" },
        { ClipRequest::pendingClips("admin", "pw"), "advcadmin|pw" },
        { ClipRequest::approveClip("admin", "pw", "pupil^holiday^Lessons", "holiday", "Lessons"),
            "advgadmin|pw|pupil^holiday^Lessons|holiday|Lessons" },
    };
    // Each command is its four-letter code followed by its fields joined with "|", with no
    // trailing separator.
    for (const auto &c : cases)
        EXPECT_EQ(c.command.text(), QString::fromLatin1(c.text));
    // A space or a "%" in a name reaches the server as typed, percent-encoded on the way.
    EXPECT_EQ(ClipRequest::registerClip("pupil", "pw", "my 100% clip", "Lessons").url("http://h"),
        QByteArray("http://h/advopupil|pw|my%20100%25%20clip|Lessons"));
}

TEST(ClipRequest, AnswersAreSplitIntoLinesAndFields)
{
    EXPECT_EQ(ClipRequest::readSections("Lessons\r\nSport\r\n"), QStringList({ "Lessons", "Sport" }));
    // An empty answer gives no sections rather than one empty line.
    EXPECT_EQ(ClipRequest::readSections(""), QStringList());
    // Both CRLF and a bare LF end a pending line, and a trailing break adds no empty entry.
    EXPECT_EQ(ClipRequest::readPending("pupil^holiday^Lessons\r\nana^my trip^Travel^2026\n"),
        QStringList({ "pupil^holiday^Lessons", "ana^my trip^Travel^2026" }));
    const struct {
        const char *line;
        ClipRequest::PendingClip clip;
    } cases[] = {
        { "pupil^holiday^Lessons", { "pupil", "holiday", "Lessons" } },
        { "ana^my trip^Travel^2026", { "ana", "my trip", "Travel^2026" } }, // split at the first two only
        { "ana^clip", { "ana", "clip", "" } },
        { "ana", { "ana", "", "" } },
        { "", { "", "", "" } },
    };
    // Missing fields come back empty instead of failing, even for an empty line.
    for (const auto &c : cases)
        EXPECT_EQ(ClipRequest::splitPending(QString::fromUtf8(c.line)), c.clip) << c.line;
    // Only a successful transfer whose answer is exactly "ok" counts: no trailing line break and
    // no other case.
    EXPECT_TRUE(ClipRequest::isOk(true, "ok"));
    for (const char *answer : { "", "ok\r\n", "OK", "denied..." })
        EXPECT_FALSE(ClipRequest::isOk(true, QString::fromLatin1(answer))) << answer;
    EXPECT_FALSE(ClipRequest::isOk(false, "ok"));
}

TEST(ClipRequest, AddressesOfThePreviewAndTheReportAreEncodedPartByPart)
{
    // The preview lives on port 8003 of the server. With base port 18080 that becomes 8003 + 18000
    // = 26003, and the user and clip name are joined with "_" and given the .asf extension.
    EXPECT_EQ(ClipRequest::previewAddress("http://10.0.0.5", "pupil", "holiday"),
        "http://10.0.0.5:8003/uploads/pupil_holiday.asf");
    // Space and "#" in the clip name are percent-encoded, while the fixed parts of the address are
    // not.
    EXPECT_EQ(ClipRequest::previewAddress("http://127.0.0.1:18080", "ana", "my trip #2"),
        "http://127.0.0.1:26003/uploads/ana_my%20trip%20%232.asf");
    // "Generate" with News - Evening and Sport - Match for May 2026.
    const QString report = VodSelection::reportAddress(
        "http://10.0.0.5", "op", "pw", QDate(2026, 5, 20), { "News - Evening", "Sport - Match" });
    // Only the year and the unpadded month are used, and the day is dropped. Each title is the
    // text after the first " - " followed by "_", and the fields go on port 60 joined with "|" and
    // "^".
    EXPECT_EQ(report, "http://10.0.0.5:60/vop|pw^2026^5^Evening_Match_.txt");
    // Only the first " - " splits, so "Sport - Match - Final" keeps "Match - Final", and a title
    // without one is kept whole.
    EXPECT_EQ(VodSelection::titles({ "News - Evening", "Sport - Match - Final", "Lone" }),
        "Evening_Match - Final_Lone_");
    // Each part is encoded on its own, so "&", "?" and spaces inside the user, password or titles
    // are escaped while the "|", "^" and "_" separators stay literal.
    EXPECT_EQ(
        VodSelection::reportAddress("http://h", "o p", "p&w?", QDate(2026, 12, 1), { "Films - Cafe & Co" }),
        "http://h:60/vo%20p|p%26w%3F^2026^12^Cafe%20%26%20Co_.txt");
}

TEST(ClipRequest, NamesThatWouldReachAnotherFolderAreRefused)
{
    // Refused: any slash or backslash, the names "." and "..", and control characters such as tab
    // and newline.
    for (const char *name : { "../etc/x", "a/b", "..\\x", "..", ".", "tab\there", "line\nbreak" })
        EXPECT_TRUE(ClipRequest::leavesFolder(QString::fromUtf8(name))) << name;
    // Dots are accepted when the whole name is not "." or "..", as "..holiday" and "v1.2" show.
    for (const char *name : { "holiday", "my trip", "..holiday", "v1.2", "Cafe" })
        EXPECT_FALSE(ClipRequest::leavesFolder(QString::fromUtf8(name))) << name;
}

TEST(VodSelection, TheChoiceIsKeptWholeAndAddedOnceByExactText)
{
    TempDir dir;
    const QString path = dir.file("missing/Kestrel TV/vodselection.txt");
    // A missing file, even under missing folders, loads as an empty list.
    EXPECT_TRUE(VodSelection::load(path).isEmpty());
    // Saving creates the missing folders and ends each line, the last too, with CRLF.
    ASSERT_TRUE(VodSelection::save(path, { "News - Evening", "Sport - Match" }));
    EXPECT_EQ(dir.read("missing/Kestrel TV/vodselection.txt"), "News - Evening\r\nSport - Match\r\n");
    EXPECT_EQ(VodSelection::load(path), QStringList({ "News - Evening", "Sport - Match" }));
    // add appends only entries whose exact text is not there yet, keeping their given order, so an
    // entry that differs only in case counts as new.
    EXPECT_EQ(
        VodSelection::add({ "News - Evening" }, { "News - Evening", "news - evening", "Sport - Match" }),
        QStringList({ "News - Evening", "news - evening", "Sport - Match" }));
}

TEST_F(ClipUploadTest, ChecksBeforeAnythingStarts)
{
    const QString file = dir.file("holiday.mp4");
    // Each row names the refusal check() should give; an empty refusal means the clip is accepted.
    const struct {
        QString file, section, name;
        const char *refusal;
    } cases[] = {
        { dir.file("none.mp4"), "Lessons", "x", ClipUpload::kNoFile },
        { dir.path(), "Lessons", "x", ClipUpload::kNoFile }, // a folder is no file
        { file, "", "x", ClipUpload::kNoSection },
        { file, "Lessons", "", ClipUpload::kNoName },
        { file, "Lessons", " ", ClipUpload::kNoName },
        { file, "Lessons", "a,b", ClipUpload::kSeparators },
        { file, "Lessons", "a|b", ClipUpload::kSeparators },
        { file, "Lessons", "100%", ClipUpload::kSeparators },
        { file, "Lessons", "../../.bashrc", ClipUpload::kFolderName },
        { file, "Lessons", "a\\b", ClipUpload::kFolderName },
        { file, "Lessons", "holiday", "" },
    };
    // From the rows: blank names, a lone space too, give kNoName; ",", "|" and "%" give
    // kSeparators; slashes, backslashes or ".." give kFolderName.
    for (const auto &c : cases) {
        const ClipUpload::Check check = ClipUpload::check(c.file, c.section, c.name);
        EXPECT_EQ(check.refusal, QString::fromLatin1(c.refusal)) << c.name.toStdString();
    }
    // For a separator refusal, the suffix lists the refused characters, each quoted, to follow the
    // message.
    EXPECT_EQ(ClipUpload::check(file, "Lessons", "a,b").suffix, ": \",\",\"^\",\"&\",\"%\",\"|\"");
    EXPECT_EQ(ClipUpload::check(file, "Lessons", "holiday  ").name, "holiday ") << "one trailing space goes";
    // Windows Media means an .asf or .wmv extension in any case; a bare "asf" or the .wma
    // extension does not count.
    for (const char *f : { "a.asf", "a.WMV", "a.Wmv" })
        EXPECT_TRUE(ClipUpload::isWindowsMedia(QString::fromLatin1(f))) << f;
    for (const char *f : { "a.mp4", "asf", "a.wma" })
        EXPECT_FALSE(ClipUpload::isWindowsMedia(QString::fromLatin1(f))) << f;
}

TEST_F(ClipUploadTest, AConvertedClipIsStoredRegisteredAndItsWorkingFileRemoved)
{
    auto upload = make();
    // sections() asks the server with advs and splits the CRLF lines of its answer.
    EXPECT_EQ(upload->sections(), QStringList({ "Lessons", "Sport" }));
    QSignalSpy done(upload.get(), &ClipUpload::uploaded);
    // start() returns at once while the work goes on in the background, so busy() is true straight
    // after and the test polls until it falls.
    ASSERT_TRUE(upload->start(dir.file("holiday.mp4"), "Lessons", "holiday"));
    EXPECT_TRUE(upload->busy());
    ASSERT_TRUE(waitFor([&] { return !upload->busy(); }));
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(),
        "Your clip was uploaded succesfully. Before being available in the Video Mall it will need to be "
        "approved by an administrator.");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->bytes, "ASF");
    // The FTP host is the server's host, and the login is anonymous with the session's user name
    // as password.
    EXPECT_EQ(stored->options.host, "127.0.0.1");
    EXPECT_EQ(stored->options.port, 18022); // port 22 moved with the server's own port
    EXPECT_EQ(stored->options.user, "anonymous");
    EXPECT_EQ(stored->options.password, "pupil");
    // The clip is stored in uploads as <user>_<name>.asf.
    EXPECT_EQ(stored->remotePath, QStringList({ "uploads", "pupil_holiday.asf" }));
    // Registration is the last request, sent after the store, carrying the session credentials,
    // the clip name and the section.
    EXPECT_EQ(server.requests.last(), "advopupil|pw|holiday|Lessons");
    // The working .asf file, made in the working folder passed in Parts, is deleted after success.
    EXPECT_FALSE(QFile::exists(dir.file("holiday.asf")));
}

TEST_F(ClipUploadTest, AWindowsMediaFileIsSentAsItIs)
{
    auto upload = make(false); // a conversion would fail
    ASSERT_TRUE(upload->start(dir.file("lecture.WMV"), "Lessons", "lecture"));
    ASSERT_TRUE(waitFor([&] { return !upload->busy(); }));
    ASSERT_TRUE(stored);
    // The stored bytes are the source file's own content, not the converter's, so the conversion
    // step was skipped.
    EXPECT_EQ(stored->bytes, "windows media");
    // An upper-case .WMV source still lands remotely under a .asf name.
    EXPECT_EQ(stored->remotePath.last(), "pupil_lecture.asf");
}

TEST_F(ClipUploadTest, EveryFailureIsReportedAndGivesTheWindowBack)
{
    // Each row makes one stage fail. A registerAnswer of nullopt makes ClipServer refuse the
    // request outright, and workingFileKept says whether the converted file is left behind.
    const struct {
        const char *name;
        bool converts, uploads;
        std::optional<QString> registerAnswer;
        const char *message;
        bool workingFileKept;
    } cases[] = {
        { "conversion fails", false, true, "ok", ClipConverterText::kNotVideo, false },
        { "upload fails", true, false, "ok", ClipUpload::kUploadFailed, false },
        { "register refused", true, true, QStringLiteral("denied..."), ClipUpload::kCommunicationError,
            true },
        { "register fails", true, true, std::nullopt, ClipUpload::kCommunicationError, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set per row, as the fixture outlives the loop; clearing requests lets the advo count
        // below cover this row only.
        server.answers[QStringLiteral("advo")] = c.registerAnswer;
        server.requests.clear();
        auto upload = make(c.converts, c.uploads);
        QSignalSpy failed(upload.get(), &ClipUpload::failed);
        QSignalSpy busy(upload.get(), &ClipUpload::busyChanged);
        QSignalSpy done(upload.get(), &ClipUpload::uploaded);
        ASSERT_TRUE(upload->start(dir.file("holiday.mp4"), "Lessons", "holiday"));
        ASSERT_TRUE(waitFor([&] { return !upload->busy(); }));
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(c.message));
        // The last busyChanged signal carries false, which is the state the window reads to become
        // usable again.
        EXPECT_EQ(busy.last().at(0).toBool(), false);
        EXPECT_EQ(done.count(), 0);
        // A failed conversion or store leaves no working file; a failed registration after a
        // successful store leaves it in place.
        EXPECT_EQ(QFile::exists(dir.file("holiday.asf")), c.workingFileKept);
        EXPECT_EQ(server.requests.filter("advo").size(), c.uploads && c.converts ? 1 : 0)
            << "registered only once stored";
        // Removing it keeps the restart below, and the next row, from seeing a leftover file.
        QFile::remove(dir.file("holiday.asf"));
        // The window can go again at once.
        EXPECT_TRUE(upload->start(dir.file("holiday.mp4"), "Lessons", "holiday"));
        ASSERT_TRUE(waitFor([&] { return !upload->busy(); }));
        QFile::remove(dir.file("holiday.asf"));
    }
}

TEST_F(ClipUploadTest, TheApprovalWindowsRequestsAndItsAnswers)
{
    session.user = QStringLiteral("admin");
    ClipApproval approval(session, channel);
    QStringList lines { "kept" };
    // advc set to nullopt makes the pending-list request fail at the transport.
    server.answers[QStringLiteral("advc")] = std::nullopt;
    EXPECT_FALSE(approval.pending(&lines));
    EXPECT_EQ(lines, QStringList({ "kept" })) << "a failed request leaves the list";
    server.answers[QStringLiteral("advc")] = QStringLiteral("pupil^holiday^Lessons\r\n");
    EXPECT_TRUE(approval.pending(&lines));
    EXPECT_EQ(lines, QStringList({ "pupil^holiday^Lessons" }));
    // select() turns a pending line into what previewAddress() needs; the address is built from
    // the line's user and clip fields on port 8003, shifted by 18000.
    EXPECT_EQ(approval.previewAddress(approval.select(lines[0])),
        "http://127.0.0.1:26003/uploads/pupil_holiday.asf");

    const struct {
        const char *clip, *section;
        std::optional<QString> answer;
        bool approved;
        const char *message;
        bool sent;
    } cases[] = {
        { "holiday", "Lessons", QStringLiteral("ok"), true, ClipApproval::kApproved, true },
        { "holiday", "Lessons", QStringLiteral("error"), false, ClipApproval::kCommunicationError, true },
        { "holiday", "Lessons", std::nullopt, false, ClipApproval::kCommunicationError, true },
        { "holi,day", "Lessons", QStringLiteral("ok"), false, ClipApproval::kSeparators, false },
        { "holiday", "Les|sons", QStringLiteral("ok"), false, ClipApproval::kSeparators, false },
    };
    for (const auto &c : cases) {
        server.requests.clear();
        server.answers[QStringLiteral("advg")] = c.answer;
        // approve() checks the clip and the section for separators before sending anything. A sent
        // request counts as approved only on the answer "ok", so "error" and a refused request
        // both give kCommunicationError.
        const ClipApproval::Outcome out = approval.approve(lines[0], c.clip, c.section);
        EXPECT_EQ(out.approved, c.approved) << c.clip;
        EXPECT_EQ(out.message, QString::fromLatin1(c.message)) << c.clip;
        EXPECT_EQ(server.requests.size(), c.sent ? 1 : 0) << c.clip;
    }
}
