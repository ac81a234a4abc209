/*
 * Tests FfmpegClipConverter both by direct calls and through ClipConversionJob, which reports
 * through signals. Each test builds its input files in a TempDir with the ffmpeg command line.
 * Results are checked through ffprobe's JSON, read by probe and stream. Job tests store the
 * finished and progress signals in locals and turn the event loop with waitFor until they arrive.
 * Every outcome is also checked on disk: no leftover ".part" file, and no change to an existing
 * target when the conversion fails.
 */
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "vod/ClipConversionJob.h"
#include "vod/FfmpegClipConverter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

// The converter against clips made by ffmpeg, its output read back by
// ffprobe: neither shares code with the client's conversion.
namespace {

// Waits up to 60 s. On a timeout it returns false without reading any output. Success needs both a
// normal exit and exit code 0, and only standard output is captured into `out`.
bool run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A clip of `seconds` of test picture and tone at the given size and rate.
bool makeClip(const QString &path, int seconds, const QString &size = QStringLiteral("640x360"),
    int rate = 30, bool sound = true)
{
    // Frame count is rate times seconds; for example, makeClip(path, 3) gives 90 frames at
    // 640x360.
    QStringList a { "-v", "error", "-y", "-f", "lavfi", "-i",
        QStringLiteral("testsrc=size=%1:rate=%2:duration=%3").arg(size).arg(rate).arg(seconds) };
    // The tone is a second lavfi input, made stereo by "-ac 2".
    if (sound)
        a << "-f"
          << "lavfi"
          << "-i" << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds) << "-ac"
          << "2";
    a << "-c:v"
      << "mpeg4"
      << "-q:v"
      << "5";
    // An audio codec is named only when a sound input was added, so a silent clip has no audio
    // stream at all.
    if (sound)
        a << "-c:a"
          << "aac";
    a << path;
    return run(QStringLiteral("ffmpeg"), a);
}

// The exit status of run is ignored. If ffprobe fails, `out` is not valid JSON and this returns an
// empty object, so the tests' lookups get defaults and their checks fail instead of crashing.
// "-count_frames" makes ffprobe decode every frame to fill nb_read_frames, which it reports as a
// string.
QJsonObject probe(const QString &path)
{
    QByteArray out;
    run(QStringLiteral("ffprobe"),
        { "-v", "error", "-show_streams", "-show_format", "-count_frames", "-of", "json", path }, &out);
    return QJsonDocument::fromJson(out).object();
}

// Returns the first stream of the given type, or an empty object when there is none; the
// silent-video test relies on that empty object.
QJsonObject stream(const QJsonObject &probed, const QString &type)
{
    for (const QJsonValue &s : probed["streams"].toArray())
        if (s["codec_type"].toString() == type)
            return s.toObject();
    return {};
}

} // namespace

TEST(ClipConverter, MakesTheSdProfileFromAnyVideo)
{
    TempDir dir;
    ASSERT_TRUE(makeClip(dir.file("holiday.mp4"), 3)) << "ffmpeg could not make the test clip";
    FfmpegClipConverter converter;
    std::atomic_bool cancel { false };
    QList<int> percents;
    // Every progress value is recorded so the test can check that the sequence never goes down and
    // ends at 100.
    const ClipConverter::Result r = converter.convert(
        dir.file("holiday.mp4"), dir.file("holiday.asf"), {}, [&](int p) { percents.append(p); }, cancel);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("holiday.asf.part")));
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

    const QJsonObject probed = probe(dir.file("holiday.asf"));
    EXPECT_EQ(probed["format"]["format_name"].toString(), "asf");
    const QJsonObject video = stream(probed, "video");
    // The expected profile is wmv2 at 320x240 and 25 fps, with wmav2 stereo audio at 22050 Hz and
    // 24000 b/s.
    EXPECT_EQ(video["codec_name"].toString(), "wmv2");
    EXPECT_EQ(video["width"].toInt(), 320);
    EXPECT_EQ(video["height"].toInt(), 240);
    EXPECT_EQ(video["r_frame_rate"].toString(), "25/1");
    // 3 s at 25 frames per second from a 30 fps source.
    EXPECT_NEAR(video["nb_read_frames"].toString().toInt(), 75, 2);
    const QJsonObject audio = stream(probed, "audio");
    EXPECT_EQ(audio["codec_name"].toString(), "wmav2");
    // ffprobe gives sample_rate and bit_rate as strings, so they are compared as strings.
    EXPECT_EQ(audio["sample_rate"].toString(), "22050");
    EXPECT_EQ(audio["channels"].toInt(), 2);
    EXPECT_EQ(audio["bit_rate"].toString(), "24000");
    EXPECT_NEAR(probed["format"]["duration"].toString().toDouble(), 3.0, 0.3);
}

