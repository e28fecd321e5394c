#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"
#include "tests/support/script_machine.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"

namespace kelp3vm {
namespace {

using platform::text::Sjis;
using testsupport::Case;
using testsupport::kMainEnded;
using testsupport::Lines;
using testsupport::RunCases;
using testsupport::RunProgram;

int LiveStringPages(CJaffaVM& vm)
{
    int count = 0;
    for (int i = 0; i < vm.PageManager().GetTableSize(); ++i) {
        const CPage* page = vm.PageManager().GetPage(i);
        count += page && page->GetKind() == kPageString;
    }
    return count;
}

const char* const kSwitchTables = R"(switch I int default=d
  case 1 a
  case -7 b
end
switch N int
  case 1 a
end
switch S string default=d
  case "A" a
  case "あ" b
end
switch SN string
  case "A" a
end
)";

// Pushes with `push`, switches with `instruction`; each target leaves its own mark, falling through leaves 100.
std::string Switch(const std::string& push, const std::string& instruction)
{
    return push + "; " + instruction +
        "; PUSH 100; JUMP out; a: PUSH 1; JUMP out; b: PUSH 2; JUMP out; d: PUSH 3; out:";
}

TEST(SwitchInstructions, IntegerAndStringCases)
{
    RunCases(
        {
            {Switch("PUSH 1", "CMD_SWITCH I"), {1}},
            {Switch("PUSH -7", "CMD_SWITCH I"), {2}},
            {Switch("PUSH 5", "CMD_SWITCH I"), {3}},
            {Switch("PUSH 5", "CMD_SWITCH N"), {100}}, // no default: on after the instruction, value consumed
            {Switch("PUSH 0", "CMD_SWITCH S"), {100}}, // a string table never jumps here, default or not
            {Switch("S_PUSH \"A\"", "CMD_STRSWITCH S"), {1}},
            {Switch("S_PUSH \"あ\"", "CMD_STRSWITCH S"), {2}},
            {Switch("S_PUSH \"a\"", "CMD_STRSWITCH S"), {3}}, // exact bytes: "a" is not "A"
            {Switch("S_PUSH \"a\"", "CMD_STRSWITCH SN"), {100}},
            {Switch("S_PUSH \"A\"", "CMD_STRSWITCH I"), {100}},
        },
        kSwitchTables);
}

TEST(SwitchInstructions, BadTablesAndPagesAreReported)
{
    RunCases(
        {
            {Switch("PUSH 1", "CMD_SWITCH 4"), {}, "無効なswitchテーブルです。命令コード【 CMD_SWITCH 】"},
            {Switch("S_PUSH \"A\"", "CMD_STRSWITCH -1"), {}, "無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】"},
            {Switch("PUSH 9999", "CMD_STRSWITCH S"), {}, "ページの取得に失敗：命令コード【 CMD_STRSWITCH】"},
            // The frame's own page is no string: it is refused, not released from under the function.
            {Switch("PUSH_LOCALPAGE", "CMD_STRSWITCH S"), {}, "ページの取得に失敗：命令コード【 CMD_STRSWITCH】"},
        },
        kSwitchTables);
}

TEST(SwitchInstructions, StringSwitchReleasesItsPage)
{
    const testsupport::Outcome out =
        RunProgram(std::string("main main\n") + kSwitchTables + "func main int\n" +
                       Lines(Switch("S_PUSH \"A\"; DUP", "CMD_STRSWITCH SN") + "; PUSH 0; RETURN") + "end\n",
                   [](CJaffaVM& vm) { EXPECT_EQ(LiveStringPages(vm), 0); });
    ASSERT_EQ(out.stack.size(), 2u);
    EXPECT_EQ(out.stack[1], 1);
}

const char* const kScenarioProgram = R"(main main
func main int
  PUSH 7
  CALLFUNC sub
  PUSH 99
  PUSH 0
  RETURN
end
func sub void
  PUSH 42
  S_PUSH "%s"
  CMD_SJUMP
  PUSH 98
  RETURN
end
func scen int scenario
arg int a
  SH_LOCALREF a
  43
end
func plain int
arg int a
  PUSH 0
  RETURN
end
)";

std::string ScenarioProgram(const std::string& name)
{
    std::string program = kScenarioProgram;
    program.replace(program.find("%s"), 2, name);
    return program;
}

TEST(ScenarioJump, UnwindsEveryFrameAndEntersTheScenarioFunction)
{
    // The scenario function stops at an undefined opcode, so the stacks are seen as it found them.
    const testsupport::Outcome out = RunProgram(ScenarioProgram("scen"), [](CJaffaVM& vm) {
        std::int32_t bottom = 0;
        EXPECT_EQ(vm.LocalPages().Size(), 2u); // the bottom entry and the scenario function's frame
        EXPECT_EQ(vm.CallKinds().Size(), 2u);
        ASSERT_EQ(vm.ReturnOffsets().Size(), 2u);
        vm.ReturnOffsets().At(1, bottom);
        EXPECT_EQ(bottom, -1);
        EXPECT_EQ(LiveStringPages(vm), 0);
    });
    // Main's 7 stays on the operand stack; the scenario function took 42 as its argument.
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{7, 42}));
    EXPECT_NE(out.errors.find("未定義命令コード【 43 】"), std::string::npos) << out.errors;
}

