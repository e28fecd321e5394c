/*
 * Calls the numbered system functions from small scripts and checks their results, their error
 * reports and their requests to the outside. The machine's system object stands in for the
 * surroundings: tests preset its time, folder or pump answer before the run and read its counters
 * for closes, resets and pumps afterwards. RunSteps serves where only the script matters, while
 * Run is used where the message loop has to end the program by itself. Debug output takes a
 * separate way through a sink into a list shared by this code.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/debug/debug_print.h"
#include "platform/text/sjis.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "tests/support/test_support.h"
#include "tests/support/script_machine.h"

namespace kelp3vm {
namespace {

using testsupport::kMainEnded;
using testsupport::MainProgram;
using testsupport::ScriptMachine;
using testsupport::WithSystem;

// The sink is a plain function without a context argument, so the lines have to be collected
// outside any object.
std::vector<std::string> g_debugLines;
// A null text is stored as an empty line, since a std::string cannot be built from null. The
// conversion makes the lines comparable with the UTF-8 literals of the tests.
void CollectDebugLine(const char* text) { g_debugLines.push_back(platform::text::CP932ToUTF8(text ? text : "")); }

// The debug print's receiver for the length of a test.
struct DebugLines {
    // The list outlives a single test, so it is emptied before the sink is installed.
    DebugLines()
    {
        g_debugLines.clear();
        SetDebugLogSink(&CollectDebugLine);
    }
    // Without this, output of later tests would still be collected.
    ~DebugLines() { SetDebugLogSink(nullptr); }
    // Joined without separators, so a text that arrives in several prints can still be found as a
    // whole.
    std::string All() const
    {
        std::string all;
        for (const std::string& line : g_debugLines)
            all += line;
        return all;
    }
};

// A path that cannot be queried counts as no folder.
bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(SystemCalls, UnimplementedNumbersReportTheirNumber)
{
    // The number appears in the report in decimal with its sign, so -1 also checks that a negative
    // number is reported and not used as an index.
    for (int number : {1, 3, 4, 29, -1}) {
        SCOPED_TRACE(number);
        ScriptMachine m(MainProgram("CALLSYS " + std::to_string(number)), WithSystem());
        m.RunSteps();
        EXPECT_TRUE(m.Reported("【 CALLSYS 】\n番号" + std::to_string(number) + "は実装されてません")) << m.errors;
        EXPECT_FALSE(m.Reported(kMainEnded));
    }
}

TEST(SystemCalls, PlainResults)
{
    testsupport::TempFolder folder;
    struct Case {
        const char* what;
        std::string code;
        std::vector<std::int32_t> stack;
    } cases[] = {
        {"sleep -1 returns at once", "PUSH -1; CALLSYS 21", {}},
        {"sleep 0", "PUSH 0; CALLSYS 21", {}},
        {"time", "CALLSYS 13", {4242}},
        {"not in debug mode", "CALLSYS 17", {0}},
        {"existing function", "S_PUSH \"main\"; CALLSYS 27", {1}},
        {"unknown function", "S_PUSH \"nothing\"; CALLSYS 27", {0}},
        {"existing file", "S_PUSH \"" + folder.Join("file.txt") + "\"; CALLSYS 10", {1}},
        {"folder is no file", "S_PUSH \"" + folder.Path() + "\"; CALLSYS 10", {0}},
        {"missing file", "S_PUSH \"" + folder.Join("none") + "\"; CALLSYS 10", {0}},
    };
    // The table above holds only the path, so it is enough that the file exists before the first
    // case runs.
    folder.Write("file.txt", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptMachine m(MainProgram(c.code), WithSystem());
        // A fixed time lets the result of CALLSYS 13 be compared exactly.
        m.system.time = 4242;
        m.RunSteps();
        EXPECT_TRUE(m.Reported(kMainEnded)) << m.errors;
        EXPECT_EQ(m.Stack(), c.stack);
    }
}

TEST(SystemCalls, TextResultsAreNewStringPages)
{
    testsupport::TempFolder folder;
    ScriptMachine m(MainProgram("CALLSYS 14; CALLSYS 12; PUSH 0; CALLSYS 19; PUSH 5; CALLSYS 19"), WithSystem());
    m.system.folder = folder.Path();
    m.RunSteps();
    const std::vector<std::int32_t> stack = m.Stack();
    // The indexing below needs all four words, so a wrong count has to end the test here.
    ASSERT_EQ(stack.size(), 4u) << m.errors;
    EXPECT_EQ(m.Text(stack[0]), "Game Name");
    // The returned text joins the parts with a backslash, while the folder on disk is looked up
    // through the host's own path.
    EXPECT_EQ(m.Text(stack[1]), folder.Path() + "\\SaveData");
    EXPECT_TRUE(IsFolder(folder.Join("SaveData"))); // created on the way
    EXPECT_EQ(m.Text(stack[2]), "main");
    EXPECT_EQ(m.Text(stack[3]), ""); // beyond the local-page stack
}

TEST(SystemCalls, FunctionStackNameOfAMethodIsTheStoredName)
{
    // The names are taken while the method runs: depth 0 is the method itself and depth 1 its
    // caller. Main spins after the call, so both string pages are still on the stack when the test
    // reads them.
    ScriptMachine m("main main\nstruct C\nend\nfunc main int\nlocal struct:C s\n" +
                        testsupport::Lines("SH_LOCALCREATE s C; SH_LOCALREF s; CALLMETHOD C@f; spin: JUMP spin") +
                        "end\nfunc C@f void\n" + testsupport::Lines("PUSH 0; CALLSYS 19; PUSH 1; CALLSYS 19; RETURN") +
                        "end\n",
                    WithSystem());
    m.RunSteps(200);
    const std::vector<std::int32_t> stack = m.Stack();
    ASSERT_EQ(stack.size(), 2u) << m.errors;
    EXPECT_EQ(m.Text(stack[0]), "C@f");
    EXPECT_EQ(m.Text(stack[1]), "main");
}

TEST(SystemCalls, OutputPrintsOnlyInDebugModeAndKeepsThePage)
{
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // Declared before the machine and therefore destroyed after it, so whatever the machine
        // prints while going down still has a receiver.
        DebugLines lines;
        ScriptMachine m(MainProgram("S_PUSH \"hello %d\"; CALLSYS 6"), WithSystem(debug ? 7 : -1));
        m.RunSteps();
        ASSERT_EQ(m.Stack().size(), 1u) << m.errors;
        EXPECT_EQ(m.Text(m.Stack()[0]), "hello %d");
        // The flag doubles as the expectation: the text must be found with a debug key of 7 and
        // must be absent with -1. The page stays on the stack in both rounds.
        EXPECT_EQ(lines.All().find("hello %d") != std::string::npos, debug) << lines.All();
    }
}

TEST(SystemCalls, MessageBoxShowsFormatCharactersAsTheyAre)
{
    // If the text were used as a format, %d and %s would ask for arguments that do not exist. The
    // exact match proves that it is passed on as data.
    ScriptMachine m(MainProgram("S_PUSH \"100%d %s\"; CALLSYS 7"), WithSystem());
    m.RunSteps();
    EXPECT_TRUE(m.Reported("100%d %s")) << m.errors;
    ASSERT_EQ(m.Stack().size(), 1u);
    EXPECT_EQ(m.Text(m.Stack()[0]), "100%d %s");
}

TEST(SystemCalls, MissingStringPagesAreReportedUnderTheCallName)
{
    struct Case {
        const char* code;
        const char* report;
    } cases[] = {
        {"PUSH 999; CALLSYS 6", "ページの取得に失敗１:999：命令コード【 system.Output 】"},
        {"PUSH 999; CALLSYS 15", "ページの取得に失敗１:999：命令コード【 system.Error 】"},
        {"PUSH 999; CALLSYS 10", "【 system.ExistFile 】命令\n関数ページの取得に失敗999"},
        {"PUSH 999; CALLSYS 27", "【 system.ExistFunc 】命令\n関数ページの取得に失敗999"},
    };
    // The bad page number is taken off the stack before the report, so nothing remains in any of
    // the four cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ScriptMachine m(MainProgram(c.code), WithSystem());
        m.RunSteps();
        EXPECT_TRUE(m.Reported(c.report)) << m.errors;
        EXPECT_TRUE(m.Stack().empty());
    }
}

TEST(SystemCalls, ErrorIsContinuableAndKeepsThePage)
{
    // The headless dialog answers "stop": the script halts after the call pushed the page back.
    ScriptMachine m(MainProgram("S_PUSH \"careful\"; CALLSYS 15"), WithSystem());
    m.RunSteps();
    EXPECT_TRUE(m.Reported("careful")) << m.errors;
    EXPECT_FALSE(m.Reported(kMainEnded));
    ASSERT_EQ(m.Stack().size(), 1u);
    EXPECT_EQ(m.Text(m.Stack()[0]), "careful");
}

TEST(SystemCalls, ExitClosesTheWindowAndHalts)
{
    // The 3 is consumed by the call and PUSH 1 behind it is not reached, which is why the stack is
    // empty. The halt also has to come without the report that main ended.
    ScriptMachine m(MainProgram("PUSH 3; CALLSYS 0; PUSH 1"), WithSystem());
    m.RunSteps();
    EXPECT_EQ(m.system.closes, 1);
    EXPECT_FALSE(m.vm->IsExecuting());
    EXPECT_TRUE(m.Stack().empty());
    EXPECT_FALSE(m.Reported(kMainEnded));
}

// A halted machine pumps what is queued before it idles: the run ends without
// a sleep after system.Exit (the close is queued) and after a headless script
// error (the loop posts the quit with code 1 and takes it on the next pump).
TEST(SystemCalls, ExitAndHeadlessScriptErrorEndTheRunWithoutSleeping)
{
    {
        ScriptMachine m(MainProgram("PUSH 0; CALLSYS 0"), WithSystem());
        int sleeps = 0;
        // Counting in place of the real sleeper makes an idle wait visible without spending the
        // time.
        m->SetIdleSleeper([&](std::uint32_t) { ++sleeps; });
        m.system.onPump = [&](int) { return m.system.closes == 0; }; // a window asked to close pumps false
        m.Run();
        EXPECT_EQ(m.system.closes, 1);
        EXPECT_EQ(m.system.pumps, 1);
        EXPECT_EQ(sleeps, 0);
        EXPECT_EQ(m->RunState(), CJaffaVM::kStopped);
    }
    {
        platform::window::Message message;
        // The message queue is shared by the whole process. A quit left over from an earlier test
        // would be mistaken for the one expected here.
        while (platform::window::PeekMessage(message)) {}
        ScriptMachine m(MainProgram("43"), WithSystem());
        int sleeps = 0;
        int quitCode = -1;
        m->SetIdleSleeper([&](std::uint32_t) { ++sleeps; });
        // Each pump empties the queue and remembers the quit code. It starts at -1, so the pump
        // answers true until a quit arrives and false once the code is 1. The first pump finds no
        // quit and the second takes it, which gives the two pumps expected below.
        m.system.onPump = [&](int) {
            while (platform::window::PeekMessage(message))
                if (message.message == platform::window::WM_QUIT)
                    quitCode = static_cast<int>(message.wparam);
            return quitCode < 0;
        };
        m.Run();
        EXPECT_TRUE(m.Reported("未定義命令コード【 43 】が現れました")) << m.errors;
        EXPECT_EQ(quitCode, 1);
        EXPECT_EQ(m.system.pumps, 2);
        EXPECT_EQ(sleeps, 0);
        EXPECT_EQ(m->RunState(), CJaffaVM::kStopped);
    }
}

TEST(SystemCalls, ResetPausesAndRequestsAReset)
{
    ScriptMachine m(MainProgram("CALLSYS 5"), WithSystem());
    m.RunSteps();
    EXPECT_EQ(m.system.resets, 1);
    EXPECT_FALSE(m.vm->IsDebugRunning());
}

TEST(SystemCalls, ClosedWindowInTheMessageLoopEndsTheRun)
{
    ScriptMachine m(MainProgram("loop: CALLSYS 20; JUMP loop"), WithSystem());
    // The pump passes its running number, so the third call is the first to answer false. The
    // script loops forever and has no other way out: a machine that ignored the answer would never
    // return from Run.
    m.system.onPump = [](int n) { return n < 3; };
    m.Run();
    EXPECT_EQ(m.system.pumps, 3);
    EXPECT_EQ(m.vm->RunState(), CJaffaVM::kStopped);
    EXPECT_FALSE(m.Reported(kMainEnded));
}

TEST(SystemCalls, OpenWebHandsTheAddressOn)
{
    ScriptMachine m(MainProgram("S_PUSH \"http://example.test/\"; CALLSYS 11"), WithSystem());
    m.RunSteps();
    // The system object records the address instead of opening it, so the test can compare the
    // text that was handed over.
    EXPECT_EQ(m.system.opened, std::vector<std::string>{"http://example.test/"});
    EXPECT_TRUE(m.Stack().empty());
}

TEST(SystemCalls, GroupSaveWithoutGroupNameWritesNothing)
{
    testsupport::TempFolder folder;
    // Local 0 starts at 5 so that the second 0 on the stack must have been written by the call.
    // The first 0 is the answer of the call itself.
    ScriptMachine m(MainProgram("SH_LOCALASSIGN 0 5; S_PUSH \"key\"; S_PUSH \"g.sav\"; S_PUSH \"\"; PUSH_LOCALPAGE; "
                                "PUSH 0; CALLSYS 24; SH_LOCALREF 0"),
                    WithSystem());
    m.system.folder = folder.Path();
    m.RunSteps();
    EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{0, 0}));
    struct stat info {};
    // A failing query means that no file was created.
    EXPECT_NE(stat(folder.Join("SaveData/g.sav").c_str(), &info), 0);
}

TEST(SystemCalls, CommentCallsFailOnAMissingArray)
{
    // Both calls take a key, a file name and an array page, and 999 names no page. The name in the
    // report depends on the number, and all three operands are gone from the stack after the
    // failure.
    for (int number : {22, 23}) {
        SCOPED_TRACE(number);
        ScriptMachine m(MainProgram("S_PUSH \"key\"; S_PUSH \"s.sav\"; PUSH 999; CALLSYS " + std::to_string(number)),
                        WithSystem());
        m.RunSteps();
        const std::string name = number == 22 ? "system.ResumeWriteComment" : "system.ResumeReadComment";
        EXPECT_TRUE(m.Reported(name + "に失敗しました")) << m.errors;
        EXPECT_TRUE(m.Stack().empty());
    }
}

} // namespace
} // namespace kelp3vm
