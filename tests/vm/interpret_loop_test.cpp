#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tools/qinasm/assembler.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

// The opcodes the run loop executes inline, with operands the generator fills in.
const char* const kInlineOpcodes[] = {
    "PUSH", "POP", "DUP", "PUSH_LOCALPAGE", "PUSH_GLOBALPAGE", "ADD", "SUB", "MUL", "DIV", "MOD", "AND", "OR",
    "XOR", "LT", "GT", "LTE", "GTE", "NE", "EQ", "NOT", "NEG", "SH_LOCALREF", "SH_STRUCTREF", "SH_GLOBALREF",
    "SH_LOCALINC", "SH_LOCALDEC", "SH_LOCALASSIGN", "REF", "ASSIGN", "PLUSA", "MINUSA", "JUMP", "JUMP_IF_ZERO",
    "JUMP_IF_NOT_ZERO", "SH_IF_LOCALREF_LT_IMM", "SH_IF_LOCALREF_GE_IMM", "SH_IF_LOCALREF_GT_IMM",
    "SH_IF_LOCALREF_NE_IMM", "CALLFUNC", "RETURN",
};

struct Snapshot {
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> locals;
    bool executing = false;
    int runState = 0;
    // Calls and returns: where the code goes on, the call stacks and the heap's numbering.
    std::vector<std::int32_t> calls;


    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* os)
{
    *os << "stack";
    for (std::int32_t w : s.stack)
        *os << ' ' << w;
    *os << " / locals";
    for (std::int32_t w : s.locals)
        *os << ' ' << w;
    *os << " / executing " << s.executing << " state " << s.runState << " / calls";
    for (std::int32_t w : s.calls)
        *os << ' ' << w;
}

Snapshot Take(CJaffaVM& vm)
{
    Snapshot s{vm.OperandStack().CopyUsed(), {}, vm.IsExecuting(), vm.RunState(), {}};
    CPageManager& pages = vm.PageManager();
    s.calls = {vm.CodeOffset(), vm.LocalPageNumber(), static_cast<std::int32_t>(vm.LocalPages().Size()),
               static_cast<std::int32_t>(vm.CallKinds().Size()), static_cast<std::int32_t>(vm.ReturnOffsets().Size()),
               pages.GetSerialCounter(), pages.GetTableSize(), pages.GetCache().GetCount()};
    for (int i = 0; i < pages.GetFreeNumbers().GetCount(); ++i)
        s.calls.push_back(pages.GetFreeNumbers()[i]);
    if (CPage* page = vm.LocalPage()) {
        for (int i = 0; i < page->GetSlotCount(); ++i)
            s.locals.push_back(*page->GetSlotAddress(i));
    }
    return s;
}

// One step the way the handler table alone runs it; false when the opcode
// cannot be fetched this way (the comparison ends there).
bool ReferenceStep(CJaffaVM& vm)
{
    const unsigned char* code = vm.Image().GetCode();
    const std::size_t offset = static_cast<std::size_t>(vm.CodeOffset());
    if (offset + 2 >= vm.CodeSize())
        return false;
    vm.JumpTo(static_cast<std::int32_t>(offset + 2));
    vm.ExecuteInstruction(code[offset] | unsigned(code[offset + 1]) << 8);
    return true;
}

