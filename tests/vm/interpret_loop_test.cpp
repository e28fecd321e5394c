#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/script_machine.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm {
namespace {

// The opcodes the run loop executes inline, with operands the generator fills in.
const char* const kInlineOpcodes[] = {
    "PUSH",
    "POP",
    "DUP",
    "PUSH_LOCALPAGE",
    "PUSH_GLOBALPAGE",
    "ADD",
    "SUB",
    "MUL",
    "DIV",
    "MOD",
    "AND",
    "OR",
    "XOR",
    "LSHIFT",
    "RSHIFT",
    "BITNOT",
    "LT",
    "GT",
    "LTE",
    "GTE",
    "NE",
    "EQ",
    "NOT",
    "NEG",
    "SH_LOCALREF",
    "SH_STRUCTREF",
    "SH_GLOBALREF",
    "SH_LOCALINC",
    "SH_LOCALDEC",
    "SH_LOCALASSIGN",
    "REF",
    "ASSIGN",
    "PLUSA",
    "MINUSA",
    "MULA",
    "DIVA",
    "MODA",
    "ANDA",
    "ORA",
    "XORA",
    "LSHIFTA",
    "RSHIFTA",
    "INC",
    "DEC",
    "JUMP",
    "JUMP_IF_ZERO",
    "JUMP_IF_NOT_ZERO",
    "SH_IF_LOCALREF_LT_IMM",
    "SH_IF_LOCALREF_GE_IMM",
    "SH_IF_LOCALREF_GT_IMM",
    "SH_IF_LOCALREF_NE_IMM",
    "CALLFUNC",
    "RETURN",
};

struct Snapshot {
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> locals;
    bool executing = false;
    int runState = 0;
    // Calls and returns: where the code goes on, the call stacks and the heap's numbering.
    std::vector<std::int32_t> calls;
    // The text and used size of every string page a local names.
    std::vector<std::string> texts;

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
    *os << " / texts";
    for (const std::string& t : s.texts)
        *os << " \"" << t << '"';
}

Snapshot Take(CJaffaVM& vm)
{
    Snapshot s{vm.OperandStack().CopyUsed(), {}, vm.IsExecuting(), vm.RunState(), {}, {}};
    CPageManager& pages = vm.PageManager();
    s.calls = {vm.CodeOffset(),
               vm.LocalPageNumber(),
               static_cast<std::int32_t>(vm.LocalPages().Size()),
               static_cast<std::int32_t>(vm.CallKinds().Size()),
               static_cast<std::int32_t>(vm.ReturnOffsets().Size()),
               pages.GetSerialCounter(),
               pages.GetTableSize(),
               pages.GetCache().GetCount()};
    for (int i = 0; i < pages.GetFreeNumbers().GetCount(); ++i)
        s.calls.push_back(pages.GetFreeNumbers()[i]);
    if (CPage* page = vm.LocalPage()) {
        for (int i = 0; i < page->GetSlotCount(); ++i) {
            s.locals.push_back(*page->GetSlotAddress(i));
            if (const CPage* text = pages.GetPage(s.locals.back()); text && text->GetKind() == kPageString)
                s.texts.push_back(std::string(text->GetText(), static_cast<std::size_t>(text->GetTextLength())) + "/" +
                                  std::to_string(text->GetSize()) + "/" + std::to_string(text->CharLength()));
        }
        // The frame's own fields: the inline call writes them itself rather than through Reinit.
        s.calls.insert(s.calls.end(),
                       {page->GetKind(), page->GetSerial(), page->GetRefCount(), page->GetLayoutIndex(),
                        page->GetThisPage(), page->GetDimensionLevel(), page->GetArrayType(), page->GetElementStruct(),
                        page->GetRank(), page->IsAllocated(), page->HasOnlyPlainSlots()});
        const memory::CFastIntVector& types =
            static_cast<const CPage*>(page)->GetSlotTypes(); // the writable one drops the mark
        for (int i = 0; i < types.GetCount(); ++i)
            s.calls.push_back(types[i]);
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
// comparing the state after every `chunk` steps (one run of the loop each)
// and the errors each reported.
void CompareRuns(const std::string& source, int maxSteps, int& compared, int& reported, int chunk = 1)
{
    const qinasm::AssembleOutput out = testsupport::AssembleScript(source);
    if (out.image.empty())
        return;

    CJaffaVM* fast = new CJaffaVM(nullptr);
    CJaffaVM* reference = new CJaffaVM(nullptr);
    testing::internal::CaptureStderr();
    const bool loaded = fast->InitFromImage(out.image.data(), out.image.size()) &&
        reference->InitFromImage(out.image.data(), out.image.size());
    std::string fastErrors, referenceErrors;
    bool whole = loaded;
    for (int step = 0;
         loaded && step < maxSteps && reference->IsExecuting() && reference->RunState() == CJaffaVM::kRunning; ++step) {
        std::fputs("\x01", stderr);
        std::fflush(stderr);
        for (int k = 0; k < chunk && whole && reference->IsExecuting() && reference->RunState() == CJaffaVM::kRunning;
             ++k)
            whole = ReferenceStep(*reference);
        if (!whole)
            break;
        std::fputs("\x02", stderr);
        std::fflush(stderr);
        fast->RunSteps(static_cast<std::size_t>(chunk));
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
    int reported = 0; // rounds whose errors were compared
    for (int round = 0; round < 1000; ++round) {
        // f has a frame of plain values, s one holding a string page: both call paths.
        std::string source = "main main\nglobal int g\nfunc f int\n  arg int a\n  SH_LOCALREF 0\n  RETURN\nend\n"
                             "func s int\n  arg int a\n  local string t\n  SH_LOCALREF 0\n  RETURN\nend\n"
                             "func main void\n  local int x\n  local int y\n";
        for (int n = 0; n < kLength; ++n) {
            const std::string name = kInlineOpcodes[next(std::size(kInlineOpcodes))];
            // A call usually finds its argument, so that frames get made and released.
            source += "L" + std::to_string(n) + ":\n  " + (name == "CALLFUNC" && next(4) ? "PUSH 3\n  " : "") + name;
            const int operands = name == "PUSH" || name.starts_with("SH_LOCALREF") || name == "SH_STRUCTREF" ||
                    name == "SH_GLOBALREF" || name.starts_with("SH_LOCALINC") || name.starts_with("SH_LOCALDEC") ||
                    name.starts_with("JUMP") || name == "CALLFUNC"
                ? 1
                : name == "SH_LOCALASSIGN"  ? 2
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

// Runs of instructions the loop takes as one case (local op constant, a
// local's or a global's page/index pair, a global read through its pair,
// local op= value through the local page, an assignment statement, a counter
// stepped and tested, a string appended to as a statement) must end as the single instructions do, also when a run is
// cut by the step budget, starts with a bad slot or operand, or is entered half-way by a jump; the loop runs several
// steps between comparisons.
TEST(InterpretLoop, MergedRunsMatchTheirHandlers)
{
    std::uint32_t seed = 77;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    auto slot = [&next] { return std::to_string(static_cast<int>(next(5)) - 1); };
    static const char* const kAssignments[] = {"PLUSA", "MINUSA", "ASSIGN", "MULA",    "DIVA",   "MODA",
                                               "ANDA",  "ORA",    "XORA",   "LSHIFTA", "RSHIFTA"};
    static const char* const kOperations[] = {"ADD", "SUB", "MUL", "AND", "OR", "XOR", "LSHIFT", "RSHIFT"};
    static const char* const kTests[] = {"LT", "GE", "GT", "NE"};
    constexpr int kLength = 12;
    int compared = 0, reported = 0;
    for (int round = 0; round < 400; ++round) {
        // Slot 3 holds a string, which appends grow; the others hold ints.
        std::string source = "main main\nglobal int g\nglobal int h\nfunc main void\n  local int x\n  local int y\n"
                             "  local int z\n  local string s\n  SH_LOCALASSIGN 0 5\n  SH_LOCALASSIGN 1 -3\n";
        auto operation = [&] {
            return "  SH_LOCALREF " + slot() + "\n  PUSH " + std::to_string(next(9)) + "\n  " +
                kOperations[next(std::size(kOperations))] + "\n";
        };
        for (int n = 0; n < kLength; ++n) {
            source += "L" + std::to_string(n) + ":\n";
            switch (next(8)) {
            case 0: source += operation(); break;
            case 1:
            case 2:
                // A jump to the label after this one lands inside the run.
                source += "  PUSH_LOCALPAGE\n  PUSH " + slot() + "\nM" + std::to_string(n) + ":\n" +
                    (next(2) ? "  SH_LOCALREF " + slot() + "\n" : operation()) + "  " +
                    kAssignments[next(std::size(kAssignments))] + "\n  POP\n";
                break;
            case 3:
                source += "  SH_LOCALINC " + slot() + "\n";
                if (next(2))
                    source += "M" + std::to_string(n) + ":\n  SH_IF_LOCALREF_" + kTests[next(std::size(kTests))] +
                        "_IMM " + slot() + " " + std::to_string(next(12)) + " L" + std::to_string(next(kLength)) + "\n";
                break;
            case 4:
                // The tail is usually a new string, sometimes no string page at all.
                source += "  SH_LOCALREF " + (next(4) ? std::string("3") : slot()) + "\n" +
                    (next(5) ? "  S_PUSH \"ab\"\n" : "  PUSH 0\n") + "  S_PLUSA2\nM" + std::to_string(n) +
                    ":\n  S_POP\n";
                break;
            case 5: source += "  PUSH_LOCALPAGE\n  PUSH " + slot() + "\n  " + (next(2) ? "INC" : "DEC") + "\n"; break;
            case 6:
                // Globals 0 and 1 exist: read, stepped or assigned to, through their pair.
                source += "  PUSH_GLOBALPAGE\n  PUSH " + std::to_string(static_cast<int>(next(4)) - 1) + "\nM" +
                    std::to_string(n) + ":\n";
                switch (next(3)) {
                case 0: source += "  REF\n"; break;
                case 1: source += std::string("  ") + (next(2) ? "INC" : "DEC") + "\n"; break;
                default:
                    source +=
                        "  SH_LOCALREF " + slot() + "\n  " + kAssignments[next(std::size(kAssignments))] + "\n  POP\n";
                }
                break;
            default: {
                const int to = static_cast<int>(next(kLength));
                source +=
                    next(2) && to < n ? "  JUMP M" + std::to_string(to) + "\n" : "  JUMP L" + std::to_string(to) + "\n";
                break;
            }
            }
        }
        source += "  RETURN\n  PUSH 0\nend\n";
        // Labels M<n> that no run defined jump to the start instead.
        for (int n = 0; n < kLength; ++n) {
            const std::string label = "M" + std::to_string(n) + ":";
            if (source.find(label) == std::string::npos)
                source.insert(source.find("  RETURN\n  PUSH 0"), label + "\n");
        }
        CompareRuns(source, 160, compared, reported, 1 + static_cast<int>(next(8)));
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(reported, 20);
}

// Calls and returns in bulk: recursion over plain frames and frames holding
// pages, arguments in slot order, values returned or passed to a call
// straight after they are computed, and recursion up to the call-depth limit;
// compared after every step and after runs of several.
TEST(InterpretLoop, CallsAndReturnsMatchTheirHandlers)
{
    const std::string fib =
        "main main\n"
        "func fib int\n  arg int n\n  arg int unused\n  local int spare\n"
        "  SH_IF_LOCALREF_GE_IMM n 2 recurse\n  SH_LOCALREF n\n  RETURN\n"
        "recurse:\n  SH_LOCALREF n\n  PUSH 1\n  SUB\n  PUSH 7\n  CALLFUNC fib\n"
        "  SH_LOCALREF n\n  PUSH 2\n  SUB\n  PUSH 9\n  CALLFUNC text\n  ADD\n  RETURN\nend\n"
        "func text int\n  arg int n\n  arg int unused\n  local string t\n"
        "  SH_LOCALREF n\n  SH_LOCALREF unused\n  CALLFUNC fib\n  RETURN\nend\n"
        "func dec int\n  arg int n\n  SH_LOCALREF n\n  PUSH 1\n  SUB\n  RETURN\nend\n"
        "func main void\n  PUSH 9\n  PUSH 0\n  CALLFUNC fib\n  CALLFUNC dec\n  PUSH 6\n  CALLFUNC down\n"
        "  CALLFUNC deep\n  RETURN\nend\n"
        "func down int\n  arg int n\n  SH_IF_LOCALREF_GE_IMM n 1 more\n  SH_LOCALREF n\n  RETURN\n"
        "more:\n  SH_LOCALREF n\n  PUSH 1\n  SUB\n  CALLFUNC down\n  SH_LOCALREF n\n  PUSH -1\n  ADD\n"
        "  CALLFUNC down\n  ADD\n  RETURN\nend\n"
        // Last: the comparison cannot step the image's final instruction, which this never reaches.
        "func deep int\n  arg int n\n  SH_LOCALREF n\n  PUSH 1\n  ADD\n  CALLFUNC deep\n  RETURN\nend\n";
    for (const int chunk : {1, 5}) {
        int compared = 0, reported = 0;
        CompareRuns(fib, 20000, compared, reported, chunk);
        EXPECT_GT(compared * chunk, 2500);
        EXPECT_EQ(reported, 1); // the call-depth limit
    }
}

// Delegate loops: plain-function targets with plain frames run inline; a
// target holding a string, a string argument, the loop's end and the depth
// limit (a target calling its own delegate) take the handler.
TEST(InterpretLoop, DelegateCallsMatchTheirHandler)
{
    auto loop = [](const std::string& label, const std::string& type, const std::string& args,
                   const std::string& after) {
        return "  SH_LOCALREF " + label + "\n" + args + "  DG_CALLBEGIN " + type + "\n" + label + "call:\n  DG_CALL " +
            type + " " + label + "end\n  JUMP " + label + "call\n" + label + "end:\n" + after;
    };
    const std::string source =
        "main main\n"
        "delegate D int\n  arg int x\n  arg float y\nend\n"
        "delegate V void\nend\n"
        "delegate S int\n  arg string s\nend\n"
        // Functions are numbered in order: A 0, B 1, W 2, T 3, main 4, R 5, deep 6.
        "func A int\n  arg int x\n  arg float y\n  local int z\n  SH_LOCALREF x\n  PUSH 1\n  ADD\n  RETURN\nend\n"
        "func B int\n  arg int x\n  arg float y\n  local string t\n  SH_LOCALREF x\n  RETURN\nend\n"
        "func W void\n  RETURN\nend\n"
        "func T int\n  arg string s\n  PUSH 3\n  RETURN\nend\n"
        "func main void\n  local delegate d\n  local delegate v\n  local delegate s\n"
        "  SH_LOCALREF d\n  PUSH -1\n  PUSH 0\n  DG_ADD\n"
        "  SH_LOCALREF d\n  PUSH -1\n  PUSH 1\n  DG_ADD\n"
        "  SH_LOCALREF d\n  PUSH -1\n  PUSH 0\n  DG_ADD\n"
        "  SH_LOCALREF v\n  PUSH -1\n  PUSH 2\n  DG_ADD\n"
        "  SH_LOCALREF v\n  PUSH -1\n  PUSH 2\n  DG_ADD\n"
        "  SH_LOCALREF s\n  PUSH -1\n  PUSH 3\n  DG_ADD\n" +
        loop("d", "D", "  PUSH 5\n  F_PUSH 2.5\n", "  POP\n") + loop("v", "V", "", "") +
        loop("s", "S", "  S_PUSH \"x\"\n", "  POP\n") +
        "  SH_LOCALREF v\n  PUSH -1\n  PUSH 5\n  DG_ADD\n  CALLFUNC R\n  RETURN\nend\n"
        "func R void\n  local int spare\n  PUSH_GLOBALPAGE\n  POP\n  SH_LOCALREF spare\n  POP\n"
        "  CALLFUNC deep\n  RETURN\nend\n"
        "func deep void\n  local delegate w\n  SH_LOCALREF w\n  PUSH -1\n  PUSH 6\n  DG_ADD\n" +
        loop("w", "V", "", "") + "  RETURN\nend\n";
    for (const int chunk : {1, 5}) {
        int compared = 0, reported = 0;
        CompareRuns(source, 20000, compared, reported, chunk);
        EXPECT_GT(compared, 300);
        EXPECT_EQ(reported, 1); // the call-depth limit
    }
}

} // namespace
} // namespace kelp3vm