TEST(ScenarioJump, FailuresAreReported)
{
    const std::pair<std::string, std::string> cases[] = {
        {"nope", "関数【 nope 】は存在しません"},
        {"plain", "関数【 plain 】はシナリオ関数ではないのでジャンプできません"},
    };
    for (const auto& [name, error] : cases) {
        const testsupport::Outcome out = RunProgram(ScenarioProgram(name));
        EXPECT_NE(out.errors.find(error), std::string::npos) << out.errors;
        EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
    }
    RunCases({{"PUSH 9999; CMD_SJUMP", {}, "ページの取得に失敗１：命令コード【 CMD_SJUMP 】"},
              {"PUSH_LOCALPAGE; CMD_SJUMP", {}, "ページの取得に失敗１：命令コード【 CMD_SJUMP 】"}});
}

const char* const kJumpTargets = R"(func one void
arg int w
  PUSH_GLOBALPAGE
  PUSH 0
  SH_LOCALREF w
  ASSIGN
  POP
  RETURN
end
func two void
arg int a
arg int b
  RETURN
end
)";

TEST(OnJump, CallsTheTargetWithOneWord)
{
    const std::string globals = "global int g0\n";
    RunCases({{"PUSH 5; ONJUMP; SH_GLOBALREF 0", {5}}}, "ojmp one\n" + globals, "", kJumpTargets);
    RunCases({{"PUSH 1; PUSH 5; ONJUMP; SH_GLOBALREF 0", {1, 0}}}, "ojmp two\n" + globals, "", kJumpTargets);
    RunCases({{"PUSH 5; ONJUMP", {5}}}, "ojmp -1\n", "", kJumpTargets); // none: nothing popped
    RunCases({{"PUSH 5; ONJUMP", {}, "存在しない関数番号99：命令コード【 ONJUMP 】"}}, "ojmp 99\n");
    // Without the chunk the target is function 0: main here takes no word, so the word is only dropped.
    RunCases({{"PUSH 5; ONJUMP", {}}});

    // ... and a first function taking one word is called.
    const testsupport::Outcome out = RunProgram("main main\n" + globals + kJumpTargets + "func main int\n" +
                                                Lines("PUSH 6; ONJUMP; SH_GLOBALREF 0; PUSH 0; RETURN") + "end\n");
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{6}));
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
}

const char* const kMessages = "message \"hello\"\nmessage \"あい\"\n";

const char* const kMessageFunctions = R"(func onmsg void
arg string s
arg int count
arg int m
  SH_LOCALREF s
  PUSH 0
  C_REF
  SH_LOCALREF count
  SH_LOCALREF m
  RETURN
end
func two void
arg string s
arg int count
  RETURN
end
)";

TEST(MessageInstruction, HandsEachTextToTheMessageFunction)
{
    const std::string head = std::string(kMessages) + "msgf onmsg\n";
    const testsupport::Outcome out = RunProgram(
        "main main\n" + head + "func main int\n" + Lines("MSG 0; MSG 1; PUSH 0; RETURN") + "end\n" + kMessageFunctions,
        [](CJaffaVM& vm) { EXPECT_EQ(LiveStringPages(vm), 0); }); // each frame released its text
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{'h', 2, 0, 0xA082, 2, 1}));
    EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
}

TEST(MessageInstruction, WithoutAFittingFunction)
{
    RunCases({{"PUSH 3; MSG 1", {3}}}, kMessages); // no message function: the operand is all it takes
    RunCases({{"MSG 0", {}, "存在しない関数番号99：命令コード【 CallMessage 】"}},
             std::string(kMessages) + "msgf 99\n");

    // Another argument count: not called, and its text page does not outlive the instruction.
    const std::string head = std::string(kMessages) + "msgf two\n";
    const testsupport::Outcome out = RunProgram(
        "main main\n" + head + "func main int\n" + Lines("PUSH 3; MSG 0; PUSH 0; RETURN") + "end\n" + kMessageFunctions,
        [](CJaffaVM& vm) { EXPECT_EQ(LiveStringPages(vm), 0); });
    EXPECT_EQ(out.stack, (std::vector<std::int32_t>{3}));
}

TEST(CharacterInstructions, ReadByCharacterIndex)
{
    const std::string text = "S_PUSH \"あb\"; "; // 0x82 0xA0 'b'
    RunCases({
        {text + "DUP; PUSH 0; C_REF; SWAP; DUP; PUSH 1; C_REF; SWAP; DUP; PUSH 2; C_REF; SWAP; PUSH -1; C_REF",
         {0xA082, 'b', 0, 0}},
        // A lead byte cut by the end of the text is one character of one byte.
        {"S_PUSH \"ab\"; DUP; PUSH 1; PUSH 0x82; C_ASSIGN; POP; DUP; PUSH 1; C_REF; SWAP; PUSH 2; C_REF", {0x82, 0}},
        {"PUSH 9999; PUSH 0; C_REF", {}, "ページエラー：命令コード【 C_REF 】"},
        {"PUSH 9999; PUSH 0; PUSH 65; C_ASSIGN", {}, "ページエラー：命令コード【 C_ASSIGN 】"},
        {"PUSH_LOCALPAGE; PUSH 0; PUSH 65; C_ASSIGN", {}, "ページエラー：命令コード【 C_ASSIGN 】"},
    });
}

