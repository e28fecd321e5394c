/*
 * Checks a list of 41 light parameters through reset, copy, save and load, then the text-to-float
 * conversion. Positions 0 to 32 have fixed defaults that a reset restores, while 33 to 40 start at
 * zero and keep what they hold. Saved bytes are compared with blocks from litpfile, so the writer
 * and the reader are each held to the same outside layout. Loading resets the list before it reads
 * values, which is why a broken block leaves a mix of read values, defaults and kept entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine3d/foundation/string_to_float.h"
#include "engine3d/model/light_param_list.h"
#include "tools/litpc/litp_writer.h"

namespace sealengine {
namespace {

// The defaults by position, 0 to 32.
constexpr float kDefaults[33] = {
    1.0f, 1.0f,                               // 0, 1
    0.22f, 0.3f, 0.1f, 0.2f, 0.01f, 0.3f,     // 2 to 7
    -1.0f, -1.0f, 1.0f,                       // 8 to 10
    1.2f, 1.2f, 1.2f, 0.5f, 0.5f, 0.5f,       // 11 to 16
    0.3f, 0.3f, 0.3f,                         // 17 to 19
    0.25f, 1.25f, 0.05f, 140.0f,              // 20 to 23
    -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f,     // 24 to 29
    0.5f, 0.5f, 0.5f,                         // 30 to 32
};

// Distinct values, none a default: 100 + position.
std::vector<float> Distinct(std::size_t count = 41)
{
    std::vector<float> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(100.0f + static_cast<float>(i));
    return values;
}

void ExpectDefaultsThen(const CLightParamList& list, float from33)
{
    // A failed ASSERT here ends only this helper, not the calling test, but it does keep the
    // indexing below inside the list.
    ASSERT_EQ(list.Values().size(), 41u);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(list.Values()[i], kDefaults[i]) << "position " << i;
    for (int i = 33; i < 41; ++i)
        EXPECT_EQ(list.Values()[i], from33) << "position " << i;
}

TEST(LightParamListTest, NewListHoldsTheDefaultsAndZeros)
{
    CLightParamList list;
    ExpectDefaultsThen(list, 0.0f);
}

TEST(LightParamListTest, ResetRestoresZeroTo32AndKeeps33To40)
{
    CLightParamList list;
    list.Values() = Distinct();
    list.Values()[35] = 2.0f;
    list.Reset();
    std::vector<float> want(std::begin(kDefaults), std::end(kDefaults));
    // These are the distinct values 133 to 140 of positions 33 to 40, with the 2 written to
    // position 35 in place of 135.
    const std::vector<float> kept = {133, 134, 2, 136, 137, 138, 139, 140};
    want.insert(want.end(), kept.begin(), kept.end());
    EXPECT_EQ(list.Values(), want);
    // Any other length comes back to 41: new entries 0.0, surplus dropped.
    list.Values().resize(10);
    list.Reset();
    ExpectDefaultsThen(list, 0.0f);
    // The 9.0 entries fill positions 41 to 49 only, so after the surplus is dropped the zeros at
    // 33 to 40 are still there.
    list.Values().resize(50, 9.0f);
    list.Reset();
    ExpectDefaultsThen(list, 0.0f);
}

TEST(LightParamListTest, CopyFromNeedsAListOfTheSameLength)
{
    CLightParamList source, target;
    source.Values() = Distinct();
    EXPECT_FALSE(target.CopyFrom(nullptr));
    // The source now has 42 values against the target's 41. The refused copy must leave the target
    // untouched, which the defaults check below shows.
    source.Values().push_back(1.0f);
    EXPECT_FALSE(target.CopyFrom(&source));
    ExpectDefaultsThen(target, 0.0f);
    source.Values().pop_back();
    ASSERT_TRUE(target.CopyFrom(&source));
    EXPECT_EQ(target.Values(), Distinct());
}

TEST(LightParamListTest, SaveWritesTheWholeBlock)
{
    CLightParamList list;
    list.Values() = Distinct();
    fileimage::CFileImageMaker image;
    image.WriteU8(0xEE); // appended after what is there
    ASSERT_TRUE(list.Save(image));
    ASSERT_EQ(image.GetSize(), 1 + CLightParamList::kBlockSize);
    // Four tag bytes, four version bytes and 41 floats of four bytes: 4 + 4 + 164 = 172.
    EXPECT_EQ(CLightParamList::kBlockSize, 172u);
    const std::vector<unsigned char> block(image.GetBuffer().begin() + 1, image.GetBuffer().end());
    EXPECT_EQ(block, litpfile::WriteBlock(Distinct()));

    // A list of another length writes the header only and fails.
    list.Values().pop_back();
    fileimage::CFileImageMaker header;
    EXPECT_FALSE(list.Save(header));
    // WriteBlock with no values gives just the tag and version, 8 bytes, so a failed save still
    // leaves those in the image.
    EXPECT_EQ(header.GetBuffer(), litpfile::WriteBlock({}));
}

TEST(LightParamListTest, LoadReadsABlockAndResetsFirst)
{
    const std::vector<unsigned char> block = litpfile::WriteBlock(Distinct());
    CLightParamList list;
    fileimage::CFileImageAnalyser image(block.data(), block.size());
    ASSERT_TRUE(list.Load(image));
    EXPECT_EQ(list.Values(), Distinct());
    EXPECT_EQ(image.GetRemaining(), 0u);

    // Save gives the same bytes back.
    fileimage::CFileImageMaker again;
    ASSERT_TRUE(list.Save(again));
    EXPECT_EQ(again.GetBuffer(), block);
}

TEST(LightParamListTest, BrokenBlocksFail)
{
    const std::vector<unsigned char> good = litpfile::WriteBlock(Distinct());
    std::vector<unsigned char> shortBlock;
    ASSERT_TRUE(litpfile::Damage("short", good, shortBlock));
    // A field that is cut short is not consumed, while a complete but wrong one is: three tag
    // bytes leave the reader at 0, a wrong tag at 4 and a wrong version at 8. After 20 values it
    // stands at 8 + 20 * 4 = 88. A block one byte short holds 40 whole values, so it stops at 168
    // with three bytes unread.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::size_t readValues; // positions that keep the values read
        std::size_t stopsAt;    // where the reader stands afterwards
    } cases[] = {
        {"empty", {}, 0, 0},
        {"three bytes of tag", {'L', 'I', 'T'}, 0, 0},
        {"first tag byte", litpfile::WriteBlock(Distinct(), 0, "lITP"), 0, 4},
        {"last tag byte", litpfile::WriteBlock(Distinct(), 0, "LITQ"), 0, 4},
        {"zero inside the tag", litpfile::WriteBlock(Distinct(), 0, std::string("LI\0P", 4)), 0, 4},
        {"tag only", {'L', 'I', 'T', 'P'}, 0, 4},
        {"version 1", litpfile::WriteBlock(Distinct(), 1), 0, 8},
        {"version -1", litpfile::WriteBlock(Distinct(), -1), 0, 8},
        {"header only", litpfile::WriteBlock({}), 0, 8},
        {"ends after 20 values", shortBlock, 20, 88},
        {"ends inside value 40", std::vector<unsigned char>(good.begin(), good.end() - 1), 40, 168},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLightParamList list;
        list.Values()[35] = 2.0f; // survives the reset inside the load
        fileimage::CFileImageAnalyser image(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(list.Load(image));
        EXPECT_EQ(image.GetPosition(), c.stopsAt);
        ASSERT_EQ(list.Values().size(), 41u);
        for (std::size_t i = 0; i < 41; ++i) {
            // Values read before the failure stay, and the rest show the state after the reset.
            // With 20 values read, position 19 is 119, position 20 is back to its default 0.25 and
            // position 35 keeps its 2. With 40 read, position 35 becomes 135 and only position 40
            // stays 0.
            const float want = i < c.readValues ? 100.0f + static_cast<float>(i)
                : i < 33                        ? kDefaults[i]
                : i == 35                       ? 2.0f
                                                : 0.0f;
            EXPECT_EQ(list.Values()[i], want) << "position " << i;
        }
    }
}

TEST(LightParamListTest, LastReferenceDeletes)
{
    // A new list already counts one reference for its creator. AddReference makes two, so the
    // second release below deletes the list and the pointer must not be used after it.
    auto* list = new CLightParamList;
    list->AddReference();
    list->ReleaseReference();
    EXPECT_EQ(list->Values().size(), 41u); // still alive; the leak check sees the last release
    list->ReleaseReference();
}

TEST(StringToFloatTest, ReadsOneLeadingFloat)
{
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number, so "  -2e1xyz" gives -20. Text without a number, empty text and null all give 0.
    struct Case {
        const char* text;
        float want;
    } cases[] = {{"1.5", 1.5f}, {"  -2e1xyz", -20.0f}, {"abc", 0.0f}, {"", 0.0f}, {nullptr, 0.0f}, {"\t7 8", 7.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(StringToFloat(c.text), c.want) << (c.text ? c.text : "(null)");
}

} // namespace
} // namespace sealengine
