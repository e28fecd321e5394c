/*
 * Reads motion files built in memory and checks the tracks and keys that come out, or how the read
 * fails. The motfile helpers write a motion or damage one in a named way, some tests patch single
 * bytes by offset, and CMOTData::Read parses the result. A file is a 16-byte header followed by
 * tracks, each a zero-terminated name, two ids and 44-byte frame records. The fixture captures
 * reported errors, so tests can tell a quiet failure from one that shows a message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/bytes/byte_order.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/mot_data.h"
#include "platform/text/sjis.h"
#include "tests/support/seal_error_capture.h"
#include "tools/motc/mot_writer.h"

namespace sealengine {
namespace {

using Bytes = std::vector<unsigned char>;

bool Read(CMOTData& data, const Bytes& bytes) { return data.Read(bytes.data(), bytes.size()); }

// The rotation is passed in x, y, z, w order, although the file stores w first.
motfile::Key MakeKey(float tx, float ty, float tz, float qx, float qy, float qz, float qw)
{
    motfile::Key key;
    key.t[0] = tx, key.t[1] = ty, key.t[2] = tz;
    key.q[0] = qx, key.q[1] = qy, key.q[2] = qz, key.q[3] = qw;
    return key;
}

// Two tracks of two frames with every field distinct.
motfile::Motion TwoTracks()
{
    motfile::Motion m;
    m.frameCount = 2;
    // The first name is two bytes outside ASCII, so it also checks that names come back byte for
    // byte. The second track names the first as its parent through id 7.
    m.tracks.push_back({"\x8d\x98", 7, -1, {MakeKey(100, 0, 0, 0, 0, 0, 1), MakeKey(1, 2, 3, 0.5f, 0.5f, 0.5f, 0.5f)}});
    m.tracks.push_back({"arm", 8, 7, {MakeKey(0, -50, 25, 0, 1, 0, 0), MakeKey(4, 5, 6, 0.1f, 0.2f, 0.3f, 0.9f)}});
    return m;
}

// The reporter shows at once on this thread; every text is kept.
class MOTDataTest : public testing::Test {
protected:
    testsupport::SealErrorCapture boxes;
};

TEST_F(MOTDataTest, ReadsEveryField)
{
    CMOTData data;
    // Set before the read, because the stored translations come out already scaled: -50 in the
    // file becomes -1.27.
    data.unitScale = 0.0254f;
    EXPECT_EQ(data.version, -1);
    ASSERT_TRUE(Read(data, motfile::Write(TwoTracks())));
    EXPECT_EQ(data.version, 0);
    EXPECT_EQ(data.frameCount, 2);
    ASSERT_EQ(data.GetTrackCount(), 2);
    EXPECT_EQ(data.GetTrackName(0), "\x8d\x98");
    EXPECT_EQ(data.GetTrackName(1), "arm");
    // An index past the end or below zero gives an empty name instead of reaching outside the
    // tracks.
    EXPECT_EQ(data.GetTrackName(2), "");
    EXPECT_EQ(data.GetTrackName(-1), "");
    EXPECT_EQ(data.tracks[0].id, 7);
    EXPECT_EQ(data.tracks[0].parentId, -1);
    EXPECT_EQ(data.tracks[1].id, 8);
    EXPECT_EQ(data.tracks[1].parentId, 7);

    const struct {
        int track, frame;
        float t[3], q[4];
    } keys[] = {
        // 100 units of the file are 2.54 of the engine's; w = 1 alone is the identity.
        {0, 0, {2.54f, 0, 0}, {0, 0, 0, 1}},
        {0, 1, {0.0254f, 0.0508f, 0.0762f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {1, 0, {0, -1.27f, 0.635f}, {0, 1, 0, 0}},
        {1, 1, {0.1016f, 0.127f, 0.1524f}, {0.1f, 0.2f, 0.3f, 0.9f}},
    };
    for (const auto& k : keys) {
        ASSERT_EQ(data.tracks[k.track].keys.size(), 2u);
        const CSQT& key = data.tracks[k.track].keys[k.frame];
        SCOPED_TRACE(testing::Message() << "track " << k.track << " frame " << k.frame);
        EXPECT_FLOAT_EQ(key.translation.x, k.t[0]);
        EXPECT_FLOAT_EQ(key.translation.y, k.t[1]);
        EXPECT_FLOAT_EQ(key.translation.z, k.t[2]);
        // Rotations are copied unscaled and must match exactly, whereas the translations above
        // went through a multiplication and are compared with a tolerance.
        EXPECT_EQ(key.rotation.x, k.q[0]);
        EXPECT_EQ(key.rotation.y, k.q[1]);
        EXPECT_EQ(key.rotation.z, k.q[2]);
        EXPECT_EQ(key.rotation.w, k.q[3]);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MOTDataTest, RotationIsStoredWFirstAndReservedBytesAreSkipped)
{
    Bytes file = motfile::Write(TwoTracks());
    // The first frame record of the first track starts after the 16-byte
    // header, the 3-byte name and the id and parent id.
    const std::size_t frame = 16 + 3 + 8;
    // A frame record holds the translation in bytes 0 to 11, the rotation in 12 to 27 and 16
    // reserved bytes in 28 to 43.
    bytes::StoreF32(file.data() + frame + 12, 0.25f); // w
    bytes::StoreF32(file.data() + frame + 16, 0.75f); // x
    for (std::size_t i = 28; i < 44; ++i)
        file[frame + i] = 0xff;
    CMOTData data;
    ASSERT_TRUE(Read(data, file));
    EXPECT_EQ(data.tracks[0].keys[0].rotation.w, 0.25f);
    EXPECT_EQ(data.tracks[0].keys[0].rotation.x, 0.75f);
    // The second key starts 44 bytes after the first, so its intact value shows that the reserved
    // bytes were stepped over and not taken as data.
    EXPECT_EQ(data.tracks[0].keys[1].rotation.x, 0.5f);
}

TEST_F(MOTDataTest, EmptyAndNegativeTrackCountsReadAsNoTracks)
{
    for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        motfile::Motion m;
        m.frameCount = 30;
        Bytes file = motfile::Write(m);
        // The track count is the last header field, at offset 12. Zero or less means no tracks,
        // and the frame count before it is still kept.
        bytes::StoreI32(file.data() + 12, count);
        file.push_back(0x55); // bytes after the tracks are ignored
        CMOTData data;
        ASSERT_TRUE(Read(data, file)) << count;
        EXPECT_EQ(data.frameCount, 30);
        EXPECT_EQ(data.GetTrackCount(), 0);
    }
}

TEST_F(MOTDataTest, UnsupportedVersionIsReported)
{
    Bytes file;
    ASSERT_TRUE(motfile::Break("version-1", motfile::Walk(8), file));
    CMOTData data;
    EXPECT_FALSE(Read(data, file));
    // The rejected version is not stored; the field keeps the -1 it had before the read.
    EXPECT_EQ(data.version, -1);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "MOTファイル【 1 】には対応していません");
}

// Every broken file fails quietly, without sizing anything from its counts.
TEST_F(MOTDataTest, BrokenFilesFailWithoutAMessage)
{
    const motfile::Motion walk = motfile::Walk(8);
    const Bytes good = motfile::Write(walk);
    std::vector<std::pair<std::string, Bytes>> cases;
    for (const char* kind : {"short-frame", "bad-tag", "negative-frames", "huge-frames", "huge-tracks"}) {
        Bytes file;
        ASSERT_TRUE(motfile::Break(kind, walk, file)) << kind;
        cases.push_back({kind, file});
    }
    // A track count that fits the bytes only when each track's frames are
    // forgotten, and counts whose products overflow 32 bits.
    Bytes more = good;
    // The file holds five tracks, so its bytes end where the sixth would begin.
    bytes::StoreI32(more.data() + 12, 6);
    cases.push_back({"one track more", more});
    Bytes wide = good;
    bytes::StoreI32(wide.data() + 8, 0x05d1745e); // x 44 wraps to 40 in 32 bits
    cases.push_back({"wrapping frames", wide});
    cases.push_back({"no tag end", Bytes{'M', 'O', 'T'}});
    cases.push_back({"tag MOTX", Bytes{'M', 'O', 'T', 'X', 0, 0, 0, 0, 0}});
    cases.push_back({"tag MO", Bytes{'M', 'O', 0, 0, 0, 0, 0}});
    cases.push_back({"empty", Bytes{}});
    // In the header the cuts fall on the end of a 4-byte field or one byte before it. The cut at
    // 16 leaves a whole header with no track behind it, and the larger ones end inside the first
    // track.
    for (std::size_t cut : {4u, 7u, 8u, 11u, 12u, 15u, 16u, 19u, 23u, 27u})
        cases.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut)});
    for (const auto& [name, file] : cases) {
        CMOTData data;
        EXPECT_FALSE(Read(data, file)) << name;
        // The undamaged file has 8 frames per track, so more keys than that would mean a false
        // count had sized the vector.
        for (const MOTTrack& track : data.tracks)
            EXPECT_LE(track.keys.size(), 8u) << name;
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(MOTDataTest, ShortLastFrameKeepsTheTracksReadBefore)
{
    Bytes file;
    ASSERT_TRUE(motfile::Break("short-frame", motfile::Walk(8), file));
    CMOTData data;
    EXPECT_FALSE(Read(data, file));
    // The incomplete last track is still counted, but only the four before it are sure to have all
    // their keys.
    ASSERT_EQ(data.GetTrackCount(), 5);
    EXPECT_EQ(data.GetTrackName(3), "thigh_r");
    EXPECT_EQ(data.tracks[3].keys.size(), 8u);
    // Adding the missing byte back reads the whole file.
    file.push_back(0);
    EXPECT_TRUE(Read(data, file));
    EXPECT_EQ(data.tracks[4].keys.size(), 8u);
}

TEST_F(MOTDataTest, ZeroFramesReadTracksWithoutKeys)
{
    CMOTData data;
    // With no frames each track is just its name and ids, and the reader must still step correctly
    // from one to the next to reach the fifth name.
    ASSERT_TRUE(Read(data, motfile::Write(motfile::Walk(0))));
    EXPECT_EQ(data.frameCount, 0);
    ASSERT_EQ(data.GetTrackCount(), 5);
    EXPECT_EQ(data.GetTrackName(4), "shin_r");
    EXPECT_TRUE(data.tracks[4].keys.empty());
}

TEST_F(MOTDataTest, ReadingAgainReplacesTheTracks)
{
    CMOTData data;
    ASSERT_TRUE(Read(data, motfile::Write(motfile::Walk(3))));
    // One track with 4 keys must remain from the second file, not six tracks, and no keys carried
    // over from the first.
    ASSERT_TRUE(Read(data, motfile::Write(motfile::Swing(4))));
    ASSERT_EQ(data.GetTrackCount(), 1);
    EXPECT_EQ(data.GetTrackName(0), "swing");
    EXPECT_EQ(data.tracks[0].keys.size(), 4u);
}

} // namespace
} // namespace sealengine
