/*
 * Tests two parts that work together: MediaLibrary makes ASF clips with ffmpeg, and AsfClip reads
 * a clip's packets and rewrites them for live viewers. loopClip builds one 4-second clip in the
 * shared media folder, and the AsfClip tests open that clip. They check packet layout, key frames
 * and seeking, the broadcast form of the header, restamping repeated passes, trimming a join
 * packet to its key frame, and refusing damaged packets. ffprobe and ffmpeg then read the written
 * files to confirm that real decoders accept what AsfClip produces. The small readers take
 * little-endian fields, as ASF stores them.
 */
#include "stream/AsfClip.h"

#include "TestSupport.h"
#include "stream/MediaLibrary.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace devstream;
using namespace devstream::test;

namespace {

// Assembles four bytes, lowest first: bytes 01 02 03 04 give 0x04030201.
uint32_t rd32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The low 32-bit word comes first, so the upper half is read from p + 4 and shifted up by 32.
uint64_t rd64(const uint8_t *p)
{
    return uint64_t(rd32(p)) | (uint64_t(rd32(p + 4)) << 32);
}

// Offset of the File Properties Object inside a header.
size_t filePropertiesAt(const std::vector<uint8_t> &header)
{
    static const uint8_t guid[16]
        = { 0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11, 0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 };
    // Starts after the 30 bytes that open the ASF header, where its first child object begins.
    size_t pos = 30;
    // Each object opens with a 16-byte identifier and an 8-byte size, so 24 bytes must remain
    // before one can be read.
    while (pos + 24 <= header.size()) {
        if (std::memcmp(header.data() + pos, guid, 16) == 0)
            return pos;
        // Jumps by the object's own size field to the next sibling object.
        pos += size_t(rd64(header.data() + pos + 16));
    }
    // 0 means not found; no child object can sit at offset 0, because the header itself starts
    // there.
    return 0;
}

// Every caller gets the same clip from the shared media folder, so it is generated only once.
// Tests that call packetAt pass keepPackets as true. EXPECT is used instead of ASSERT because
// gtest's ASSERT macros only work in functions that return void.
std::shared_ptr<AsfClip> loopClip(bool keepPackets)
{
    MediaLibrary library(mediaDir());
    std::string error;
    const std::string file = library.ensureClip("live/asfclip", "ASF CLIP", 4, &error);
    EXPECT_FALSE(file.empty()) << error;
    auto clip = AsfClip::open(file, keepPackets, &error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

// Generates a 3-second clip into a fresh folder and then checks the codecs, size, frame rate,
// container and duration with ffprobe.
TEST(MediaLibraryTest, MakesAWindowsMediaClipOnceAndKeepsIt)
{
    TempDir dir;
    MediaLibrary library(dir.path() + "/media");
    std::string error;
    const std::string file = library.ensureClip("rerun/show_1.asf", "SHOW 1: 100%", 3, &error);
    ASSERT_FALSE(file.empty()) << error;
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(dir.path() + "/media"));

    const ProcessResult probe
        = runProcess({ "ffprobe", "-v", "error", "-show_entries",
                         "stream=codec_name,width,height,r_frame_rate:format=duration,format_name", "-of",
                         "default=nw=1", file },
            30);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    for (const char *expected : { "codec_name=wmv2", "codec_name=wmav2", "width=320", "height=240",
             "r_frame_rate=25/1", "format_name=asf" })
        EXPECT_NE(probe.out.find(expected), std::string::npos) << expected << "\n" << probe.out;
    // The value is read just past the 9 characters of "duration=".
    const size_t at = probe.out.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::atof(probe.out.c_str() + at + 9), 3.0, 0.2);

    // Asked again: the same file, not made anew; no temporary files left behind.
    const auto written = std::filesystem::last_write_time(file);
    EXPECT_EQ(library.ensureClip("rerun/show_1.asf", "SHOW 1: 100%", 3, &error), file);
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    // Exactly one entry in the folder means the encoder left no temporary or partial files next to
    // the clip.
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir.path() + "/media"))
        ++entries;
    EXPECT_EQ(entries, 1);
    // Another label is another clip.
    EXPECT_NE(library.clipPath("rerun/show_1.asf", "SHOW 2", 3), file);
}

