// The executable started in a game folder, as a player or a development tool starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/fs/fs.h"
#include "platform/text/sjis.h"
#include "startup/dual_boot.h"
#include "tests/support/test_support.h"
#include "tools/qinasm/assembler.h"
#include "tests/support/build_paths.h"

using testsupport::RunProcess;
using testsupport::TempFolder;

namespace {

const std::string kExe = testsupport::RunExe();
const std::string kFixtures = testsupport::FixtureDir();

class TobinRunTest : public ::testing::Test {
public: // the table of failed starts prepares folders through the fixture
    std::vector<std::string> Env() const { return testsupport::HeadlessEnvironment(home_); }
    void WriteIni(const std::string& extra = "") const
    {
        game_.Write("TobinStart.ini", "GameName = \"Test Game\"\nBootName = \"" + bootName_ + "\"\n" + extra);
    }

    // Assembles a script into "Game.jab", the image the start-up file names.
    void WriteGame(const std::string& source, const std::string& extra = "") const
    {
        game_.Write("Game.jab", Image(source));
        WriteIni("CodeName = \"Game.jab\"\n" + extra);
    }
    static std::string Image(const std::string& source)
    {
        qinasm::AssembleOutput out;
        std::string error;
        EXPECT_TRUE(qinasm::Assemble(source, out, error)) << error;
        return std::string(out.image.begin(), out.image.end());
    }

    TempFolder home_;
    TempFolder game_;
    std::string bootName_ = "TobinRunTest" + std::to_string(::getpid());
};

const std::string kExitProgram = "main main\nfunc main void\n  PUSH 0\n  CALLSYS 0\n  RETURN\nend\n";

TEST_F(TobinRunTest, AScriptEndingWithSystemExitEndsWithZero)
{
    WriteGame(kExitProgram);
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
}

// The display library (and the ~50 libraries it pulls in) is mapped only when
// a display is used: what the dynamic loader opens for a headless run says so.
// Neither the display library nor the HTTP one (each pulls in dozens more) is
// mapped by a run that does not use it, nor the math library by a run that
// computes nothing with it (the sanitizers' run time maps that one itself).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST_F(TobinRunTest, AHeadlessRunMapsNoLibraryItDoesNotCall)
{
    WriteGame(kExitProgram);
    TempFolder trace;
    std::vector<std::string> env = Env();
    env.push_back("LD_DEBUG=files");
    env.push_back("LD_DEBUG_OUTPUT=" + trace.Join("loader"));
    const auto result = RunProcess(kExe, {}, game_.Path(), env);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    std::string opened;
    for (const auto& entry : std::filesystem::directory_iterator(trace.Path()))
        opened += testsupport::ReadWholeFile(entry.path().string());
    EXPECT_NE(opened.find("libc.so"), std::string::npos) << "no loader trace";
    EXPECT_EQ(opened.find("libSDL2"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("libcurl"), std::string::npos) << opened;
    if (!kSanitized) { // the sanitizers' run time maps the math library itself
        EXPECT_EQ(opened.find("libm.so"), std::string::npos) << opened;
    }
}

// Every start that fails ends with 1 after its message: a launcher tells it
// from a game that ran and quit.
TEST_F(TobinRunTest, EveryFailedStartEndsWithOneAfterItsMessage)
{
    struct Case {
        const char* name;
        std::function<void(TobinRunTest&)> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"no start-up file", [](TobinRunTest&) {}, "TobinStart.ini 】の読み込みに失敗しました"},
        {"malformed start-up file",
         [](TobinRunTest& t) { t.game_.Write("TobinStart.ini", "GameName = \"Test Game\"\nGameName\n"); },
         "TobinStart.ini"},
        {"script image refused",
         [](TobinRunTest& t) {
             t.WriteIni("CodeName = \"Game.jab\"\n");
             t.game_.Write("Game.jab", "not an image");
         },
         "】の解析に失敗しました"},
        {"debug file refused",
         [](TobinRunTest& t) {
             t.WriteGame(kExitProgram);
             t.game_.Write("Game.DebugA", "JDBG");
         },
         "デバッグファイルの解析に失敗しました"},
        {"no main function", [](TobinRunTest& t) { t.WriteGame("main 99\nfunc main void\n  RETURN\nend\n"); },
         "存在しない関数番号99"},
        {"component refused its data",
         [](TobinRunTest& t) {
             t.WriteGame(kExitProgram);
             t.game_.Write("Game.ex", "not a data table");
         },
         "外部定義ファイルの解析に失敗しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(game_.Path()))
            std::filesystem::remove_all(entry.path());
        c.prepare(*this);
        const auto result = RunProcess(kExe, {}, game_.Path(), Env());
        EXPECT_EQ(result.exitCode, 1) << result.standardError;
        EXPECT_NE(result.standardError.find(c.message), std::string::npos) << result.standardError;
    }
}

TEST_F(TobinRunTest, SecondInstanceOfTheSameGameIsRefused)
{
    WriteIni();
    testsupport::ScopedEnv sameLockFolder("XDG_RUNTIME_DIR", home_.Path());
    kelp0::CDualBoot first;
    ASSERT_TRUE(first.Check(bootName_.c_str()));
    const auto result = RunProcess(kExe, {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 1);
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
    WriteGame(kExitProgram, "DLL = \"Plugins\"\nLoadDLL = { \"plugin_library.so\" }\n");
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
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.standardError.find("DLL【 missing.so 】の読み込みに失敗しました"), std::string::npos);
    EXPECT_NE(result.standardError.find("コンポーネントの初期化に失敗しました"), std::string::npos);
}

TEST_F(TobinRunTest, StartupFileBesideTheExecutableMakesThatFolderTheBase)
{
    TempFolder install;
    testsupport::CopyFile(kExe, install.Join("TobinRun"));
    ::chmod(install.Join("TobinRun").c_str(), 0755);
    install.Write("Game.jab", Image(kExitProgram));
    install.Write("TobinStart.ini",
                  "GameName = \"Beside\"\nBootName = \"" + bootName_ +
                      "\"\nCodeName = \"Game.jab\"\nLoadDLL = { \"plugin_library.so\" }\n");
    testsupport::CopyFile(kFixtures + "/plugin_library.so", install.Join("plugin_library.so"));
    const auto result = RunProcess(install.Join("TobinRun"), {}, game_.Path(), Env());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    // The plug-in writes into the current folder, which became the executable's.
    EXPECT_EQ(testsupport::ReadWholeFile(install.Join("plugin_called.txt")), "Beside\n");
}

} // namespace
