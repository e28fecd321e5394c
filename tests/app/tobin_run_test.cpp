// The executable started in a game folder, as a player or a development tool starts it.
#include <gtest/gtest.h>

#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "startup/dual_boot.h"
#include "tests/support/test_support.h"

using testsupport::RunProcess;
using testsupport::TempFolder;

namespace {

const std::string kExe = TOBIN_RUN_EXE;
const std::string kFixtures = TOBIN_FIXTURE_DIR;

class TobinRunTest : public ::testing::Test {
protected:
    std::vector<std::string> Env() const { return testsupport::HeadlessEnvironment(home_); }
    void WriteIni(const std::string& extra = "") const
    {
        game_.Write("TobinStart.ini", "GameName = \"Test Game\"\nBootName = \"" + bootName_ + "\"\n" + extra);
    }

    TempFolder home_;
    TempFolder game_;
    std::string bootName_ = "TobinRunTest" + std::to_string(::getpid());
};

TEST_F(TobinRunTest, StartsReadsSettingsAndEndsWithZero)
{
    WriteIni();
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

TEST_F(TobinRunTest, WithoutStartupFileItFailsWithTheReadMessage)
{
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("TobinStart.ini"), std::string::npos) << result.standardError;
    EXPECT_NE(result.standardError.find("の読み込みに失敗しました"), std::string::npos) << result.standardError;
}

TEST_F(TobinRunTest, SecondInstanceOfTheSameGameIsRefused)
{
    WriteIni();
    testsupport::ScopedEnv sameLockFolder("XDG_RUNTIME_DIR", home_.Path());
    kelp0::CDualBoot first;
    ASSERT_TRUE(first.Check(bootName_.c_str()));
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("『Test Game』は、\n既に起動しています"), std::string::npos)
        << result.standardError;
}

TEST_F(TobinRunTest, PatchLibraryTakesOverTheRun)
{
    WriteIni();
    testsupport::CopyFile(kFixtures + "/patch_library.so", game_.Join("TobinRunPatch.dll"));
    const auto result = RunProcess(kExe, {"-D=abc", "plain"}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 42) << result.standardError;
    EXPECT_EQ(testsupport::ReadWholeFile(game_.Join("patch_ran.txt")), "1 0 -D=abc plain 10");
}

TEST_F(TobinRunTest, PatchLibraryWithoutRunPatchEndsWithZero)
{
    testsupport::CopyFile(kFixtures + "/plain_library.so", game_.Join("TobinRunPatch.dll"));
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

TEST_F(TobinRunTest, PluginLibraryReceivesTheSupplier)
{
    WriteIni("DLL = \"Plugins\"\nLoadDLL = { \"plugin_library.so\" }\n");
    game_.Write("Plugins/.keep", "");
    testsupport::CopyFile(kFixtures + "/plugin_library.so", game_.Join("Plugins/plugin_library.so"));
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(testsupport::ReadWholeFile(game_.Join("plugin_called.txt")), "Test Game\n");
}

TEST_F(TobinRunTest, MissingPluginLibraryStopsTheStart)
{
    WriteIni("LoadDLL = { \"missing.so\" }\n");
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("DLL【 missing.so 】の読み込みに失敗しました"), std::string::npos);
    EXPECT_NE(result.standardError.find("コンポーネントの初期化に失敗しました"), std::string::npos);
}

TEST_F(TobinRunTest, StartupFileBesideTheExecutableMakesThatFolderTheBase)
{
    TempFolder install;
    testsupport::CopyFile(kExe, install.Join("TobinRun"));
    ::chmod(install.Join("TobinRun").c_str(), 0755);
    install.Write("TobinStart.ini",
                  "GameName = \"Beside\"\nBootName = \"" + bootName_ + "\"\nLoadDLL = { \"plugin_library.so\" }\n");
    testsupport::CopyFile(kFixtures + "/plugin_library.so", install.Join("plugin_library.so"));
    const auto result = RunProcess(install.Join("TobinRun"), {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // The plug-in writes into the current folder, which became the executable's.
    EXPECT_EQ(testsupport::ReadWholeFile(install.Join("plugin_called.txt")), "Beside\n");
}

} // namespace
