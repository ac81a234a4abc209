// Clip uploads: the answer tables of "advs", "advo", "advc" and "advg", the
// preview port, the VOD report, and an approved clip becoming a catalogue
// title that the stream server plays from the uploaded file, also after a restart.
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace devtest;

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string command;
    std::string answer;
};

// Sixteen bytes that an uploaded clip must start with to pass the upload check; the explicit
// length is needed because the literal contains zero bytes, which would otherwise end the string
// early.
const std::string kAsfHeaderGuid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);

// Returns the media directory set at build time, or an empty string when the build sets none; the
// result is passed to the server in the playback test.
std::string mediaDir()
{
#ifdef DEVSERVER_TEST_MEDIA_DIR
    return DEVSERVER_TEST_MEDIA_DIR;
#else
    return {};
#endif
}

// Reads the whole file as binary; a file that cannot be opened yields an empty string.
std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the upload window leaves in the FTP area: the clip as USER_CLIP.asf.
void upload(RunningServer &server, const std::string &name, const std::string &bytes)
{
    // All users share one uploads folder, and the file name "USER_CLIP.asf" carries the owner.
    const fs::path folder = fs::path(server.server().ftpRoot()) / "clips" / "uploads";
    fs::create_directories(folder);
    // Writing the same name again truncates and replaces the earlier file.
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

// A 2-second Windows Media clip as the upload window makes it (320 x 240, 25 frames a second).
std::string windowsMediaClip(const std::string &dir)
{
    const std::string file = dir + "/clip.asf";
    // The clip is a generated test pattern plus a tone, encoded as Windows Media in an ASF
    // container; "-y" overwrites any earlier file and stdin comes from /dev/null so ffmpeg cannot
    // wait on terminal input.
    const std::string command
        = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i "
          "sine=frequency=440:sample_rate=22050 -t 2 -c:v wmv2 -b:v 225k -c:a wmav2 -ac 2 -f asf "
        + file + " </dev/null";
    // Any failure, including ffmpeg or a codec being absent, returns an empty string, which the
    // caller turns into a skipped test.
    if (std::system(command.c_str()) != 0)
        return {};
    return readAll(file);
}

// The cases run in order on one server, so later answers may depend on earlier commands.
void expectAll(RunningServer &server, const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
}

} // namespace

TEST(Clips, AnswersAndRefusals)
{
    TempDir dir;
    RunningServer server { dir.path() };
    // Junk lacks the required leading bytes, Holiday has them followed only by zeros, and Half
    // exists only under a hidden ".part" name, as if still being sent.
    upload(server, "pupil_Junk.asf", "not a Windows Media file");
    upload(server, "pupil_Holiday.asf", kAsfHeaderGuid + std::string(100, '\0'));
    upload(server, ".pupil_Half.asf.part", kAsfHeaderGuid);
    // Order matters: the pending list is empty before Holiday is submitted, and after the failed
    // approval the clip is still pending; advg takes the clip key "user^clip^section", then the
    // new title and its section, and a key or section that matches no pending clip is answered "no
    // such clip...".
    expectAll(server,
        {
            { "advs", "Lessons\r\nScience\r\nSport\r\nCulture" },
            { "advopupil|wrong|Holiday|Science", "denied..." },
            // Uploads are for validated accounts.
            { "advodemo|demo|Holiday|Science", "denied..." },
            { "advopupil|pupil|Hol,iday|Science", "invalid clip name..." },
            { "advopupil|pupil|Hol^iday|Science", "invalid clip name..." },
            { "advopupil|pupil|Hol&iday|Science", "invalid clip name..." },
            { "advopupil|pupil|Hol%iday|Science", "invalid clip name..." },
            { "advopupil|pupil|../Holiday|Science", "invalid clip name..." },
            { "advopupil|pupil|.Holiday|Science", "invalid clip name..." },
            { "advopupil|pupil||Science", "invalid clip name..." },
            { "advopupil|pupil|Holiday|Cooking", "unknown section..." },
            { "advopupil|pupil|Holiday", "invalid clip name..." },
            { "advopupil|pupil|Missing|Science", "the clip file was not received..." },
            { "advopupil|pupil|Half|Science", "the clip file was not received..." },
            { "advopupil|pupil|Junk|Science", "the clip is not a Windows Media file..." },
            { "advcadmin|admin", "" },
            { "advopupil|pupil|Holiday|Science", "ok" },
            { "advcpupil|pupil", "denied..." },
            { "advcadmin|wrong", "denied..." },
            { "advceduadmin|eduadmin", "pupil^Holiday^Science" },
            { "advgpupil|pupil|pupil^Holiday^Science|Holiday|Science", "denied..." },
            { "advgeduadmin|eduadmin|pupil^Other^Science|Other|Science", "no such clip..." },
            { "advgeduadmin|eduadmin|pupil^Holiday^Science|Holi,day|Science", "invalid clip name..." },
            { "advgeduadmin|eduadmin|pupil^Holiday^Science|Holiday|Sci|ence", "no such clip..." },
            // Accepted by its header, but the stream server cannot play it: not listed.
            { "advgeduadmin|eduadmin|pupil^Holiday^Science|Holiday|Science",
                "the clip is not a Windows Media file..." },
            { "advceduadmin|eduadmin", "pupil^Holiday^Science" },
        });
    // The preview port serves uploaded clips, nothing else.
    const int preview = server.port() + 7923;
    // The preview port returns an uploaded file as stored, even one that the upload check refused.
    EXPECT_EQ(get(preview, "/uploads/pupil_Junk.asf").body, "not a Windows Media file");
    for (const std::string path : { "/uploads/.pupil_Half.asf.part", "/uploads/..%2F..%2Fdevserver.db",
             "/uploads/pupil_Missing.asf", "/devserver.db" })
        EXPECT_EQ(get(preview, path).status, 404) << path;
}

