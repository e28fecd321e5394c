// The stepping machine on the real script machine: the debug loop calls the
// trace test after every instruction and pumps messages while paused, so the
// commands arrive from the pump, as the debugger's windows give them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "devtools/debugger/analysis/stepper.h"
#include "tests/support/script_machine.h"

namespace dpanalysis {
namespace {

using testsupport::ScriptMachine;
namespace cmd = commands;

// Lines from 0 of the source the debug information holds ("key 5" first).
const std::string kProgram = "main main\n"                // 1
                             "func helper int\n"          // 2
                             "  PUSH 5\n"                 // 3
                             "  RETURN\n"                 // 4
                             "end\n"                      // 5
                             "func main int\n"            // 6
                             "  local int count\n"        // 7
                             "  PUSH 1\n"                 // 8
                             "  POP\n"                    // 9
                             "  CALLFUNC helper\n"        // 10
                             "  POP\n"                    // 11
                             "\n"                         // 12
                             "  SH_LOCALASSIGN count 2\n" // 13
                             "  PUSH 3\n"                 // 14
                             "  POP\n"                    // 15
                             "spin:\n"                    // 16
                             "  JUMP spin\n"              // 17
                             "end\n";

struct Rig {
    Rig() : machine(kProgram, testsupport::WithSystem(5))
    {
        const qinasm::AssembleOutput out = testsupport::AssembleScript("key 5\n" + kProgram);
        EXPECT_TRUE(image.Load(out.debugFile.data(), out.debugFile.size(), state.files));
        EXPECT_TRUE(vm.Attach(machine.vm));
        EXPECT_TRUE(stepper.Open(nullptr));
    }

    void SetBreakpoint(int line)
    {
        stepper.SetCaretLine(line);
        stepper.OnCommand(cmd::kToggleBreakpoint);
    }

    // Runs the machine; at every pause the next step checks where it stands and gives its command.
    // The run ends after the last step and a few more pumps.
    void Run(std::vector<std::function<void()>> steps)
    {
        std::size_t next = 0;
        int after = 0;
        machine.system.onPump = [&](int pumps) {
            if (pumps > 100000)
                return false;
            if (next == steps.size())
                return ++after < 40;
            if (vm.IsPaused())
                steps[next++]();
            return true;
        };
        machine.Run();
        EXPECT_EQ(next, steps.size());
    }

    int Line() const { return state.currentLine; }

    ScriptMachine machine;
    SDebuggerState state;
    CDebugImage image;
    CDebugVM vm;
    CBreakpointList breakpoints;
    CStepper stepper{state, image, vm, breakpoints};
};

TEST(StepperOnTheMachine, BreakpointThenIntoOutAndOver)
{
    Rig rig;
    rig.SetBreakpoint(10);
    int mainDepth = 0;
    rig.Run({
        [&] {
            EXPECT_EQ(rig.Line(), 10); // before the call
            mainDepth = rig.vm.GetCallDepth();
            rig.stepper.OnCommand(cmd::kStepLine);
        },
        [&] {
            EXPECT_EQ(rig.Line(), 3); // the called function's first line
            EXPECT_EQ(rig.vm.GetCallDepth(), mainDepth + 1);
            rig.stepper.OnCommand(cmd::kRunToReturn);
        },
        [&] {
            EXPECT_EQ(rig.Line(), 11); // back in main, after the call
            EXPECT_EQ(rig.vm.GetCallDepth(), mainDepth);
            rig.stepper.OnCommand(cmd::kNextLine);
        },
        [&] {
            EXPECT_EQ(rig.Line(), 13); // the empty line has no code
            rig.stepper.OnCommand(cmd::kStepInstruction);
        },
        [&] {
            // One instruction on; the view still shows where the command was given.
            EXPECT_EQ(rig.image.FindSourcePosition(rig.vm.GetIP()).line, 14);
            EXPECT_EQ(rig.Line(), 13);
            rig.stepper.OnCommand(cmd::kResume);
        },
    });
    EXPECT_FALSE(rig.vm.IsPaused());
}

TEST(StepperOnTheMachine, NextLineStepsOverTheCall)
{
    Rig rig;
    rig.SetBreakpoint(9);
    int mainDepth = 0;
    rig.Run({
        [&] {
            EXPECT_EQ(rig.Line(), 9);
            mainDepth = rig.vm.GetCallDepth();
            rig.stepper.OnCommand(cmd::kNextLine);
        },
        [&] {
            EXPECT_EQ(rig.Line(), 10);
            rig.stepper.OnCommand(cmd::kNextLine);
        },
        [&] {
            EXPECT_EQ(rig.Line(), 11); // over the call: never paused inside it
            EXPECT_EQ(rig.vm.GetCallDepth(), mainDepth);
            rig.stepper.OnCommand(cmd::kResume);
        },
    });
}

// Lines 11 and 12 (no code) stop at one offset, once; a disabled breakpoint never stops.
TEST(StepperOnTheMachine, SharedOffsetsStopOnceAndDisabledOnesNever)
{
    Rig rig;
    rig.SetBreakpoint(11);
    rig.SetBreakpoint(12);
    rig.SetBreakpoint(14);
    rig.breakpoints.Select(2);
    rig.stepper.OnCommand(cmd::kToggleBreakpointEnabled);
    int pauses = 0;
    rig.Run({
        [&] {
            ++pauses;
            EXPECT_EQ(rig.Line(), 11);
            rig.stepper.OnCommand(cmd::kResume);
        },
    });
    EXPECT_EQ(pauses, 1);
    EXPECT_FALSE(rig.vm.IsPaused());
}

TEST(StepperOnTheMachine, ClosingWhilePausedLetsTheScriptRunOn)
{
    Rig rig;
    rig.SetBreakpoint(14);
    int paused = 0;
    rig.Run({
        [&] {
            ++paused;
            EXPECT_EQ(rig.Line(), 14);
            rig.stepper.OnCommand(cmd::kClose);
        },
    });
    EXPECT_EQ(paused, 1);
    EXPECT_FALSE(rig.vm.IsPaused());
    // Ran on past the breakpoint to the spin.
    std::uint32_t spin = 0;
    ASSERT_TRUE(rig.image.LineToCodeOffset(17, 0, spin));
    EXPECT_EQ(rig.vm.GetIP(), spin);
}

TEST(StepperOnTheMachine, PauseCommandHoldsTheRunningScript)
{
    Rig rig;
    int pumps = 0;
    bool held = false;
    std::size_t ipWhenHeld = 0;
    rig.machine.system.onPump = [&](int n) {
        pumps = n;
        if (n == 3) {
            rig.stepper.OnCommand(cmd::kPause);
            held = true;
            ipWhenHeld = static_cast<std::size_t>(rig.vm.GetIP());
        } else if (held) {
            EXPECT_EQ(static_cast<std::size_t>(rig.vm.GetIP()), ipWhenHeld); // nothing runs while paused
        }
        return n < 10;
    };
    rig.machine.Run();
    EXPECT_TRUE(rig.vm.IsPaused());
    EXPECT_EQ(rig.stepper.GetCommandState(), CStepper::CommandState::kPaused);
}

} // namespace
} // namespace dpanalysis
