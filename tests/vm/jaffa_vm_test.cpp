/*
 * Runs small assembled script programs on a CJaffaVM and checks what they leave behind: the
 * operand stack, the run state and the text of reported errors. Most call tests use a
 * ScriptMachine, which keeps the halted machine in vm and its error output in errors; the start,
 * dialog and robustness tests create the machine themselves and end with Release. Reports are read
 * from captured stderr or, while a ScopedDialogs lives, from the dialogs it collects. The dialog
 * provider and the VM factory are global settings, so they are set back to null after use. The two
 * stack classes are also tested on their own, without a machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/interfaces/i_main_system.h"
#include "base/usernotice/vm_error_dialog.h"
#include "platform/text/sjis.h"
#include "platform/ui/dialog_provider.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_support.h"
#include "vm/instructions/instruction_table.h"
#include "vm/int_stack.h"
#include "vm/jaffa_vm.h"
#include "vm/jaffa_vm_module.h"
#include "base/component/script_library.h"
#include "vm/kelp3vm_library.h"
#include "vm/vm_stack.h"

namespace kelp3vm {
namespace {

using testsupport::AssembleScript;
using testsupport::kMainEnded;
using testsupport::ScriptMachine;

const char* const kDepthLimit = "関数呼び出しの深さ制限に到達しました";

using testsupport::kRunToHalt;

TEST(VMStacks, OperandStackIsCheckedAndKeepsArrayOrder)
{
    // Room for four words: three go in, and a further two would need five.
    CVMStack stack(4);
    const std::int32_t words[3] = {1, 2, 3};
    ASSERT_TRUE(stack.PushArray(words, 3));
    std::int32_t top = 0;
    ASSERT_TRUE(stack.Peek(top));
    EXPECT_EQ(top, 1);                       // words[0] comes off first
    EXPECT_FALSE(stack.PushArray(words, 2)); // would overflow: refused whole
    EXPECT_EQ(stack.Size(), 3u);
    std::int32_t out[3] = {};
    // PushArray leaves words[0] on top and PopArray fills out[0] first, so an array comes back in
    // its own order.
    ASSERT_TRUE(stack.PopArray(out, 3));
    EXPECT_EQ(std::vector<std::int32_t>(out, out + 3), std::vector<std::int32_t>({1, 2, 3}));
    EXPECT_FALSE(stack.Pop(top));
    EXPECT_FALSE(stack.PopArray(out, 1));

    // The stack is empty at this point, so the six words read back below can only come from
    // Restore.
    stack.Restore({5, 6, 7, 8, 9, 10}); // larger than the block: it grows
    EXPECT_EQ(stack.CopyUsed(), std::vector<std::int32_t>({5, 6, 7, 8, 9, 10}));
    EXPECT_GE(stack.Capacity(), 6u);
}

TEST(VMStacks, IntStackHoldsTwoHundredFiftySixAndRoundTripsItsImage)
{
    CIntStack stack;
    // The values 0 to 255 fill the stack, so the next push must fail and the copy's top must later
    // be 255.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(stack.Push(i));
    EXPECT_FALSE(stack.Push(256));
    std::vector<unsigned char> bytes;
    stack.Write(bytes);
    // A four-byte count followed by four bytes for each entry: 4 + 256 * 4 = 1028.
    ASSERT_EQ(bytes.size(), 4u + 256 * 4);

    CIntStack copy;
    ASSERT_TRUE(copy.Read(bytes.data(), bytes.size()));
    std::int32_t top = 0;
    ASSERT_TRUE(copy.Top(top));
    EXPECT_EQ(top, 255);
    EXPECT_EQ(copy.Size(), 256u);

    CIntStack truncated;
    truncated.Push(7);
    EXPECT_FALSE(truncated.Read(bytes.data(), bytes.size() - 1));
    EXPECT_EQ(truncated.Size(), 1u);                     // unchanged after a failed read
    // The count is little-endian: 1 + 1 * 256 = 257, one more than the stack can hold.
    const unsigned char tooMany[4] = {0x01, 0x01, 0, 0}; // 257 entries announced
    EXPECT_FALSE(truncated.Read(tooMany, sizeof tooMany));
    // Pops all 256 entries of the copy, so that the next Pop meets an empty stack.
    for (std::size_t i = 0; i < 256; ++i)
        copy.Pop();
    EXPECT_FALSE(copy.Pop());
}

TEST(VMCalls, ArgumentsArriveInSourceOrderAndTheResultStaysOnTheStack)
{
    // Subtraction shows the argument order: a = 10 and b = 3 give 7, while swapped arguments would
    // give -7. The 0 that main pushes before its RETURN is gone at the end, so only the result is
    // left.
    ScriptMachine m(R"(
main main
func sub int
  arg int a
  arg int b
  SH_LOCALREF a
  SH_LOCALREF b
  SUB
  RETURN
end
func main void
  PUSH 10
  PUSH 3
  CALLFUNC sub
  PUSH 0
  RETURN
end
)",
                    kRunToHalt);
    ASSERT_TRUE(m.loaded) << m.errors;
    EXPECT_EQ(m.Stack(), std::vector<std::int32_t>({7}));
    EXPECT_NE(m.errors.find(kMainEnded), std::string::npos) << m.errors;
    EXPECT_EQ(m.vm->GlobalPageNumber(), -1); // released when main returned
    EXPECT_FALSE(m.vm->IsExecuting());
    // A normal end of main stops in the same run state as a script error, so tests tell the two
    // apart by the kMainEnded text.
    EXPECT_EQ(m.vm->RunState(), CJaffaVM::kDebugLoop);
}

// main calls down(n), which recurses until n is 0: n + 2 frames with main.
std::string Recursion(int n)
{
    // With n = 2 the frames are main, down(2), down(1) and down(0), which makes 4. The number is
    // spliced in as the operand of main's first PUSH.
    return R"(
main main
func down void
  arg int n
  SH_LOCALREF n
  JUMP_IF_ZERO done
  SH_LOCALREF n
  PUSH 1
  SUB
  CALLFUNC down
done:
  RETURN
end
func main void
  PUSH )" +
        std::to_string(n) +
        R"(
  CALLFUNC down
  PUSH 0
  RETURN
end
)";
}

TEST(VMCalls, TheCallDepthLimitIsTwoHundredFiftyFiveFrames)
{
    ScriptMachine deepest(Recursion(253), kRunToHalt); // 255 frames: allowed
    EXPECT_EQ(deepest.errors.find(kDepthLimit), std::string::npos) << deepest.errors;
    EXPECT_NE(deepest.errors.find(kMainEnded), std::string::npos);

    // One level more gives 254 + 2 = 256 frames, so the last call must be refused.
    ScriptMachine tooDeep(Recursion(254), kRunToHalt);
    EXPECT_NE(tooDeep.errors.find(kDepthLimit), std::string::npos) << tooDeep.errors;
    EXPECT_EQ(tooDeep.errors.find(kMainEnded), std::string::npos);
    // The local page stack is exactly full at the halt: the refused call did not push past its
    // capacity.
    EXPECT_EQ(tooDeep.vm->LocalPages().Size(), CIntStack::kCapacity);
    EXPECT_FALSE(tooDeep.vm->IsExecuting());
}

TEST(VMCalls, FailedCallsAreScriptErrors)
{
    // The body becomes the first instruction of main, and the message is a part of the error
    // output it must cause.
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"CALLFUNC 5", "存在しない関数番号5：命令コード【 CALLFUNC 】"},
        {"PUSH -1\n CALLMETHOD main", "【 CALLMETHOD 】命令\nNULLオブジェクトからメソッドが呼び出されました"},
        {"CALLMETHOD 9", "【 CALLMETHOD 】命令\n存在しない関数番号 9"},
        {"FUNC main", "main関数の中に処理が突入しました。"},
        {"ENDFUNC main", "【 main 】関数の終端に到達しました"},
        {"EOF \"a.jaf\"", "a.jafファイルの終端に処理が到達しました"},
        {"43", "未定義命令コード【 43 】が現れました"},
        {"300", "未定義命令コード【 300 】が現れました"},
        {"CALLFUNC main", "スタックが空です：命令コード【 CALLFUNC 】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // CALLFUNC main needs main to take an argument: the call then has a value to fetch and
        // finds the operand stack empty. The other bodies run in a main without arguments.
        const bool needsArgument = std::string(c.body) == "CALLFUNC main";
        // The PUSH 0 and RETURN after the body would end main normally, so a missing kMainEnded
        // text proves that the machine stopped at the faulty instruction.
        ScriptMachine m(std::string("main main\nfunc main void\n") + (needsArgument ? "arg int x\n" : "") + "  " +
                            c.body + "\n  PUSH 0\n  RETURN\nend\n",
                        kRunToHalt);
        EXPECT_NE(m.errors.find(c.message), std::string::npos) << m.errors;
        EXPECT_EQ(m.errors.find(kMainEnded), std::string::npos) << m.errors; // halted at the fault
    }
}

TEST(VMCalls, OperandStackOverflowIsAScriptErrorNamingTheInstruction)
{
    // The loop pushes and never pops, so it must end at the first PUSH that finds no room. That
    // PUSH stores nothing, which leaves the stack exactly full.
    ScriptMachine m(R"(
main main
func main void
loop:
  PUSH 1
  JUMP loop
end
)",
                    kRunToHalt);
    EXPECT_NE(m.errors.find("スタックオーバーフロー：命令コード【 PUSH 】"), std::string::npos) << m.errors;
    EXPECT_EQ(m.vm->OperandStack().Size(), CJaffaVM::kOperandStackWords);
}

TEST(VMCalls, ReturnOnTheBottomKindDoesNothingAndJumpsOutsideTheCodeAreRefused)
{
    ScriptMachine m(R"(
main main
func main void
  PUSH 100000
  JUMP_IF_NOT_ZERO far
far:
  PUSH 0
  RETURN
end
)",
                    kRunToHalt);
    EXPECT_NE(m.errors.find(kMainEnded), std::string::npos) << m.errors;

    // RETURN with only the bottom call kind left changes nothing.
    const std::size_t frames = m.vm->LocalPages().Size();
    // The kind stack is set up by hand, so that the direct ExecReturn call finds the bottom entry
    // and nothing above it.
    m.vm->CallKinds().Clear();
    m.vm->CallKinds().Push(CJaffaVM::kCallBottom);
    m.vm->ExecReturn();
    EXPECT_EQ(m.vm->LocalPages().Size(), frames);
    EXPECT_EQ(m.vm->CallKinds().Size(), 1u);

    // A jump outside the code block is a script error, not a wild pointer.
    testing::internal::CaptureStderr();
    // The program has already ended here. Without setting the machine running again, the
    // IsExecuting check below would hold whatever JumpTo did.
    m.vm->SetRunState(CJaffaVM::kRunning);
    m.vm->SetExecuting(true);
    EXPECT_FALSE(m.vm->JumpTo(1 << 20));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("ジャンプ先【 1048576 】がコード領域の外です"), std::string::npos) << errors;
    EXPECT_FALSE(m.vm->IsExecuting());
}

TEST(VMInit, TheGlobalConstructorRunsItsCallsBeforeMain)
{
    // Main never calls the function named "0" or set, so the 42 it reads from g shows that "0" ran
    // first. The value outlives the global page because main has copied it to the operand stack.
    ScriptMachine m(R"(
main main
global int g
func set void
  arg int v
  PUSH_GLOBALPAGE
  PUSH 0
  SH_LOCALREF v
  ASSIGN
  POP
  RETURN
end
func "0" void
  PUSH 42
  CALLFUNC set
  RETURN
end
func main void
  SH_GLOBALREF g
  PUSH 0
  RETURN
end
)",
                    kRunToHalt);
    ASSERT_TRUE(m.loaded) << m.errors;
    EXPECT_EQ(m.Stack(), std::vector<std::int32_t>({42}));
}

TEST(VMInit, AnInvalidMainFunctionFailsTheStart)
{
    // The program has one function, number 0, so the main number 7 names nothing. This comes out
    // during InitFromImage, before any step is run.
    const std::vector<unsigned char> image = AssembleScript("main 7\nfunc f void\n  RETURN\nend\n").image;
    CJaffaVM* vm = new CJaffaVM(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vm->InitFromImage(image.data(), image.size()));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("存在しない関数番号7：命令コード【 CreateMainFunc 】"), std::string::npos) << errors;
    vm->Release();
}

TEST(VMErrors, ReportsAfterTheStopShowNothing)
{
    ScriptMachine m("main main\nfunc main void\n  PUSH 0\n  RETURN\nend\n", kRunToHalt);
    m.vm->Stop();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.vm->ReportError("%s", "late"));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("late"), std::string::npos);
    // Halted: a continuable error is not shown either.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.vm->ReportWarning("100%"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(m.vm->CollectCallStackNames().empty()); // no debug file: no call stack
}

TEST(VMErrors, DisplayFunctionNames)
{
    // The character after the at sign decides: 0, 1 and 2 repeat the class name, bare or with a
    // tilde or exclamation mark, and drop what follows the digit. Other text is kept as the method
    // name. Names are Shift-JIS, where 0x40, the at sign's own code, can be the second byte of a
    // character; in the seventh case only the second at sign therefore splits the name.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"C@0", "C::C"},
        {"C@1", "C::~C"},
        {"C@2", "C::!C"},
        {"C@f", "C::f"},
        {"C@0xyz", "C::C"},
        {"\x83\x40@m", "\x83\x40::m"},
        {"\x83@x", "\x83@x"}, // a lead byte takes the at sign as its second byte
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(CJaffaVM::MakeDisplayFunctionName(name), shown) << name;
}

// Plays the developer at the VM error dialog: ticks "skip from now on" and
// continues where continuing is offered, else stops; keeps what was shown.
class CAnsweringDialogs final : public platform::ui::IDialogProvider {
public:
    struct Shown {
        std::string message;
        std::vector<std::string> callStack;
    };
    // One entry is added for each dialog run, in order, so the size tells whether a report was
    // shown or suppressed.
    std::vector<Shown> shown;

    // Plays the whole dialog within the call, by sending its procedure two messages. WM_INITDIALOG
    // has to come first, because the message and the call stack are read from the controls after
    // it. The box is ticked before the button's WM_COMMAND, the last message the procedure gets,
    // and the result is whatever the window holds after that.
    std::intptr_t RunModal(const platform::ui::DialogTemplate& dialogTemplate, void*,
                           platform::ui::DialogProcedure procedure, std::intptr_t param, std::intptr_t) override
    {
        using usernotice::CVMErrorDialog;
        platform::ui::CDialogWindow window(dialogTemplate);
        procedure(&window, platform::ui::WM_INITDIALOG, 0, param);
        shown.push_back(
            {window.GetItemText(CVMErrorDialog::kMessageEdit), window.ListStrings(CVMErrorDialog::kCallStackList)});
        window.SetChecked(CVMErrorDialog::kSkipCheck, true);
        // An enabled continue button marks a report that can be continued; for an error such as
        // ReportError's the stop button is pressed instead.
        const int button = window.IsItemEnabled(CVMErrorDialog::kContinueButton) ? CVMErrorDialog::kContinueButton
                                                                                 : CVMErrorDialog::kStopButton;
        procedure(&window, platform::ui::WM_COMMAND, static_cast<std::uintptr_t>(button), 0);
        return window.Result();
    }
};

// Installs the answering provider for the length of a scope. The destructor body runs before the
// dialogs member is destroyed, so the global pointer is cleared while the object still exists.
struct ScopedDialogs {
    ScopedDialogs() { platform::ui::SetDialogProvider(&dialogs); }
    ~ScopedDialogs() { platform::ui::SetDialogProvider(nullptr); }
    CAnsweringDialogs dialogs;
};

TEST(VMErrors, ASkippedWarningStaysSkippedOnlyAtItsInstructionAndText)
{
    const std::vector<unsigned char> image =
        AssembleScript("main main\nfunc main void\n  PUSH 1\n  PUSH 2\n  PUSH 0\n  RETURN\nend\n").image;
    CJaffaVM* vm = new CJaffaVM(nullptr);
    ASSERT_TRUE(vm->InitFromImage(image.data(), image.size()));
    ScopedDialogs scoped;
    const auto& shown = scoped.dialogs.shown;

    // One step at a time moves the machine from instruction to instruction, since a skipped
    // warning is remembered by its place as well as its text.
    vm->RunSteps(1);                        // at the first PUSH
    EXPECT_TRUE(vm->ReportWarning("100%")); // shown as it stands, continued and skipped from now on
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "100%");
    EXPECT_FALSE(vm->ReportWarning("100%")); // same instruction, same text: not shown
    EXPECT_TRUE(vm->ReportWarning("other")); // same instruction, other text
    EXPECT_EQ(shown.size(), 2u);
    vm->RunSteps(1); // the second PUSH
    EXPECT_TRUE(vm->ReportWarning("100%"));
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_TRUE(vm->IsExecuting()); // continued warnings leave the machine running
    EXPECT_TRUE(vm->AskContinue("%d", 5));
    EXPECT_TRUE(shown.back().callStack.empty()); // no debug file: no call stack
    EXPECT_FALSE(vm->ScriptFailed());            // a continued warning is no failure

    EXPECT_FALSE(vm->ReportError("stop here"));
    EXPECT_FALSE(vm->IsExecuting());
    EXPECT_EQ(vm->RunState(), CJaffaVM::kDebugLoop);
    // Nothing is shown after the halt, so the last recorded dialog is still the error's.
    EXPECT_FALSE(vm->ReportWarning("after the halt"));
    EXPECT_EQ(shown.back().message, "stop here");
    vm->Release();
}

// The main system's side of the start, over a game folder in a temp folder; its window is closed.
void StartOver(testsupport::FakeMainSystem& system, const std::string& base)
{
    system.folder = base;
    system.gameName = system.regName = "Test";
    // A pump that returns false stands for a closed window, which is what lets Run return after
    // the machine has halted.
    system.onPump = [](int) { return false; };
    system.running = false;
}

TEST(VMInit, DebugModeFollowsTheDebugFileKey)
{
    // Main calls C@f, whose undefined opcode 43 halts the machine two frames deep. The expected
    // call stack is therefore C::f and then main, innermost first.
    const std::string source = "key 1234\ngameversion 321\nmain main\nfunc \"C@f\" void\n  43\nend\n"
                               "func main void\n  CALLFUNC \"C@f\"\n  PUSH 0\n  RETURN\nend\n";
    const qinasm::AssembleOutput assembled = AssembleScript(source);
    const std::vector<unsigned char>& image = assembled.image;
    const std::vector<unsigned char>& debugFile = assembled.debugFile;
    // This debug file carries key 99 and the image 1234, so debug mode has to stay off although a
    // file is present.
    const std::vector<unsigned char> otherDebugFile =
        AssembleScript("key 99\nmain main\nfunc main void\n  RETURN\nend\n").debugFile;

    struct Case {
        const char* what;
        const std::vector<unsigned char>* debug;
        bool debugMode;
    } cases[] = {
        {"no debug file", nullptr, false}, {"matching key", &debugFile, true}, {"other key", &otherDebugFile, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder game;
        game.Write("Game.jab", std::string(image.begin(), image.end()));
        if (c.debug)
            game.Write("Game.DebugA", std::string(c.debug->begin(), c.debug->end()));
        testsupport::FakeMainSystem system(testsupport::FakeMainSystem::StartServices());
        StartOver(system, game.Path());
        CJaffaVM* vm = new CJaffaVM(nullptr);
        testing::internal::CaptureStderr();
        const bool started = vm->Init(&system, &system);
        const std::string errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << errors;
        EXPECT_EQ(system.componentInits, 1);
        EXPECT_EQ(system.version, 321);
        EXPECT_EQ(vm->IsDebugMode(), c.debugMode);
        // Debug mode is also asked for through the queried interface, which must agree with the
        // class's own answer.
        auto* mode = static_cast<IVMDebugMode*>(vm->QueryInterface(&guids::IVMDebugMode));
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->IsDebugMode(), c.debugMode);

        // The undefined opcode halts; its report lists the call stack in debug mode only.
        // Then the pump reports the closed window and the run ends.
        ScopedDialogs scoped;
        EXPECT_TRUE(vm->Run());
        ASSERT_EQ(scoped.dialogs.shown.size(), 1u);
        // The dialog gets its message in Shift-JIS, so the literal is converted before the search.
        EXPECT_NE(scoped.dialogs.shown[0].message.find(platform::text::Sjis("未定義命令コード【 43 】")),
                  std::string::npos);
        EXPECT_EQ(scoped.dialogs.shown[0].callStack,
                  c.debugMode ? std::vector<std::string>({"C::f", "main"}) : std::vector<std::string>());
        EXPECT_EQ(vm->RunState(), CJaffaVM::kStopped);
        vm->Release();
    }
}

TEST(VMInit, AMissingImageOrInterfaceFailsTheStart)
{
    testsupport::TempFolder game;
    testsupport::FakeMainSystem system(testsupport::FakeMainSystem::StartServices());
    StartOver(system, game.Path());
    CJaffaVM* vm = new CJaffaVM(nullptr);
    testing::internal::CaptureStderr();
    // The game folder is empty, so the first start fails for want of an image; the second fails
    // because its second argument is null.
    EXPECT_FALSE(vm->Init(&system, &system));
    EXPECT_FALSE(vm->Init(&system, nullptr));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("VMの初期化に失敗しました"), std::string::npos) << errors;
    EXPECT_NE(errors.find("MainSystemからインターフェイスの取得に失敗しました"), std::string::npos) << errors;
    // Neither attempt got as far as starting the components.
    EXPECT_EQ(system.componentInits, 0);
    vm->Release();
}

// Random instruction streams with small operands: whatever the image holds,
// the machine ends in a script error or a bounded stop, never a wild access.
TEST(VMRobustness, RandomCodeNeverRunsWild)
{
    // The fixed seed yields the same programs on each run, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 1000; ++round) {
        std::string source = "main main\nglobal int g\nglobal string t\nfunc f int\n  arg int a\n  arg int b\n"
                             "  RETURN\nend\nfunc main void\n  local int x\n  local string s\n";
        for (int n = 0; n < 12; ++n) {
            unsigned opcode = next(kInstructionCount);
            // Undefined numbers are replaced, since one of them would halt the program at once and
            // leave the instructions after it untried.
            if (!GetInstructionInfo(opcode).Defined())
                opcode = 0; // PUSH
            source += "  " + std::to_string(opcode);
            // Seven operands in eight lie between -4 and 43, so they hit valid slots and function
            // numbers as well as values just outside them; the others come from a far wider range.
            for (int k = 0; k < GetInstructionInfo(opcode).operandCount; ++k)
                source += " " +
                    std::to_string(next(8) ? static_cast<int>(next(48)) - 4
                                           : static_cast<std::int32_t>(next(0xFFFFFFFFu)));
            source += "\n";
        }
        source += "  RETURN\nend\n";
        const std::vector<unsigned char> image = AssembleScript(source).image;
        CJaffaVM* vm = new CJaffaVM(nullptr);
        // The limit lies below the 6000 steps asked for, so a program caught in an endless loop is
        // stopped by it and does not end the test still running.
        vm->SetStepLimit(5000);
        testing::internal::CaptureStderr();
        const bool loaded = vm->InitFromImage(image.data(), image.size());
        if (loaded) {
            vm->RunSteps(6000);
        }
        testing::internal::GetCapturedStderr();
        if (loaded) {
            EXPECT_NE(vm->RunState(), CJaffaVM::kRunning) << source; // halted by an error, or stopped by the bound
        }
        vm->Release();
    }
}

// The factory takes only an instance handle, so the prepared machine reaches HandOverPrepared
// through this global.
CJaffaVM* g_prepared = nullptr;
IVM* HandOverPrepared(InstanceHandle) { return g_prepared; }

TEST(Kelp3VMLibrary, HeapFiguresAndTheProfilerSwitch)
{
    const std::vector<unsigned char> image =
        AssembleScript("main main\nfunc main void\n  local string s\n  PUSH 0\n  RETURN\nend\n").image;
    g_prepared = new CJaffaVM(nullptr);
    ASSERT_TRUE(g_prepared->InitFromImage(image.data(), image.size()));
    SetVMFactory(HandOverPrepared);
    // The module takes the prepared machine from the factory here, and ReleaseJaffaVM gives it up
    // at the end in place of a direct Release.
    ASSERT_TRUE(CreateJaffaVM(nullptr));
    SetVMFactory(nullptr);

    // Starts at a value that none of the checks accepts, so a call that left the result unset
    // would be noticed.
    std::intptr_t result = -1;
    ASSERT_TRUE(kKelp3VMLibrary.Call(3, nullptr, &result));
    EXPECT_GE(result, 3); // global page, main's local page, its string
    ASSERT_TRUE(kKelp3VMLibrary.Call(4, nullptr, &result));
    EXPECT_GE(result, 1);
    // Function 2 has to be asked before function 1, which switches the profiler on: the first
    // switch reports 1, the second 0.
    ASSERT_TRUE(kKelp3VMLibrary.Call(2, nullptr, &result));
    EXPECT_EQ(result, 0); // not started
    ASSERT_TRUE(kKelp3VMLibrary.Call(1, nullptr, &result));
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(kKelp3VMLibrary.Call(1, nullptr, &result));
    EXPECT_EQ(result, 0); // already active
    EXPECT_FALSE(kKelp3VMLibrary.Call(5, nullptr, &result));
    ReleaseJaffaVM();
}

} // namespace
} // namespace kelp3vm
