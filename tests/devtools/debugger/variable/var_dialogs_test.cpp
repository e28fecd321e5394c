// The variable watch's settings, search, status line and value editor without windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devtools/debugger/variable/var_dialogs.h"
#include "devtools/debugger/variable/var_document.h"
#include "devtools/kit/window_geometry.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "tests/devtools/debugger/variable/fake_heap.h"
#include "tests/support/test_support.h"
#include "tools/debuginfo/group_file_writer.h"
#include "tools/regset/registry_assign.h"

namespace {

using dpvariable::CVarDocument;
using platform::text::Sjis;
using varwatchtest::FakeHeap;

// A document over globals "alpha", "beta", "alphabet", "gamma" in groups Sys and Game, its settings in a store of its
// own.
class WatchSettingsTest : public testing::Test {
protected:
    // Groups 0 and 1 always exist, and named ones follow in the order the file first mentions
    // them. Sys is therefore group 2 with globals 0 and 3, and Game is group 3 with globals 1 and
    // 2.
    void SetUp() override
    {
        heap.Kind(0, 0).Words({1, 2, 3, 4});
        heap.globals = {{10, "alpha"}, {10, "beta"}, {10, "alphabet"}, {10, "gamma"}};
        ASSERT_TRUE(doc.Attach(&heap));
        folder.Write(
            "G.DebugV",
            debuginfo::MakeGroupFile(
                {{"alpha", "s\\Sys\\a"}, {"beta", "s\\Game\\b"}, {"alphabet", "s\\Game\\c"}, {"gamma", "s\\Sys\\d"}}));
        ASSERT_TRUE(doc.Build(folder.Join("G.DebugV")));
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Store(const char* key, const std::vector<std::string>& assignments)
    {
        std::string error;
        for (const std::string& a : assignments)
            ASSERT_TRUE(regset::Assign(std::string("HKEY_CURRENT_USER\\") + key, a, error)) << error;
    }

    // Must be declared before config, whose initializer asks it for a path; members are built in
    // this order and destroyed in reverse.
    testsupport::TempFolder folder;
    testsupport::ScopedEnv config{"XDG_CONFIG_HOME", folder.Join("config")};
    // Declared before doc so that it outlives the document attached to it.
    FakeHeap heap;
    CVarDocument doc;
};

TEST_F(WatchSettingsTest, GroupFlagsWithoutTheKeyShowEveryGroup)
{
    // The key does not exist yet: every group reads as shown and the watch still opens.
    doc.SetGroupShown(2, false);
    // Group 2 was hidden just before, so this passes only if loading really sets the flag instead
    // of leaving it alone.
    dpvariable::LoadGroupFlags(doc);
    for (int i = 0; i < doc.GetGroupCount(); ++i)
        EXPECT_TRUE(doc.IsGroupShown(i)) << i;
    EXPECT_EQ(doc.GetVisibleGlobalCount(), 4);
}

TEST_F(WatchSettingsTest, GroupFlagsAreStoredByGroupName)
{
    Store(dpvariable::kMainKey, {"Game=0", "Sys=1"});
    dpvariable::LoadGroupFlags(doc);
    EXPECT_FALSE(doc.IsGroupShown(3));
    // Game is stored as 0, which hides beta and alphabet and leaves globals 0 and 3.
    EXPECT_EQ(doc.GetVisibleGlobals(), (std::vector<int>{0, 3}));
    dpvariable::ToggleGroup(doc, 2); // Sys off
    dpvariable::ToggleGroup(doc, 3); // Game on
    EXPECT_EQ(doc.GetVisibleGlobals(), (std::vector<int>{1, 2}));
    dpvariable::SaveGroupFlags(doc);
    platform::registry::Value value;
    const std::string key = std::string("HKEY_CURRENT_USER\\") + dpvariable::kMainKey;
    ASSERT_TRUE(platform::registry::ReadValue(key, "Sys", value));
    // A flag is stored as a four-byte little-endian number.
    EXPECT_EQ(value.bytes, (std::vector<unsigned char>{0, 0, 0, 0}));
    // The root group had no stored value before; saving writes the shown groups as well as the
    // hidden ones.
    ASSERT_TRUE(platform::registry::ReadValue(key, Sjis("ルート"), value));
    EXPECT_EQ(value.bytes, (std::vector<unsigned char>{1, 0, 0, 0}));
}

TEST_F(WatchSettingsTest, PlacementAndFontSizeDefaults)
{
    auto placement = dpvariable::LoadPlacement();
    // With nothing stored there is no x, only the default size.
    EXPECT_FALSE(placement.x);
    EXPECT_EQ(placement.width, 1024);
    EXPECT_EQ(placement.height, 768);
    EXPECT_EQ(dpvariable::LoadFontSize(), 16);
    // A negative x has to survive the round trip through the store.
    devkit::SaveGeometry(devkit::kWindowGeometry, {-5, 20, 800, 600}, dpvariable::kMainKey);
    dpvariable::SaveFontSize(12);
    placement = dpvariable::LoadPlacement();
    EXPECT_EQ(placement.x, -5);
    EXPECT_EQ(placement.height, 600);
    EXPECT_EQ(dpvariable::LoadFontSize(), 12);
    // The font size lives under its own key.
    platform::registry::Value value;
    EXPECT_FALSE(
        platform::registry::ReadValue(std::string("HKEY_CURRENT_USER\\") + dpvariable::kMainKey, "FontSize", value));
    EXPECT_EQ(dpvariable::FontSizeOfCommand(dpvariable::kCmdFontLarge), 20);
    EXPECT_EQ(dpvariable::RadioOfFontSize(12), dpvariable::kCmdFontSmall);
    // 14 matches none of the font commands, so no radio item is named.
    EXPECT_EQ(dpvariable::RadioOfFontSize(14), 0);
}

TEST_F(WatchSettingsTest, SearchHistoryKeepsSixteenNewestFirst)
{
    dpvariable::CSearchHistory history;
    for (int i = 0; i < 18; ++i)
        history.Add("t" + std::to_string(i));
    // Of t0 to t17 the two oldest, t0 and t1, have fallen out.
    ASSERT_EQ(history.Items().size(), 16u);
    EXPECT_EQ(history.Items().front(), "t17");
    EXPECT_EQ(history.Items().back(), "t2");
    // The first older entry that the text begins, letter case aside, leaves.
    history.Add("T1");
    // "T1" begins t17, the newest match, so t17 leaves. t16 also begins with it but stays, since
    // one addition removes one entry.
    EXPECT_EQ(history.Items()[0], "T1");
    EXPECT_EQ(std::count(history.Items().begin(), history.Items().end(), "t17"), 0);
    EXPECT_EQ(std::count(history.Items().begin(), history.Items().end(), "t16"), 1);
    history.Save();
    dpvariable::CSearchHistory loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Items(), history.Items());
}

TEST_F(WatchSettingsTest, SearchWalksTheVisibleRows)
{
    // Visible rows: alpha, beta, alphabet, gamma.
    struct Case {
        // The text is looked for anywhere in a name, case-sensitively: "mm" finds gamma, while
        // "Alpha" and the empty text find nothing.
        const char* text;
        // The row the search starts beside. With -1 it runs from the first row downward or from
        // the last row upward.
        int marked;
        bool upward;
        // -1 when no row matches. Downward from row 2 there is no wrap to row 0, but upward from
        // row 0 the search begins at the last row and finds 2.
        int found;
    } cases[] = {
        {"alpha", -1, false, 0}, {"alpha", 0, false, 2}, {"alpha", 2, false, -1},  {"alpha", -1, true, 2},
        {"alpha", 2, true, 0},   {"alpha", 0, true, 2},  {"Alpha", -1, false, -1}, {"", -1, false, -1},
        {"mm", 0, false, 3},     {"mm", 3, true, -1}, // the marked row itself is passed over
    };
    for (const Case& c : cases)
        EXPECT_EQ(dpvariable::FindGlobalRow(doc, c.text, c.marked, c.upward), c.found)
            << c.text << " " << c.marked << " " << c.upward;
}

TEST(WatchStatus, StatusLine)
{
    EXPECT_EQ(dpvariable::MakeStatusText(2047, "", ""), Sjis("ﾒﾓﾘ使用量 1 KB, ｶﾚﾝﾄ関数 = ???"));
    EXPECT_EQ(dpvariable::MakeStatusText(4096, "main", "Pos.name"),
              Sjis("ﾒﾓﾘ使用量 4 KB, ｶﾚﾝﾄ関数 = main, ｵﾌﾞｼﾞｪｸﾄ = Pos.name"));
}

TEST(WatchEditor, StartTextsAndParsing)
{
    FakeHeap heap;
    heap.Kind(0, 0);
    // The explicit length keeps the NUL in the page; a plain literal would end before it.
    heap.Kind(1, 2).Bytes(std::string("text\0", 5));
    CVarDocument doc;
    ASSERT_TRUE(doc.Attach(&heap));
    EXPECT_EQ(dpvariable::EditStartText(doc, kelp3vm::valuetype::kInt, -3), "-3");
    // The editor starts from the stored number and not from "true", so a word of 2 is not lost.
    EXPECT_EQ(dpvariable::EditStartText(doc, kelp3vm::valuetype::kBool, 2), "2");
    // 0x3F800000 is the bit pattern of 1.0f.
    EXPECT_EQ(dpvariable::EditStartText(doc, kelp3vm::valuetype::kFloat, 0x3F800000), "1.000000");
    EXPECT_EQ(dpvariable::EditStartText(doc, kelp3vm::valuetype::kString, 1), "text");
    // No start text means that a value of this type cannot be edited.
    EXPECT_EQ(dpvariable::EditStartText(doc, kelp3vm::valuetype::kFuncType, 0), std::nullopt);
    EXPECT_EQ(dpvariable::EditStartText(doc, 21, 1), std::nullopt);

    struct Case {
        int type;
        const char* text;
        // Empty when the text is refused and nothing may be written.
        std::optional<std::int32_t> word;
    } cases[] = {
        {kelp3vm::valuetype::kInt, "42", 42},
        {kelp3vm::valuetype::kInt, " -7x", -7},
        {kelp3vm::valuetype::kInt, "x7", std::nullopt},
        {kelp3vm::valuetype::kInt, "2147483647", 2147483647},
        {kelp3vm::valuetype::kInt, "2147483648", std::nullopt},
        {kelp3vm::valuetype::kInt, "-99999999999999999999", std::nullopt},
        {kelp3vm::valuetype::kBool, "5", 5},
        {kelp3vm::valuetype::kFloat, "1", 0x3F800000},
        {kelp3vm::valuetype::kFloat, "-", std::nullopt},
        {kelp3vm::valuetype::kFuncType, "1", std::nullopt},
    };
    // Parsing skips leading blanks and stops at the first character that does not fit, so " -7x"
    // gives -7, but at least one digit is needed. 2147483648 is one past the largest 32-bit int
    // and is refused rather than wrapped. A bool keeps its number, and a float returns its bits.
    for (const Case& c : cases)
        EXPECT_EQ(dpvariable::ParseEditedWord(c.type, c.text), c.word) << c.text;
}

} // namespace