// Points the library at an encoder that does not exist. The clip path comes back empty and the
// error names the program that was tried.
TEST(MediaLibraryTest, ReportsAMissingEncoder)
{
    TempDir dir;
    MediaLibrary library(dir.path());
    library.setFfmpegProgram("/nonexistent/ffmpeg");
    std::string error;
    EXPECT_EQ(library.ensureClip("live/x", "X", 2, &error), "");
    EXPECT_NE(error.find("/nonexistent/ffmpeg"), std::string::npos) << error;
}

TEST(AsfClipTest, ReadsPacketsKeyFramesAndLoopLength)
{
    const auto clip = loopClip(false);
    ASSERT_TRUE(clip);
    // The clip is made with packets of 3200 bytes.
    EXPECT_EQ(clip->packetSize(), 3200u);
    // All packets, counted from the first packet's offset, must fit inside the file.
    EXPECT_EQ(
        clip->firstPacketOffset() + uint64_t(clip->packetCount()) * clip->packetSize() <= clip->fileSize(),
        true);
    EXPECT_GE(clip->videoStream(), 1);
    // 4 s of 25 fps video with a key frame a second, the tone in 32 ms frames.
    EXPECT_NEAR(double(clip->loopPeriod()), 4000.0, 64.0);
    int keys = 0;
    for (size_t i = 0; i < clip->packetCount(); ++i)
        keys += clip->packetInfo(i).keyFrameStart;
    // One key frame a second for 4 seconds gives exactly 4 packets that start a key frame, and the
    // first packet is one of them.
    EXPECT_EQ(keys, 4);
    EXPECT_TRUE(clip->packetInfo(0).keyFrameStart);
    // Send times never go backwards inside the clip.
    for (size_t i = 1; i < clip->packetCount(); ++i)
        ASSERT_LE(clip->packetInfo(i - 1).sendTime, clip->packetInfo(i).sendTime) << i;

    // Seeking lands on the key frame at or before the asked time.
    struct SeekCase {
        uint32_t ms;
        double keyAt; // seconds, preroll excluded
    };
    // Each asked time maps to the last whole second at or before it. 1500 ms gives the key at 1 s,
    // 2990 ms (just short of 3 s) gives the one at 2 s, and 3500 ms gives 3 s.
    for (const SeekCase c :
        { SeekCase { 0, 0.0 }, SeekCase { 1500, 1.0 }, SeekCase { 2990, 2.0 }, SeekCase { 3500, 3.0 } }) {
        const size_t index = clip->packetForTime(c.ms);
        ASSERT_LT(index, clip->packetCount()) << c.ms;
        const AsfClip::PacketInfo &info = clip->packetInfo(index);
        EXPECT_TRUE(info.keyFrameStart) << c.ms;
        // keyTime includes the preroll, so the preroll is subtracted before comparing with seconds
        // from the start.
        EXPECT_NEAR((double(info.keyTime) - clip->preroll()) / 1000.0, c.keyAt, 0.05) << c.ms;
    }
    // A time past the clip's end yields packetCount(), one past the last index.
    EXPECT_EQ(clip->packetForTime(60000), clip->packetCount());
}

TEST(AsfClipTest, BroadcastHeaderMarksALiveStream)
{
    const auto clip = loopClip(false);
    ASSERT_TRUE(clip);
    const std::vector<uint8_t> original = clip->header();
    const std::vector<uint8_t> live = clip->broadcastHeader();
    // The broadcast header keeps the original length, so the same offsets address both copies.
    ASSERT_EQ(live.size(), original.size());
    const size_t fp = filePropertiesAt(live);
    ASSERT_NE(fp, 0u);
    // The flags field sits 88 bytes into the File Properties Object.
    EXPECT_EQ(rd32(original.data() + fp + 88), 0x02u); // the file is seekable
    EXPECT_EQ(rd32(live.data() + fp + 88), 0x01u); // the broadcast is not
    // The 8-byte field at offset 56 must read 0 in the broadcast header.
    EXPECT_EQ(rd64(live.data() + fp + 56), 0u);
    // Reads the last 50 bytes of the header. Their size field at offset 16 must say 50 and their
    // 8-byte field at offset 40 must be 0.
    const uint8_t *data = live.data() + live.size() - 50;
    EXPECT_EQ(rd64(data + 16), 50u);
    EXPECT_EQ(rd64(data + 40), 0u);
    // Nothing but those fields changed (stream properties, codecs, preroll stay).
    EXPECT_EQ(std::memcmp(live.data(), original.data(), fp + 40), 0);
    EXPECT_EQ(rd64(live.data() + fp + 80), rd64(original.data() + fp + 80));
}

