// Plug-in libraries named by the start-up file, and the debugger plug-ins.
#include <gtest/gtest.h>

#include "base/interfaces/i_debug_plugin.h"
#include "base/mainsystem/main_system_registry.h"
#include "devtools/debugger/analysis/dp_analysis.h"
#include "devtools/monitors/parts/dp_parts.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "startup/debug_plugin.h"
#include "startup/load_dll.h"
#include "tests/support/test_support.h"
#include "tests/support/build_paths.h"

namespace {

const std::string kFixtures = testsupport::FixtureDir();

// Message boxes print their text to standard error, in UTF-8, when there is no display.
std::string CapturedUTF8() { return testing::internal::GetCapturedStderr(); }

// Places copies of one library in the DLL folder, in a subfolder and, under another name, in the
// base folder, so that a test can choose where a name is found.
class LoadDLLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writing a small file creates the folder that the copy below needs.
        game_.Write("DLL/.keep", "");
        testsupport::CopyFile(kFixtures + "/plain_library.so", game_.Join("DLL/plain_library.so"));
        testsupport::CopyFile(kFixtures + "/plain_library.so", game_.Join("sub_plain.so"));
        game_.Write("Sub/.keep", "");
        testsupport::CopyFile(kFixtures + "/plain_library.so", game_.Join("Sub/plain_library.so"));
    }
    std::string Base() const { return platform::fs::FromNativePath(game_.Path()); }
    std::string DLLFolder() const { return Base() + "\\DLL"; }

    testsupport::TempFolder game_;
    // Declared after game_ and so destroyed first: the loader goes away before the folder its
    // libraries came from.
    kelp0::CLoadDLL dlls_;
};

TEST_F(LoadDLLTest, SameNameInTwoFoldersIsReportedOnceAndBothLoad)
{
    testing::internal::CaptureStderr();
    // The first name is found in the DLL folder and the second below the base folder. The
    // duplicate check looks at the file name without its folder; it only warns, so both load and
    // the call succeeds.
    EXPECT_TRUE(dlls_.LoadAll(DLLFolder(), Base(), nullptr, {"plain_library.so", "Sub\\plain_library.so"}, ""));
    const std::string out = CapturedUTF8();
    EXPECT_EQ(dlls_.LoadedCount(), 2u);
    const std::string message = "DLL【 plain_library.so 】は重複してロードされています";
    ASSERT_NE(out.find(message), std::string::npos) << out;
    // Searches again from just behind the first match to make sure there is no second message.
    EXPECT_EQ(out.find(message, out.find(message) + 1), std::string::npos) << out;
}

TEST_F(LoadDLLTest, LibraryWithoutTheSupplierExportLoadsSilentlyFromTheBaseFolder)
{
    testing::internal::CaptureStderr();
    // sub_plain.so is not in the DLL folder, so this load depends on the base folder being tried
    // as well.
    EXPECT_TRUE(dlls_.LoadAll(DLLFolder(), Base(), nullptr, {"sub_plain.so"}, ""));
    EXPECT_EQ(CapturedUTF8(), "");
    EXPECT_EQ(dlls_.LoadedCount(), 1u);
    dlls_.FreeAll();
    EXPECT_EQ(dlls_.LoadedCount(), 0u);
}

TEST_F(LoadDLLTest, MissingLibraryFailsAndKeepsTheOnesBefore)
{
    testing::internal::CaptureStderr();
    // sub_plain.so exists but comes after the missing name. The count of 1 shows that loading
    // stops at the failure and that the first library is not unloaded.
    EXPECT_FALSE(dlls_.LoadAll(DLLFolder(), Base(), nullptr, {"plain_library.so", "nowhere.so", "sub_plain.so"}, ""));
    EXPECT_NE(CapturedUTF8().find("DLL【 nowhere.so 】の読み込みに失敗しました"), std::string::npos);
    EXPECT_EQ(dlls_.LoadedCount(), 1u);
}