TEST(CharacterInstructions, AssignResizesTheTextByCharacterWidth)
{
    struct AssignCase {
        const char* text;
        std::int32_t index, code;
        std::string result; // Shift-JIS bytes
    };
    const std::string a = Sjis("あ"); // 0x82 0xA0
    const AssignCase cases[] = {
        {"あb", 0, 'x', "xb"}, // one byte over two: one byte shorter
        {"あb", 0, 0x8382,
         "\x82\x83"
         "b"},                     // two over two: low byte first
        {"あb", 1, 0xA082, a + a}, // two over one: the text grows
        {"ab", 0, 0xA082, a + "b"},
        {"あb", 1, 0, a},         // 0 ends the text
        {"あb", 2, 'x', a + "b"}, // past the end: unchanged
        {"あb", -1, 'x', a + "b"},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.index) + " " + std::to_string(c.code));
        std::string text;
        const std::string code = "S_PUSH \"" + std::string(c.text) + "\"; DUP; PUSH " + std::to_string(c.index) +
            "; PUSH " + std::to_string(c.code) + "; C_ASSIGN; PUSH 0; RETURN";
        const testsupport::Outcome out =
            RunProgram("main main\nfunc main int\n" + Lines(code) + "end\n", [&](CJaffaVM& vm) {
                const CPage* page =
                    vm.OperandStack().Size() ? vm.PageManager().GetPage(vm.OperandStack().CopyUsed()[0]) : nullptr;
                ASSERT_NE(page, nullptr);
                text.assign(page->GetText(), static_cast<std::size_t>(page->GetTextLength()));
            });
        ASSERT_EQ(out.stack.size(), 2u) << out.errors;
        EXPECT_EQ(out.stack[1], c.code); // the code is pushed whether or not a character was there
        EXPECT_EQ(text, c.result);
    }
}

struct ScopedAnswer {
    explicit ScopedAnswer(platform::ui::MessageAnswer answer)
    {
        platform::ui::SetMessageAnswerProvider([this, answer](const platform::ui::MessageBoxRequest& request) {
            shown.push_back(request.text);
            return answer;
        });
    }
    ~ScopedAnswer() { platform::ui::SetMessageAnswerProvider(nullptr); }
    std::vector<std::string> shown;
};

std::string Assert(int condition)
{
    return "PUSH " + std::to_string(condition) + "; S_PUSH \"a == b\"; S_PUSH \"main.jaf\"; PUSH 12; ASSERT; PUSH 5";
}

TEST(AssertInstruction, AsksOnlyWhenTheConditionFails)
{
    using platform::ui::MessageAnswer;
    {
        ScopedAnswer box(MessageAnswer::Cancel);
        RunCases({{Assert(1), {5}}, {Assert(-3), {5}}});
        EXPECT_TRUE(box.shown.empty());
    }
    {
        ScopedAnswer box(MessageAnswer::Ok);
        const testsupport::Outcome out =
            RunProgram("main main\nfunc main int\n" + Lines(Assert(0) + "; PUSH 0; RETURN") + "end\n",
                       [](CJaffaVM& vm) { EXPECT_EQ(LiveStringPages(vm), 0); });
        EXPECT_EQ(out.stack, (std::vector<std::int32_t>{5}));
        EXPECT_NE(out.errors.find(kMainEnded), std::string::npos) << out.errors;
        // Outside debug mode the expression text is not shown.
        EXPECT_EQ(box.shown, (std::vector<std::string>{"【 main.jaf(12) 】\n\nＶＭを続行しますか？"}));
    }
    {
        ScopedAnswer box(MessageAnswer::Cancel);
        const testsupport::Outcome out =
            RunProgram("main main\nfunc main int\n" + Lines(Assert(0) + "; PUSH 0; RETURN") + "end\n");
        EXPECT_TRUE(out.stack.empty()); // halted at the assertion
        EXPECT_EQ(out.errors.find(kMainEnded), std::string::npos) << out.errors;
        EXPECT_EQ(box.shown.size(), 1u);
    }
    RunCases(
        {{"PUSH 0; PUSH 9999; S_PUSH \"f\"; PUSH 3; ASSERT", {}, "ページの取得に失敗１:9999：命令コード【 ASSERT 】"},
         {"PUSH 0; S_PUSH \"x\"; PUSH 9999; PUSH 3; ASSERT", {}, "命令コード【 ASSERT 】"}});
}

} // namespace
} // namespace kelp3vm