// Three passes of the loop, re-stamped the way live viewers get them, must
// read as one continuous stream: FFmpeg decodes every frame without a
// complaint and the times run on across both joins.
TEST(AsfClipTest, RestampedPassesJoinIntoOneStream)
{
    // Packet bytes are needed here, so the clip is opened with keepPackets.
    const auto clip = loopClip(true);
    ASSERT_TRUE(clip);
    TempDir dir;
    const std::string file = dir.path() + "/three-passes.asf";
    {
        std::ofstream out(file, std::ios::binary);
        const std::vector<uint8_t> header = clip->broadcastHeader();
        out.write(reinterpret_cast<const char *>(header.data()), long(header.size()));
        std::vector<uint8_t> packet;
        // Writes the broadcast header, then the whole loop three times. Each pass is shifted by
        // pass × loopPeriod, so with a 4000 ms loop the third pass starts at 8000 ms.
        for (uint64_t pass = 0; pass < 3; ++pass)
            for (size_t i = 0; i < clip->packetCount(); ++i) {
                ASSERT_TRUE(clip->packetAt(i, packet));
                // rewritePacket changes the packet in place, in the buffer that packetAt just
                // filled.
                ASSERT_TRUE(clip->rewritePacket(
                    packet.data(), packet.size(), uint32_t(pass * clip->loopPeriod()), pass));
                out.write(reinterpret_cast<const char *>(packet.data()), long(packet.size()));
            }
    }
    const ProcessResult decode = runProcess({ "ffmpeg", "-v", "error", "-i", file, "-f", "null", "-" }, 60);
    EXPECT_EQ(decode.exitCode, 0);
    // An empty stderr at -v error means ffmpeg reported no decoding problem at either join.
    EXPECT_EQ(decode.err, "");

    const ProcessResult probe = runProcess(
        { "ffprobe", "-v", "error", "-show_entries", "frame=stream_index,pts_time", "-of", "csv=p=0", file },
        60);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    const auto times = parseTimes(probe.out);
    for (int stream : { 0, 1 }) {
        SCOPED_TRACE(stream);
        const std::vector<double> t = timesOf(times, stream);
        ASSERT_FALSE(t.empty());
        for (size_t i = 1; i < t.size(); ++i) {
            ASSERT_GT(t[i], t[i - 1]) << "at " << t[i];
            // At 25 fps video frames are 0.04 s apart. A gap of 0.1 s or more would mean frames
            // were lost at a join.
            ASSERT_LT(t[i] - t[i - 1], 0.1) << "gap at " << t[i];
        }
        // Three 4-second passes should span about 12 s for both video and audio.
        EXPECT_NEAR(t.back() - t.front(), 3 * clip->loopPeriod() / 1000.0, 0.15);
    }
    EXPECT_EQ(timesOf(times, 0).size(), 300u); // 3 x 4 s x 25 fps
}

