/*
 * Exercises the main EX file component over a fake main system and a temporary game folder. The
 * fixture points the base folder there and sets up the registry, the system and the component; a
 * test then writes its EX data and calls LoadMainEXFile before reading values. Reads go through
 * direct calls on CMainEXFile or through numbered library calls, whose arguments are integers or
 * addresses cast to integers. In most of them a name is first turned into a handle, which then
 * leads to values, list elements and table cells.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "base/common/string_wrapper.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/ex/ex_text_compile.h"
#include "data/main_ex_file.h"
#include "startup/main_system_tools.h"
#include "tests/data/ex/ex_test_files.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

using common::CStringWrapper;
using mainex::CMainEXFile;

namespace {

// Handles from this value up belong to the table compiled from the text folder, smaller ones to
// the binary main file.
constexpr int kOffset = CMainEXFile::kDevelopmentOffset;

bool TextCompilerBuilt()
{
    // Compiles a one-line source as a probe; sizeof counts the terminating null, so 6 - 1 = 5
    // characters are passed.
    exfile::CDefineDataList list;
    std::string log;
    const char text[] = "A = 1";
    return exfile::CompileEXTextMemory(text, sizeof text - 1, list, log);
}

class MainEXFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system_.gameName = system_.regName = "Game";
        system_.codeName = "Game.qin";
        system_.saveFolder = "Save";
        previousBase_ = filesystem::GetBaseFolder();
        filesystem::SetBaseFolder(folder_.Path());
        // The order is registry, system, component. A failed ASSERT here ends SetUp and keeps the
        // test body from running, but TearDown still runs.
        ASSERT_TRUE(CreateMainSystemRegistry());
        ASSERT_TRUE(RegisterMainSystemObject(&system_));
        ASSERT_TRUE(kMainEXFileComponent.create({}));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse while folder_ still exists, since the fixture's members are
        // destroyed only after TearDown.
        kMainEXFileComponent.release();
        ReleaseMainSystemRegistry();
        filesystem::SetBaseFolder(previousBase_);
    }

    void WriteBinary(const std::vector<unsigned char>& bytes)
    {
        // The name has to match system_.codeName with its extension changed: Game.qin gives
        // Game.ex.
        folder_.Write("Game.ex", std::string(bytes.begin(), bytes.end()));
    }
    // mkdir makes a single level, so Data has to come before Data/EX.
    void WriteText(const std::string& text)
    {
        ::mkdir(folder_.Join("Data").c_str(), 0700);
        ::mkdir(folder_.Join("Data/EX").c_str(), 0700);
        folder_.Write("Data/EX/main.txtex", text);
    }
    CMainEXFile& Ex() { return *GetMainEXFileComponent(); }
    std::intptr_t Call(int function, std::vector<std::intptr_t> args)
    {
        // -99 stays visible if a function reports success without storing a result.
        std::intptr_t result = -99;
        // Pads the arguments with zeros to eight slots, so a function reading a slot the test left
        // out finds 0 instead of memory past the vector.
        args.resize(8);
        EXPECT_TRUE(kMainEXFileComponent.library->Call(function, args.data(), &result)) << function;
        return result;
    }
    // Objects travel to the library as plain addresses, so the string or slot must outlive the
    // call.
    static std::intptr_t W(IString& s) { return reinterpret_cast<std::intptr_t>(&s); }
    static std::intptr_t W(std::int32_t& slot) { return reinterpret_cast<std::intptr_t>(&slot); }

    testsupport::TempFolder folder_;
    testsupport::FakeMainSystem system_{{guids::IKelp0Ini2, guids::IDebugMode}};
    std::string previousBase_;
};

} // namespace

TEST_F(MainEXFileTest, StartUpLoadsTheBinaryNamedAfterTheCodeName)
{
    WriteBinary(extest::SampleFile());
    ASSERT_TRUE(LoadMainEXFile());
    CStringWrapper count("Count");
    const int h = Ex().GetHandle(&count);
    EXPECT_EQ(Ex().GetInt(h), 42);
    // Outside debug mode a large handle goes to the main file, where it is invalid.
    EXPECT_FALSE(Ex().Exist(h + kOffset));
    // -1 stands for "no such row", because 0 is a valid row index.
    EXPECT_EQ(Ex().FindRowByIntKey(h + kOffset, 1), -1);
}

TEST_F(MainEXFileTest, MainSystemReadsSingleTexts)
{
    WriteBinary(extest::SampleFile());
    ASSERT_TRUE(LoadMainEXFile());
    kelp0::CEXFile reader;
    EXPECT_EQ(reader.GetString("Title", "def"), "Hello");
    EXPECT_EQ(reader.GetString("Count", "def"), ""); // present, but no text
    // The default is used only for a name that is absent, not for one whose value has another
    // type.
    EXPECT_EQ(reader.GetString("Missing", "def"), "def");
}

TEST_F(MainEXFileTest, StartUpFailsWithoutSettingsOrWithABadFile)
{
    // Without the settings interface the load fails before any file matters; the later call with
    // one argument makes the system answer for it again.
    system_.Answer(guids::IKelp0Ini2, false);
    EXPECT_FALSE(LoadMainEXFile());
    system_.Answer(guids::IKelp0Ini2);
    ASSERT_TRUE(LoadMainEXFile()); // no file: an empty table
    CStringWrapper count("Count"), out("keep");
    EXPECT_EQ(Ex().GetHandle(&count), 0);
    // With an empty table no handle is valid, and a failed read leaves the caller's string as it
    // was.
    Ex().GetString(1, &out);
    EXPECT_STREQ(out.Get(), "keep");
    EXPECT_EQ(Ex().GetNumofTreeLeaf(&count), 0);

    WriteBinary({1, 2, 3});
    testsupport::MessageCapture capture;
    EXPECT_FALSE(LoadMainEXFile());
    EXPECT_FALSE(capture.texts.empty());
    EXPECT_FALSE(Ex().LoadMain(false, nullptr, "x"));
}

TEST_F(MainEXFileTest, ReloadShowsEachFailureAndAnswersTrue)
{
    WriteBinary(extest::SampleFile());
    ASSERT_TRUE(LoadMainEXFile());
    WriteBinary({1, 2, 3});
    // Capturing starts after the good load, so only messages of the reload are collected.
    testsupport::MessageCapture capture;
    // Function 0 reloads and answers 1 even though the file is now damaged; the failure shows only
    // in the messages.
    EXPECT_EQ(Call(0, {}), 1);
    ASSERT_FALSE(capture.texts.empty());
    EXPECT_EQ(capture.texts.back(), "外部定義ファイル【Data\\Define】の解析に失敗しました。");
}

TEST_F(MainEXFileTest, LibraryServesEveryFunction)
{
    WriteBinary(extest::SampleFile());
    ASSERT_TRUE(LoadMainEXFile());
    CStringWrapper count("Count"), rate("Rate"), title("Title"), items("Items"), chars("Chars"), menu("Menu");
    CStringWrapper id("id"), name("name"), pos("pos"), bob("Bob"), text("keep");
    const std::intptr_t hc = Call(1, {W(count)}), hr = Call(1, {W(rate)}), ht = Call(1, {W(title)});
    const std::intptr_t hi = Call(1, {W(items)}), hk = Call(1, {W(chars)});
    std::int32_t slot = 7;

    // Expected answers by function number. Handles run on from their container: element 0 of the
    // list is hi + 1, cell (0, 0) of the table hk + 1. Some functions take a row index and others
    // a key: function 7 counts 2 rows, yet function 12 accepts 2, because it is the key that
    // function 30 finds in row 1. "Bob" is never found as a key, since the key column holds
    // integers.
    struct Case {
        int function;
        std::vector<std::intptr_t> args;
        std::intptr_t result;
    } cases[] = {
        {2, {hi, 0}, hi + 1},
        {3, {hk, 0, 0}, hk + 1},
        {7, {hk}, 2},
        {8, {hi}, 3},
        {9, {ht}, exfile::kEXString},
        {10, {hi, 2}, exfile::kEXString},
        {11, {hk, 0, 2}, exfile::kEXTable},
        {12, {hk, 2, W(name)}, exfile::kEXString},
        {13, {hk, W(bob), W(name)}, 0},
        {14, {hk, 1, W(id)}, exfile::kEXInt},
        {15, {hc}, 1},
        {16, {hi, 5}, 0},
        {17, {hk, 1, 2}, 1},
        {18, {hk, 9, W(id)}, 0},
        {20, {hk, 0, W(pos)}, 1},
        {30, {hk, 2}, 1},
        {31, {hk, W(bob)}, -1},
        {41, {W(menu)}, 1},
        {42, {W(menu)}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.function, c.args), c.result) << c.function;

    EXPECT_EQ(Call(21, {hc, W(slot)}), 1);
    EXPECT_EQ(slot, 42);
    EXPECT_EQ(Call(21, {ht, W(slot)}), 1); // a string read as an int stores 0
    EXPECT_EQ(slot, 0);
    // The slot is an int32, so a float arrives as its bit pattern; memcpy reads it back without
    // converting the number.
    EXPECT_EQ(Call(22, {hr, W(slot)}), 1);
    float value;
    std::memcpy(&value, &slot, sizeof value);
    EXPECT_EQ(value, 1.5f);
    EXPECT_EQ(Call(23, {hc, W(text)}), 1); // a ref string keeps its text on a type mismatch
    EXPECT_STREQ(text.Get(), "keep");
    EXPECT_EQ(Call(23, {ht, W(text)}), 1);
    EXPECT_STREQ(text.Get(), "Hello");
    slot = 7;
    // A handle that leads nowhere answers 0 and must leave the slot alone, which is why it was
    // reset to 7.
    EXPECT_EQ(Call(21, {hc + 1000, W(slot)}), 0);
    EXPECT_EQ(slot, 7);
    // A null address for the result is refused with 0.
    EXPECT_EQ(Call(21, {hc, 0}), 0);
    EXPECT_EQ(Call(24, {hi, 0, W(slot)}), 1);
    EXPECT_EQ(slot, 10);
    EXPECT_EQ(Call(26, {hi, 2, W(text)}), 1);
    EXPECT_STREQ(text.Get(), "x");
    EXPECT_EQ(Call(27, {hk, 1, 0, W(slot)}), 1);
    EXPECT_EQ(slot, 2);
    // Function 34 takes key 1 and function 40 below takes row 0; both reach the same cell,
    // "Alice".
    EXPECT_EQ(Call(34, {hk, 1, W(name), W(text)}), 1);
    EXPECT_STREQ(text.Get(), "Alice");
    EXPECT_EQ(Call(35, {hk, W(bob), W(id), W(slot)}), 0);
    EXPECT_EQ(Call(38, {hk, 1, W(id), W(slot)}), 1);
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(Call(40, {hk, 0, W(name), W(text)}), 1);
    EXPECT_STREQ(text.Get(), "Alice");
    EXPECT_EQ(Call(43, {W(menu), 0, W(text)}), 1);
    EXPECT_STREQ(text.Get(), "File");
    // The menu has a single leaf, so index 1 is already past its end.
    EXPECT_EQ(Call(44, {W(menu), 1, W(text)}), 0);

    std::intptr_t result = 0;
    std::intptr_t args[4] = {};
    // Calls the library directly because Call expects success. 45 follows the highest number used
    // above, and both it and -1 must be refused.
    EXPECT_FALSE(kMainEXFileComponent.library->Call(45, args, &result));
    EXPECT_FALSE(kMainEXFileComponent.library->Call(-1, args, &result));
}

TEST_F(MainEXFileTest, DebugModeAsksTheTextFolderFirst)
{
    if (!TextCompilerBuilt())
        GTEST_SKIP() << "EX text compiler not built yet";
    // Count is in both sources, 42 in the binary and 7 in the text, so the value read tells which
    // one answered.
    WriteBinary(extest::SampleFile());
    WriteText("Count = 7\nOnlyText = 3\nList = [4, 5]\n");
    system_.debugMode = true;
    ASSERT_TRUE(LoadMainEXFile());

    CStringWrapper count("Count"), onlyText("OnlyText"), title("Title"), list("List");
    const int dev = Ex().GetHandle(&count);
    EXPECT_GE(dev, kOffset);
    EXPECT_EQ(Ex().GetInt(dev), 7);
    EXPECT_GE(Ex().GetHandle(&onlyText), kOffset);
    // A name missing from the text falls back to the main file and gets a handle below the offset.
    const int main = Ex().GetHandle(&title);
    EXPECT_LT(main, kOffset);
    CStringWrapper out;
    Ex().GetString(main, &out);
    EXPECT_STREQ(out.Get(), "Hello");
    const int devList = Ex().GetHandle(&list);
    EXPECT_EQ(Ex().GetListInt(devList, 1), 5);
    // An element handle carries the offset again, so it can be passed back in and still reach the
    // text table.
    const int element = Ex().GetListElementHandle(devList, 0);
    EXPECT_GE(element, kOffset);
    EXPECT_EQ(Ex().GetInt(element), 4);
    // Failure is a plain 0, not 0 + kOffset; otherwise callers testing for 0 would take it for a
    // valid handle.
    EXPECT_EQ(Ex().GetListElementHandle(devList, 2), 0);
    EXPECT_EQ(Ex().GetCellHandle(devList, 0, 0), 0);
}
