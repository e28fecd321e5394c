// The back CG records of a scene: names and numbers, and their byte image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine3d/scene/back_cg_model.h"

namespace sealengine {
namespace {

TEST(BackCGModel, NameAndNumberExcludeEachOtherAndBadIndicesFail)
{
    CBackCGModel model;
    ASSERT_EQ(model.Count(), 16);
    // Each setter clears the other's field: naming slot 2 turns its number 12 into -1, and the
    // number 7 then empties the name.
    EXPECT_TRUE(model.SetNumber(2, 12));
    EXPECT_TRUE(model.SetName(2, "sky"));
    EXPECT_EQ(model.records[2].cgNumber, -1);
    EXPECT_EQ(model.GetName(2), "sky");
    EXPECT_TRUE(model.SetNumber(2, 7));
    EXPECT_EQ(model.GetName(2), "");
    EXPECT_EQ(model.records[2].cgNumber, 7);

    model.records[15].position = {1, 2, 3};
    EXPECT_EQ(model.GetPosition(15).z, 3.0f);
    // One below, one past and far past the 16 slots. The setters report false, and the getters
    // fall back to an empty name, a zero position or null.
    for (int bad : {-1, 16, 1 << 30}) {
        EXPECT_FALSE(model.SetName(bad, "x")) << bad;
        EXPECT_FALSE(model.SetNumber(bad, 1)) << bad;
        EXPECT_EQ(model.GetName(bad), "") << bad;
        EXPECT_EQ(model.GetPosition(bad).x, 0.0f) << bad;
        EXPECT_EQ(model.Record(bad), nullptr) << bad;
    }
}

// Pins the byte image of one record: little-endian values without padding, after a 32-bit count.
// The name takes its length plus a NUL, so this record has 2 + 29 = 31 bytes and the image 35. The
// scroll factor is not set here and shows its default of 1.
TEST(BackCGModel, RecordLayout)
{
    CBackCGModel model;
    model.records.resize(1);
    BackCGRecord& r = model.records[0];
    r.name = "A";
    r.cgNumber = 5;
    r.alpha = 0.5f;
    r.position = {1, 0, -2};
    r.sizeFactor = 2;
    r.visible = false;
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(model.Write(image));
    const std::vector<unsigned char> expected{
        1,   0, 0,    0,    // count
        'A', 0,             // name
        5,   0, 0,    0,    // CG number
        0,   0, 0,    0x3F, // alpha 0.5
        0,   0, 0x80, 0x3F, // x 1.0
        0,   0, 0,    0,    // y 0.0
        0,   0, 0,    0xC0, // z -2.0
        0,   0, 0,    0x40, // size factor 2.0
        0,   0, 0x80, 0x3F, // scroll factor 1.0
        0,                  // not visible
    };
    EXPECT_EQ(image.GetBuffer(), expected);
}

TEST(BackCGModel, WriteThenReadKeepsEveryField)
{
    // Slot 0 has a name, slot 1 a number and slot 2 neither, so the round trip covers set fields
    // as well as defaults.
    CBackCGModel written;
    written.records.resize(3);
    written.SetName(0, "cloud");
    written.records[0].alpha = 0.25f;
    written.records[0].position = {10, 20, 30};
    written.SetNumber(1, 42);
    written.records[1].scrollFactor = -1.5f;
    written.records[1].visible = false;
    written.records[2].sizeFactor = 3;
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(written.Write(image));

    CBackCGModel read; // 16 records before the load
    fileimage::CFileImageAnalyser analyser(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(read.Read(analyser));
    EXPECT_TRUE(analyser.AtEnd());
    ASSERT_EQ(read.Count(), 3) << "the image's count of slots";
    for (int i = 0; i < 3; ++i) {
        const BackCGRecord &a = written.records[std::size_t(i)], &b = read.records[std::size_t(i)];
        EXPECT_EQ(a.name, b.name) << i;
        EXPECT_EQ(a.cgNumber, b.cgNumber) << i;
        EXPECT_EQ(a.alpha, b.alpha) << i;
        EXPECT_EQ(a.position.x, b.position.x) << i;
        EXPECT_EQ(a.position.y, b.position.y) << i;
        EXPECT_EQ(a.position.z, b.position.z) << i;
        EXPECT_EQ(a.sizeFactor, b.sizeFactor) << i;
        EXPECT_EQ(a.scrollFactor, b.scrollFactor) << i;
        EXPECT_EQ(a.visible, b.visible) << i;
    }
    EXPECT_FALSE(read.SetName(3, "x")) << "slot 3 is gone";
}

// Every count that the rest of the image cannot hold fails before the list
// changes (a record takes at least 30 bytes); a field cut short fails the read.
TEST(BackCGModel, ReadRefusesBadCountsAndCutRecords)
{
    // Builds the image of two records with the same name. Besides the name's characters a record
    // takes 1 byte for the NUL, 4 for the number, 24 for six floats and 1 for the visible flag, 30
    // in all; with eight letters it is 38 and the image 4 + 76 = 80.
    const auto imageOf = [](const char* name) {
        CBackCGModel source;
        source.records.resize(2);
        source.SetName(0, name);
        source.SetName(1, name);
        fileimage::CFileImageMaker image;
        source.Write(image);
        return image.GetBuffer();
    };
    const std::vector<unsigned char> shortest = imageOf(""), named = imageOf("abcdefgh");
    ASSERT_EQ(shortest.size(), 4u + 2 * 30u);
    // Overwrites the leading count, low byte first, and leaves the records as they are.
    const auto withCount = [](std::vector<unsigned char> b, std::int32_t count) {
        for (int i = 0; i < 4; ++i)
            b[std::size_t(i)] = static_cast<unsigned char>(std::uint32_t(count) >> (8 * i));
        return b;
    };
    const auto cut = [](const std::vector<unsigned char>& b, std::size_t less) {
        return std::vector<unsigned char>(b.begin(), b.end() - std::ptrdiff_t(less));
    };
    std::vector<unsigned char> unended = withCount(named, 1);
    unended.resize(4);
    unended.resize(4 + 40, 'n'); // room enough for a record, but no NUL

    // countAfter tells how far the read got. It stays 16, as in a new model, when the count check
    // fails: 3 records need 90 bytes and 60 are there. It becomes the image's count when a later
    // field fails: the named image less 1 byte still has 75 for two records, more than the 60
    // required, so the list is resized before the missing byte is noticed.
    const struct {
        const char* what;
        std::vector<unsigned char> image;
        bool ok;
        int countAfter;
    } cases[] = {
        {"two shortest records", shortest, true, 2},
        {"no records", withCount(shortest, 0), true, 0},
        {"negative count", withCount(shortest, -1), false, 16},
        {"most negative count", withCount(shortest, INT32_MIN), false, 16},
        {"huge count", withCount(shortest, 0x7FFFFFFF), false, 16},
        {"one more than the bytes hold", withCount(shortest, 3), false, 16},
        {"shortest records, one byte short", cut(shortest, 1), false, 16},
        {"count cut", cut(shortest, shortest.size() - 3), false, 16},
        {"second visible byte cut", cut(named, 1), false, 2},
        {"second scroll factor cut", cut(named, 3), false, 2},
        {"name without its end", unended, false, 1},
    };
    for (const auto& c : cases) {
        CBackCGModel model;
        fileimage::CFileImageAnalyser analyser(c.image.data(), c.image.size());
        EXPECT_EQ(model.Read(analyser), c.ok) << c.what;
        EXPECT_EQ(model.Count(), c.countAfter) << c.what;
    }
}

TEST(BackCGModel, VisibleIsTrueOnlyForOne)
{
    CBackCGModel source;
    source.records.resize(1);
    fileimage::CFileImageMaker image;
    source.Write(image);
    for (unsigned char byte : {0, 1, 2, 255}) {
        // With one record the last byte of the image is its visible flag. 2 and 255 must load as
        // false too, so being nonzero is not enough.
        image.GetBuffer().back() = byte;
        CBackCGModel model;
        fileimage::CFileImageAnalyser analyser(image.GetBuffer().data(), image.GetSize());
        ASSERT_TRUE(model.Read(analyser));
        EXPECT_EQ(model.records[0].visible, byte == 1) << int(byte);
    }
}

} // namespace
} // namespace sealengine