TEST_F(LoadDLLTest, NoLibrarySearchPathIsConsulted)
{
    // A bare system library name is not found outside the game's folders.
    testing::internal::CaptureStderr();
    // The system's loader would look up a bare name like this in its own folders, so the failure
    // shows that only full paths within the game are tried.
    EXPECT_FALSE(dlls_.LoadAll(DLLFolder(), Base(), nullptr, {"libz.so.1"}, ""));
    // The text is not checked, but the capture has to be closed before another can start.
    CapturedUTF8();
}

TEST(DebugPluginTest, UnknownNameAndSlotLimitAreReported)
{
    // The plug-in's object has to exist before Load asks for it by name.
    kDPPartsComponent.create({});
    kelp0::CDebugPlugin plugins;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugins.Load("DPNothing"));
    EXPECT_NE(CapturedUTF8().find("【 DPNothing 】不明なデバッグプラグインです"), std::string::npos);
    // Counting starts at 1 because the unknown name has already used up slot 0. The loop fills the
    // remaining nine, so the next Load finds no room.
    for (int i = 1; i < kelp0::CDebugPlugin::kSlotCount; ++i)
        EXPECT_TRUE(plugins.Load("DPParts"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugins.Load("DPParts"));
    EXPECT_NE(CapturedUTF8().find("10個以上のデバッグプラグインＤＬＬは読み込めません"), std::string::npos);
    // Slot 0 was taken without a plug-in behind it, and its caption is empty.
    EXPECT_EQ(plugins.GetMenuCaption(0), "");
    EXPECT_EQ(plugins.GetMenuCaption(1), platform::text::Sjis("ﾊﾟｰﾂ(&P)"));
    plugins.UnloadAll();
    EXPECT_EQ(plugins.GetSlot(1), nullptr);
    // UnloadAll empties the slots but leaves the count as it was.
    EXPECT_EQ(plugins.GetCount(), 10);
    kDPPartsComponent.release();
}

TEST(DebugPluginTest, DebuggerWithoutAMainSystemFailsItsInitAndKeepsItsSlot)
{
    // The main system is registered globally, so this precondition fails early if another test
    // left one behind.
    ASSERT_EQ(GetMainSystemObject(), nullptr);
    kDPAnalysisComponent.create({});
    kelp0::CDebugPlugin plugins;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugins.LoadAll());
    EXPECT_NE(CapturedUTF8().find("【 DPAnalysis 】の初期化に失敗しました"), std::string::npos);
    EXPECT_EQ(plugins.GetCount(), 1);
    EXPECT_EQ(plugins.GetMenuCaption(0), platform::text::Sjis("ﾃﾞﾊﾞｯｶﾞ(&D)"));
    // AddRef serves as a probe, as it returns the new count: one for the table, one for the slot
    // and one for this call. The slot thus still holds the plug-in although its Init failed.
    // Release takes the probe's own reference back.
    EXPECT_EQ(GetDPAnalysis()->AddRef(), 3); // the slot's and the table's
    GetDPAnalysis()->Release();
    plugins.UnloadAll();
    // With the slot's reference gone, the table's and the probe's remain.
    EXPECT_EQ(GetDPAnalysis()->AddRef(), 2);
    GetDPAnalysis()->Release();
    kDPAnalysisComponent.release();
}

TEST(DebugPluginTest, MissingObjectIsReported)
{
    // Makes sure that no object is left, whichever tests ran before.
    kDPAnalysisComponent.release();
    kelp0::CDebugPlugin plugins;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plugins.LoadAll());
    EXPECT_NE(CapturedUTF8().find("【 DPAnalysis 】のCreatePlugin関数が失敗しました"), std::string::npos);
    // The slot is counted even though no plug-in could be created for it.
    EXPECT_EQ(plugins.GetCount(), 1);
}

} // namespace