// A viewer who joins at a key frame packet gets it without the frames
// before the key frame: the packet still parses, keeps its size and every
// other payload byte for byte, and FFmpeg's first picture is the key frame.
TEST(AsfClipTest, JoinPacketStartsOnItsKeyFrame)
{
    const auto clip = loopClip(true);
    ASSERT_TRUE(clip);
    TempDir dir;
    int trimmed = 0;
    std::vector<uint8_t> packet;
    // Tries every packet. Those that do not start a key frame must be refused and left byte for
    // byte unchanged.
    for (size_t key = 0; key < clip->packetCount(); ++key) {
        ASSERT_TRUE(clip->packetAt(key, packet));
        const std::vector<uint8_t> original = packet;
        if (!clip->packetInfo(key).keyFrameStart) {
            EXPECT_FALSE(clip->startAtKeyFrame(packet.data(), packet.size())) << key;
            EXPECT_EQ(packet, original) << key;
            continue;
        }
        SCOPED_TRACE("key frame packet " + std::to_string(key));
        ASSERT_TRUE(clip->startAtKeyFrame(packet.data(), packet.size()));
        AsfClip::ParsedPacket before, after;
        ASSERT_TRUE(AsfClip::parsePacket(original.data(), original.size(), before));
        ASSERT_TRUE(AsfClip::parsePacket(packet.data(), packet.size(), after));
        EXPECT_EQ(after.sendTime, before.sendTime);
        std::vector<std::vector<uint8_t>> expected, got;
        bool atKey = false;
        for (const AsfClip::Payload &p : before.payloads) {
            // atKey turns true at the first video payload that begins a key frame object (offset
            // 0). From there on every payload is kept; payloads of other streams are always kept.
            atKey = atKey || (p.stream == clip->videoStream() && p.keyFrame && p.offset == 0);
            if (atKey || p.stream != clip->videoStream())
                expected.emplace_back(original.begin() + long(p.begin), original.begin() + long(p.end));
        }
        for (const AsfClip::Payload &p : after.payloads)
            got.emplace_back(packet.begin() + long(p.begin), packet.begin() + long(p.end));
        EXPECT_EQ(got, expected);
        // Counts key frame packets that really lost payloads. The check after the loop relies on
        // this count.
        trimmed += after.payloads.size() < before.payloads.size();

        const std::string file = dir.path() + "/join.asf";
        {
            std::ofstream out(file, std::ios::binary);
            const std::vector<uint8_t> header = clip->broadcastHeader();
            out.write(reinterpret_cast<const char *>(header.data()), long(header.size()));
            out.write(reinterpret_cast<const char *>(packet.data()), long(packet.size()));
            std::vector<uint8_t> next;
            for (size_t i = key + 1; i < clip->packetCount(); ++i) {
                ASSERT_TRUE(clip->packetAt(i, next));
                out.write(reinterpret_cast<const char *>(next.data()), long(next.size()));
            }
        }
        // Reads only the first video frame of a file that starts at the trimmed packet; "1" means
        // that frame is a key frame.
        const ProcessResult probe
            = runProcess({ "ffprobe", "-v", "error", "-select_streams", "v", "-read_intervals", "%+#1",
                             "-show_entries", "frame=key_frame", "-of", "csv=p=0", file },
                30);
        EXPECT_EQ(probe.err, "");
        EXPECT_EQ(probe.out.substr(0, 2), "1\n");
    }
    // The clip has key frames sharing a packet with the frames before them.
    EXPECT_GT(trimmed, 0);
}

// Damaged packets are refused, never read past their end.
TEST(AsfClipTest, RefusesDamagedPackets)
{
    const auto clip = loopClip(true);
    ASSERT_TRUE(clip);
    std::vector<uint8_t> good;
    // Packet 5 is used as a well-formed packet that holds at least one payload.
    ASSERT_TRUE(clip->packetAt(5, good));
    AsfClip::ParsedPacket parsed;
    ASSERT_TRUE(AsfClip::parsePacket(good.data(), good.size(), parsed));
    ASSERT_GT(parsed.payloads.size(), 0u);

    struct Damage {
        const char *name;
        std::function<void(std::vector<uint8_t> &)> apply;
    };
    const Damage damages[] = {
        { "cut to 8 bytes", [](std::vector<uint8_t> &p) { p.resize(8); } },
        { "cut inside the payloads", [&](std::vector<uint8_t> &p) { p.resize(parsed.sendTimePos + 12); } },
        { "error correction length type set", [](std::vector<uint8_t> &p) { p[0] |= 0x60; } },
        { "padding longer than the packet",
            [](std::vector<uint8_t> &p) {
                // A 4-byte padding length field holding a huge value.
                size_t pos = (p[0] & 0x80) ? 1 + (p[0] & 0x0F) : 0;
                // Sets both padding-length bits, which selects a 4-byte padding length.
                p[pos] = uint8_t((p[pos] & ~0x18) | 0x18);
                p[pos] &= uint8_t(~0x66); // no packet length, no sequence
                // The padding length starts two bytes on, after the length-type flags and the
                // property flags. All 0xFF makes it far larger than the packet.
                for (int i = 0; i < 4; ++i)
                    p[pos + 2 + i] = 0xFF;
            } },
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> packet = good;
        d.apply(packet);
        // parsed is reused and may hold leftovers; only the false result is checked.
        EXPECT_FALSE(AsfClip::parsePacket(packet.data(), packet.size(), parsed));
    }
}

} // namespace