// Runs the program once through the run loop and once through the handlers,
// comparing the state after every step and the errors each reported.
void CompareRuns(const std::string& source, int maxSteps, int& compared, int& reported)
{
    qinasm::AssembleOutput out;
    std::string error;
    ASSERT_TRUE(qinasm::Assemble(source, out, error)) << error;

    CJaffaVM* fast = new CJaffaVM(nullptr);
    CJaffaVM* reference = new CJaffaVM(nullptr);
    testing::internal::CaptureStderr();
    const bool loaded = fast->InitFromImage(out.image.data(), out.image.size()) &&
                        reference->InitFromImage(out.image.data(), out.image.size());
    std::string fastErrors, referenceErrors;
    bool whole = loaded;
    for (int step = 0; loaded && step < maxSteps && reference->IsExecuting() &&
                       reference->RunState() == CJaffaVM::kRunning;
         ++step) {
        std::fputs("\x01", stderr);
        std::fflush(stderr);
        if (!ReferenceStep(*reference)) {
            whole = false;
            break;
        }
        std::fputs("\x02", stderr);
        std::fflush(stderr);
        fast->RunSteps(1);
        ASSERT_EQ(Take(*fast), Take(*reference)) << source << "step " << step;
        ++compared;
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    // Each step's reports: what the reference printed before the second mark, then what the loop printed.
    if (whole) {
        for (std::size_t i = 0; i < errors.size();) {
            const std::size_t hash = errors.find('\x02', i);
            if (hash == std::string::npos)
                break;
            const std::size_t bar = errors.find('\x01', hash);
            referenceErrors += errors.substr(i + 1, hash - i - 1);
            fastErrors += errors.substr(hash + 1, (bar == std::string::npos ? errors.size() : bar) - hash - 1);
            i = bar == std::string::npos ? errors.size() : bar;
        }
        EXPECT_EQ(fastErrors, referenceErrors) << source;
        reported += !referenceErrors.empty();
    }
    fast->Release();
    reference->Release();
}

// The inline fast paths must leave exactly the state, and report exactly the
// errors, that the instruction handlers do: random programs over the inline
// opcodes (bad slots, stack under- and overflow, wild jumps included) run once
// through the run loop and once through the handlers, compared after every step.
TEST(InterpretLoop, InlineInstructionsMatchTheirHandlers)
{
    std::uint32_t seed = 2024;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    constexpr int kLength = 16;
    int compared = 0;
    int reported = 0;   // rounds whose errors were compared
    for (int round = 0; round < 600; ++round) {
        // f has a frame of plain values, s one holding a string page: both call paths.
        std::string source = "main main\nglobal int g\nfunc f int\n  arg int a\n  SH_LOCALREF 0\n  RETURN\nend\n"
                             "func s int\n  arg int a\n  local string t\n  SH_LOCALREF 0\n  RETURN\nend\n"
                             "func main void\n  local int x\n  local int y\n";
        for (int n = 0; n < kLength; ++n) {
            const std::string name = kInlineOpcodes[next(std::size(kInlineOpcodes))];
            // A call usually finds its argument, so that frames get made and released.
            source += "L" + std::to_string(n) + ":\n  " + (name == "CALLFUNC" && next(4) ? "PUSH 3\n  " : "") + name;
            const int operands = name == "PUSH" || name.starts_with("SH_LOCALREF") || name == "SH_STRUCTREF" ||
                                         name == "SH_GLOBALREF" || name.starts_with("SH_LOCALINC") ||
                                         name.starts_with("SH_LOCALDEC") || name.starts_with("JUMP") ||
                                         name == "CALLFUNC"
                                     ? 1
                                 : name == "SH_LOCALASSIGN"   ? 2
                                 : name.starts_with("SH_IF") ? 3
                                                              : 0;
            for (int k = 0; k < operands; ++k) {
                const bool target = k == operands - 1 && (name.starts_with("JUMP") || name.starts_with("SH_IF"));
                if (name == "CALLFUNC")
                    source += next(4) == 0 ? " 9" : next(2) ? " f" : " s";
                else if (target)
                    source += next(5) ? " L" + std::to_string(next(kLength)) : " " + std::to_string(next(400) - 8);
                else
                    source += " " + std::to_string(static_cast<int>(next(6)) - 2);
            }
            source += "\n";
        }
        source += "  RETURN\n  PUSH 0\nend\n";
        CompareRuns(source, 200, compared, reported);
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(reported, 50);
}

// Calls and returns in bulk: recursion over plain frames and frames holding
// pages, arguments in slot order, and recursion up to the call-depth limit.
TEST(InterpretLoop, CallsAndReturnsMatchTheirHandlers)
{
    const std::string fib = "main main\n"
                            "func fib int\n  arg int n\n  arg int unused\n  local int spare\n"
                            "  SH_IF_LOCALREF_GE_IMM n 2 recurse\n  SH_LOCALREF n\n  RETURN\n"
                            "recurse:\n  SH_LOCALREF n\n  PUSH 1\n  SUB\n  PUSH 7\n  CALLFUNC fib\n"
                            "  SH_LOCALREF n\n  PUSH 2\n  SUB\n  PUSH 9\n  CALLFUNC text\n  ADD\n  RETURN\nend\n"
                            "func text int\n  arg int n\n  arg int unused\n  local string t\n"
                            "  SH_LOCALREF n\n  SH_LOCALREF unused\n  CALLFUNC fib\n  RETURN\nend\n"
                            "func main void\n  PUSH 9\n  PUSH 0\n  CALLFUNC fib\n  CALLFUNC deep\n  RETURN\nend\n"
                            "func deep int\n  arg int n\n  SH_LOCALREF n\n  CALLFUNC deep\n  RETURN\nend\n";
    int compared = 0, reported = 0;
    CompareRuns(fib, 5000, compared, reported);
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(reported, 1);   // the call-depth limit
}

} // namespace
} // namespace kelp3vm
