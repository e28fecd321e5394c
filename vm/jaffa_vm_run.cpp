// Running: the step, the run loops around the interpreter and the faults they report.
#include "vm/jaffa_vm.h"

#include "base/interfaces/i_window.h"
#include "platform/clock/clock.h"
#include "platform/text/sjis.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "vm/debug/vm_set_trace_callback.h"
#include "vm/instructions/instruction_table.h"

namespace kelp3vm {

using platform::text::Sjis;

namespace {

std::string InstructionName(unsigned opcode)
{
    const InstructionInfo& info = GetInstructionInfo(opcode);
    return info.Defined() ? std::string(info.name) : std::to_string(opcode);
}

} // namespace

bool CJaffaVM::Step()
{
    if (!execute_)
        return false;
    if (stepsLeft_ == 0) {
        execute_ = false;
        runState_ = kStopped;
        return false;
    }
    if (stepsLeft_ != SIZE_MAX)
        --stepsLeft_;
    if (!codeStart_ || ip_ + 2 > codeSize_) {
        ReportError(Sjis("コード領域の外【 %d 】で命令を実行しようとしました"), static_cast<int>(ip_));
        return false;
    }
    instructionOffset_ = static_cast<std::int32_t>(ip_);
    const unsigned opcode = bytes::LoadU16(codeStart_ + ip_);
    ip_ += 2;
    ExecuteInstruction(opcode);
    return true;
}

void CJaffaVM::ExecuteInstruction(unsigned opcode)
{
    currentOpcode_ = opcode;
    if (InstructionHandler handler = GetInstructionHandler(opcode))
        handler(*this);
    else
        ReportUndefinedOpcode(opcode);
}

bool CJaffaVM::RunNested()
{
    const unsigned halts = haltCount_;
    while (execute_) {
        // The profiler counts calls on the handler paths only.
        if (!profilerActive_) {
            if (stepsLeft_ == SIZE_MAX)
                Interpret<true, false>(SIZE_MAX);
            else
                Interpret<true>(SIZE_MAX);
        }
        if (execute_)
            Step();
    }
    // A script error inside keeps the machine halted; only a plain return resumes.
    if (haltCount_ == halts)
        execute_ = true;
    return haltCount_ == halts;
}

bool CJaffaVM::Run()
{
    for (;;) {
        switch (runState_) {
        case kRunning:
            while (runState_ == kRunning) {
                if (!profilerActive_) {
                    if (stepsLeft_ == SIZE_MAX)
                        Interpret<false, false>(SIZE_MAX);
                    else
                        Interpret<false>(SIZE_MAX);
                }
                if (runState_ == kRunning && !Step())
                    Halt();
            }
            break;
        case kDebugLoop: DebugStepLoop(); break;
        default: execute_ = false; return true;
        }
    }
}

bool CJaffaVM::RunSteps(std::size_t maxSteps)
{
    std::size_t i = 0;
    while (i < maxSteps && runState_ == kRunning) {
        // The loop stops before any step that Step must take itself.
        if (!profilerActive_) {
            if (maxSteps == SIZE_MAX && stepsLeft_ == SIZE_MAX)
                Interpret<false, false>(SIZE_MAX); // i stays below the limit
            else
                i += Interpret<false>(maxSteps - i);
        }
        if (i >= maxSteps || runState_ != kRunning)
            break;
        if (!Step())
            Halt();
        ++i;
    }
    return runState_ != kRunning;
}

void CJaffaVM::DebugStepLoop()
{
    bool endRequested = false;
    // Nothing executes: without a window or a debugger nobody can close or
    // resume, so a headless run ends, with a failure code after a script error.
    auto idle = [this, &endRequested](std::uint32_t ms) {
        if (platform::window::IsHeadless() && trace_->IsDummy() && !endRequested) {
            endRequested = true;
            if (scriptFailed_)
                platform::window::PostQuitMessage(1);
            else if (shutdown_)
                shutdown_->RequestClose();
            return;
        }
        if (sleep_)
            sleep_(ms);
        else
            platform::clock::SleepMilliseconds(ms);
    };
    // The script takes its input in its frames, one key or button change a
    // frame: this loop's pumps leave that to them, unless no frame will come.
    auto pump = [this] {
        if (pump_ && (execute_ ? pump_->PumpLeavingGameInput() : pump_->PumpMessages()))
            return true;
        runState_ = kStopped;
        return false;
    };
    int steps = 0;
    while (runState_ == kDebugLoop) {
        if (!debugRunning_) {
            if (!pump())
                return;
            if (!debugRunning_)
                idle(10);
            continue;
        }
        if (++steps >= 32) {
            steps = 0;
            if (!pump())
                return;
        }
        const bool executed = execute_ && Step();
        trace_->Current().OnTrace(CodeOffset());
        if (singleStep_)
            debugRunning_ = false;
        if (!executed) {
            // Halted: a close or quit already queued (system.Exit posts one)
            // ends the run now, not after the next 32 idle turns.
            steps = 0;
            if (!pump())
                return;
            idle(1);
        }
    }
}

bool CJaffaVM::OperandFault(std::int32_t& value)
{
    value = 0;
    return ReportError(Sjis("命令コード【 %s 】のオペランドがコード領域の外にあります"),
                       InstructionName(currentOpcode_).c_str());
}

bool CJaffaVM::JumpFault(std::int32_t offset)
{
    return ReportError(Sjis("ジャンプ先【 %d 】がコード領域の外です：命令コード【 %s 】"), offset,
                       InstructionName(currentOpcode_).c_str());
}

// ---------------------------------------------------------------------------
// Operand stack

bool CJaffaVM::StackFault(bool overflow)
{
    const std::string name = InstructionName(currentOpcode_);
    if (overflow)
        return ReportError(Sjis("スタックオーバーフロー：命令コード【 %s 】"), name.c_str());
    return ReportError(Sjis("スタックが空です：命令コード【 %s 】"), name.c_str());
}

} // namespace kelp3vm
