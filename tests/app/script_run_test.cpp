// TobinRun running an assembled script image headless: the script's reports
// reach standard error and a run that ended in a script error exits non-zero.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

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

} // namespace