TEST(ClipConverter, ASilentVideoStaysSilentAndAnOddRateBecomes25)
{
    TempDir dir;
    // A 176x144, 12 fps source with no sound must still come out 320 wide at 25 fps: 2 s gives
    // about 50 frames.
    ASSERT_TRUE(makeClip(dir.file("still.mp4"), 2, QStringLiteral("176x144"), 12, false));
    FfmpegClipConverter converter;
    std::atomic_bool cancel { false };
    ASSERT_TRUE(converter.convert(dir.file("still.mp4"), dir.file("still.asf"), {}, {}, cancel).ok);
    const QJsonObject probed = probe(dir.file("still.asf"));
    EXPECT_EQ(stream(probed, "video")["width"].toInt(), 320);
    EXPECT_NEAR(stream(probed, "video")["nb_read_frames"].toString().toInt(), 50, 2);
    EXPECT_TRUE(stream(probed, "audio").isEmpty());
}

TEST(ClipConverter, WhatIsNoVideoIsRefusedClearlyAndLeavesNoFile)
{
    TempDir dir;
    dir.write("notes.mp4", "These are my notes, not a video.\n");
    ASSERT_TRUE(
        run("ffmpeg", { "-v", "error", "-y", "-f", "lavfi", "-i", "sine=duration=1", dir.file("tone.mp3") }));
    ASSERT_TRUE(run("ffmpeg",
        { "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1",
            dir.file("picture.png") }));
    // A target that already exists shows that a refused source never overwrites or truncates it.
    dir.write("old.asf", "the clip converted before");
    FfmpegClipConverter converter;
    std::atomic_bool cancel { false };
    // The four sources are plain text, audio only, a single still image and a file that does not
    // exist; each one must map to kNotVideo rather than a cancel.
    for (const char *source : { "notes.mp4", "tone.mp3", "picture.png", "missing.avi" }) {
        const ClipConverter::Result r
            = converter.convert(dir.file(source), dir.file("old.asf"), {}, {}, cancel);
        EXPECT_FALSE(r.ok) << source;
        EXPECT_FALSE(r.cancelled) << source;
        EXPECT_EQ(r.error, ClipConverterText::kNotVideo) << source << " " << r.detail.toStdString();
        EXPECT_EQ(dir.read("old.asf"), "the clip converted before") << source;
        EXPECT_FALSE(QFile::exists(dir.file("old.asf.part"))) << source;
    }
}

TEST(ClipConverter, CancelEndsTheJobAndLeavesNoFile)
{
    TempDir dir;
    // A 60 s clip keeps the job busy long enough for the cancel to arrive mid-conversion.
    ASSERT_TRUE(makeClip(dir.file("long.mp4"), 60));
    ClipConversionJob job([](QString *) { return std::make_unique<FfmpegClipConverter>(); });
    std::optional<ClipConverter::Result> result;
    int lastPercent = -1;
    QObject::connect(&job, &ClipConversionJob::finished, [&](const ClipConverter::Result &r) { result = r; });
    QObject::connect(&job, &ClipConversionJob::progress, [&](int p) { lastPercent = p; });
    ASSERT_TRUE(job.start(dir.file("long.mp4"), dir.file("long.asf"), false));
    // The test waits for the first real progress so that the cancel hits a running conversion
    // rather than one still starting.
    ASSERT_TRUE(waitFor([&] { return lastPercent >= 1; }, 30000)) << "no progress";
    job.cancel();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }, 10000));
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(result->cancelled);
    EXPECT_TRUE(result->error.isEmpty()) << "a cancel is no failure to report";
    EXPECT_FALSE(job.running());
    // Listing the directory catches both a finished long.asf and any partial file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "long.mp4" }));
}

TEST(ClipConverter, AnEngineThatCannotLoadIsReportedNotHung)
{
    TempDir dir;
    dir.write("a.mp4", "x");
    // The factory fills the error and returns null, which the job must turn into a finished signal
    // carrying kNoEngine.
    ClipConversionJob job([](QString *error) {
        *error = QStringLiteral("ktvclip.so: cannot open shared object file");
        return std::unique_ptr<ClipConverter>();
    });
    std::optional<ClipConverter::Result> result;
    QObject::connect(&job, &ClipConversionJob::finished, [&](const ClipConverter::Result &r) { result = r; });
    ASSERT_TRUE(job.start(dir.file("a.mp4"), dir.file("a.asf"), false));
    // With the default 3 s limit, a job that never emits finished fails here instead of blocking
    // the test.
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result->error, ClipConverterText::kNoEngine);
}
