// TobinRun running an assembled script image headless: the script's reports
// reach standard error and a run that ended in a script error exits non-zero.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "parts/engine/library/parts_library.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"

using testsupport::TempFolder;

namespace {

class ScriptRunTest : public ::testing::Test {
protected:
    testsupport::ProcessResult RunScript(const std::string& source)
    {
        game_.Write("TobinStart.ini",
                    "GameName = \"Script Game\"\nBootName = \"ScriptRunTest" + std::to_string(::getpid()) +
                        "\"\nCodeName = \"Game.jab\"\n");
        return testsupport::RunScriptProcess(source, game_, home_);
    }

    TempFolder home_;
    TempFolder game_;
};

TEST_F(ScriptRunTest, MainReturningIsReportedAndTheRunEndsWithAFailureCode)
{
    const auto result = RunScript(R"(
main main
func twice int
  arg int x
  SH_LOCALREF x
  PUSH 2
  MUL
  RETURN
end
func main void
  PUSH 21
  CALLFUNC twice
  RETURN
end
)");
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_NE(result.standardError.find("main関数の処理が終わりました"), std::string::npos) << result.standardError;
}

TEST_F(ScriptRunTest, AnUndefinedOpcodeStopsTheRun)
{
    const auto result = RunScript("main main\nfunc main void\n  43\n  RETURN\nend\n");
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_NE(result.standardError.find("未定義命令コード【 43 】が現れました"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(result.standardError.find("main関数の処理が終わりました"), std::string::npos) << result.standardError;
}

TEST_F(ScriptRunTest, AnErrorInTheGlobalConstructorLeavesTheMachineHaltedAndFailsTheRun)
{
    const auto result = RunScript("main main\nfunc 0 void\n  43\n  RETURN\nend\nfunc main void\n  RETURN\nend\n");
    EXPECT_EQ(result.exitCode, 1) << result.standardError;
    EXPECT_NE(result.standardError.find("未定義命令コード【 43 】が現れました"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(result.standardError.find("main関数の処理が終わりました"), std::string::npos) << result.standardError;
}

// A warning answered "stop", the headless answer, ends the run with 1 as an
// error does.
TEST_F(ScriptRunTest, AWarningThatStopsTheRunFailsIt)
{
    // Saves under function checksum 1 and exits with 0.
    const std::string saver = "main main\nfunc main void crc=1\nlocal int l0\nlocal int l1\n" +
        testsupport::Lines("S_PUSH \"key\"; S_PUSH \"s.sav\"; PUSH_LOCALPAGE; PUSH 1; CALLSYS 8; POP; "
                           "PUSH 0; CALLSYS 0; RETURN") +
        "end\n";
    struct Case {
        const char* name;
        std::function<void()> prepare; // runs before the script
        std::string body;              // of main, which spins after it
        const char* message;
    };
    const Case cases[] = {
        {"system.Error", {}, "S_PUSH \"careful\"; CALLSYS 15", "careful"},
        {"system.ResumeLoad asking past a save of other function checksums",
         [&] {
             const auto saved = RunScript(saver);
             EXPECT_EQ(saved.exitCode, 0) << saved.standardError;
         },
         "S_PUSH \"key\"; S_PUSH \"s.sav\"; CALLSYS 9",
         "セーブファイル【 s.sav 】\nの関数CRCが一致していないのでロードできません"},
        {"the parts engine's invalid part number",
         {},
         "PUSH 0; PUSH 1; CALLHLL PartsEngine PartsSetShow",
         "無効なパーツ番号【 0 】です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            c.prepare();
        const auto result = RunScript("main main\n" + partsengine::PartsEngineDeclaration() +
                                      "func main void crc=2\nlocal int l0\nlocal int l1\n" +
                                      testsupport::Lines(c.body + "; " + testsupport::kSpin + "; RETURN") + "end\n");
        EXPECT_EQ(result.exitCode, 1) << result.standardError;
        EXPECT_NE(result.standardError.find(c.message), std::string::npos) << result.standardError;
    }
}

// The main system hands the 3D engine's plug-ins to the parts engine: a 3D
// layer part is made with plug-in 0. Their sum names part 1, whose show flag
// is then set; a sum below 1 (no layer, no plug-in) is an invalid part
// number, which stops the run.
TEST_F(ScriptRunTest, AThreeDLayerPartGetsAPluginOfThe3DEngine)
{
    const auto result =
        RunScript("main main\n" + partsengine::PartsEngineDeclaration() + "func main void\n" +
                  testsupport::Lines("PUSH 5; PUSH 1; CALLHLL PartsEngine PartsCreate3DLayer; "
                                     "PUSH 5; PUSH 1; CALLHLL PartsEngine PartsGet3DLayerPluginNumber; ADD; "
                                     "PUSH 1; CALLHLL PartsEngine PartsSetShow; PUSH 0; CALLSYS 0; RETURN") +
                  "end\n");
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_EQ(result.standardError.find("無効なパーツ番号"), std::string::npos) << result.standardError;
}

} // namespace