// A clip generated here is submitted and approved under a new title, then played back.
TEST(Clips, ApprovedClipBecomesAPlayableTitle)
{
    TempDir dir;
    // The clip is generated before the server starts; if ffmpeg cannot make it, the test is
    // skipped.
    const std::string clip = windowsMediaClip(dir.path());
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg cannot make a Windows Media clip";
    RunningServer server(dir.path(), true, mediaDir());
    upload(server, "pupil_Holiday.asf", clip);
    // A submitted clip is not in pupil's catalogue until it is approved.
    ASSERT_EQ(server.ask("advopupil|pupil|Holiday|Science"), "ok");
    ASSERT_EQ(server.ask("list@pupil^pupil^512^190").find("Science_Holiday;"), std::string::npos);
    // Approval publishes the clip under the new title, removes it from the pending list, and makes
    // a repeated approval unknown.
    EXPECT_EQ(server.ask("advgeduadmin|eduadmin|pupil^Holiday^Science|Holiday at Sea|Science"), "ok");
    EXPECT_EQ(server.ask("advceduadmin|eduadmin"), "");
    EXPECT_EQ(
        server.ask("advgeduadmin|eduadmin|pupil^Holiday^Science|Holiday at Sea|Science"), "no such clip...");
    // The admin clips view is tab-separated: owner, clip, section, file, state, approving account,
    // title, section.
    EXPECT_NE(get(server.port(), "/__admin/clips")
                  .body.find("\tpupil\tHoliday\tScience\tpupil_Holiday.asf\tapproved\teduadmin\tHoliday at "
                             "Sea\tScience\n"),
        std::string::npos);

    // A title name the catalogue has already is refused.
    upload(server, "pupil_Algebra.asf", clip);
    // The duplicate is accepted on upload; the catalogue clash is only detected at approval.
    ASSERT_EQ(server.ask("advopupil|pupil|Algebra|Lessons"), "ok");
    EXPECT_EQ(server.ask("advgeduadmin|eduadmin|pupil^Algebra^Lessons|Algebra Basics|Lessons"),
        "a title with this name already exists...");

    // The same checks run before and after restart(), so the approved title and its file must
    // survive a restart; the play in each round adds one to the report.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "approved" : "after a restart");
        EXPECT_NE(server.ask("list@pupil^pupil^512^190").find("Science_Holiday at Sea;"), std::string::npos);
        // The title is sent with "~" for spaces, and the answer is an mms address on the stream
        // port whose path is then fetched over HTTP.
        const std::string address = server.ask("vodepupil|pupil^none^Holiday~at~Sea^512");
        const std::string prefix = "mms://127.0.0.1:" + std::to_string(server.streamPort()) + "/";
        ASSERT_TRUE(address.starts_with(prefix)) << address;
        const Reply stream = get(server.streamPort(), "/" + address.substr(prefix.size()), 10000);
        EXPECT_EQ(stream.status, 200);
        EXPECT_TRUE(stream.body.starts_with(kAsfHeaderGuid));
        // The stream must begin with the header bytes and be at least half the clip's size,
        // without having to match the file exactly.
        EXPECT_GE(stream.body.size(), clip.size() / 2);
        server.restart();
    }

    // The month's report counts the two plays; the report is the administrators'.
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    localtime_r(&now, &tm);
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments that give "year^month".
    const std::string when = std::to_string(tm.tm_year + 1900) + "^" + std::to_string(tm.tm_mon + 1);
    const int reports = server.port() - 20;
    // The last field lists titles separated by "_" and ends in ".txt"; "<b>" must come back
    // escaped, with a count of 0.
    const Reply report = get(reports, target("veduadmin|eduadmin^" + when + "^Holiday at Sea_<b>_.txt"));
    EXPECT_EQ(report.status, 200);
    EXPECT_NE(report.body.find("<td>Holiday at Sea</td><td>2</td>"), std::string::npos) << report.body;
    EXPECT_NE(report.body.find("<td>&lt;b&gt;</td><td>0</td>"), std::string::npos) << report.body;
    // pupil is not an administrator, so the report is refused with 403.
    EXPECT_EQ(get(reports, target("vpupil|pupil^" + when + "^Holiday at Sea_.txt")).status, 403);
}
