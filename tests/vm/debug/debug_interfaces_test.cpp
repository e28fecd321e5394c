/*
 * Drives scripts through the machine's debug interfaces, each fetched with QueryInterface. In the
 * loop tests the test system's onPump hook and the tracer steer the run from inside: they step,
 * stop the machine or end the loop by returning false. The view tests check what pages, stacks,
 * symbols and functions report, above all for indices that do not exist. The key given to
 * WithSystem decides whether a debug file is present, and with it the machine starts in the debug
 * loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/interfaces/memory.h"
#include "base/interfaces/vm_debug.h"
#include "tests/support/script_machine.h"
#include "vm/debug/vm_set_trace_callback.h"

namespace kelp3vm {
namespace {

using testsupport::MainProgram;
using testsupport::ScriptMachine;
using testsupport::WithSystem;

// The cast checks nothing at run time, so T and id must name the same interface. A refused
// interface comes back as null, which callers assert on.
template <class T>
T* View(CJaffaVM* vm, const GUID& id)
{
    return static_cast<T*>(vm->QueryInterface(&id));
}

// Records every trace and can drive the machine from inside the callback.
struct Tracer : IVMTraceCallback {
    bool OnTrace(int offset) override
    {
        // Stored before the hook runs, so the count passed on includes this trace and starts at 1.
        offsets.push_back(offset);
        if (then)
            then(static_cast<int>(offsets.size()));
        return true;
    }
    std::vector<int> offsets;
    // May stay empty, in which case the tracer just records.
    std::function<void(int traces)> then;
};

TEST(DebugLoop, StepRunsExactlyOneInstruction)
{
    // PUSH 7 (0..6), PUSH 8 (6..12), PUSH 9 (12..18).
    ScriptMachine m(MainProgram("PUSH 7; PUSH 8; PUSH 9"), WithSystem(5));
    auto* debug = View<IVMDebug>(m.vm, guids::IVMDebug);
    auto* setter = View<IVMSetTraceCallback>(m.vm, guids::IVMSetTraceCallback);
    ASSERT_TRUE(debug && setter);
    Tracer tracer;
    EXPECT_TRUE(setter->SetTraceCallback(&tracer));
    EXPECT_EQ(m.vm->RunState(), CJaffaVM::kDebugLoop);
    // Called before Run, so the loop starts paused and no instruction runs until a Step.
    EXPECT_TRUE(debug->Break());

    std::vector<std::vector<std::int32_t>> seen;
    m.system.onPump = [&](int pumps) {
        // The stack is copied before this turn's Step, so a step asked for at pump 2 first shows
        // at pump 3, which is seen[2].
        seen.push_back(m.vm->OperandStack().CopyUsed());
        if (pumps == 2 || pumps == 4)
            debug->Step();
        // Returning false at the sixth pump ends the loop; the script itself is still paused.
        return pumps < 6;
    };
    m.Run();
    // A trace carries the offset after the instruction: the two steps end at 6 and 12, and PUSH 9
    // at 12 never runs.
    EXPECT_EQ(tracer.offsets, (std::vector<int>{6, 12}));
    EXPECT_EQ(debug->GetIP(), 12);
    EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{7, 8}));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2], (std::vector<std::int32_t>{7})); // paused after the first step
    EXPECT_EQ(m.vm->RunState(), CJaffaVM::kStopped);
    // The game's input waits for the script's frames, which come after the resume.
    EXPECT_EQ(m.system.pumpsLeavingInput, 6);
}

TEST(DebugLoop, GoRunsOnWithTheCallbackAfterEveryInstruction)
{
    ScriptMachine m(MainProgram("PUSH 7; PUSH 8; POP; POP"), WithSystem(5));
    Tracer tracer;
    View<IVMSetTraceCallback>(m.vm, guids::IVMSetTraceCallback)->SetTraceCallback(&tracer);
    // Stops the machine from inside the callback, since this test sets no onPump to end the loop.
    // Forty traces leave room for the script's end and some repeats after the halt.
    tracer.then = [&](int traces) {
        if (traces == 40)
            m.vm->Stop();
    };
    m.Run();
    // Four instructions, main's return and its report; then the halt repeats the last offset.
    ASSERT_GE(tracer.offsets.size(), 6u);
    // PUSH takes 6 bytes and POP 2, hence 6, 12, 14 and 16.
    EXPECT_EQ(std::vector<int>(tracer.offsets.begin(), tracer.offsets.begin() + 4), (std::vector<int>{6, 12, 14, 16}));
    EXPECT_TRUE(m.Reported(testsupport::kMainEnded));
    EXPECT_EQ(tracer.offsets.back(), tracer.offsets[tracer.offsets.size() - 2]);
}

TEST(DebugLoop, GoAfterAHaltExecutesNothing)
{
    // The raw instruction 43 lies at 6..8 and halts the script, so PUSH 2 is never reached.
    ScriptMachine m(MainProgram("PUSH 1; 43; PUSH 2"), WithSystem(5));
    m.RunSteps();
    ASSERT_FALSE(m.vm->IsExecuting());
    // The halt ends execution but leaves the machine in its debug loop, so Run can still be
    // entered.
    ASSERT_EQ(m.vm->RunState(), CJaffaVM::kDebugLoop);
    Tracer tracer;
    View<IVMSetTraceCallback>(m.vm, guids::IVMSetTraceCallback)->SetTraceCallback(&tracer);
    // Go lifts a pause but does not revive a halted script: the stack below still holds just the
    // 1.
    View<IVMDebug>(m.vm, guids::IVMDebug)->Go();
    // Three turns, the last of which ends the loop.
    m.system.onPump = [](int pumps) { return pumps < 3; };
    m.Run();
    EXPECT_EQ(m.Stack(), (std::vector<std::int32_t>{1}));
    ASSERT_EQ(tracer.offsets.size(), 3u); // halted, every turn pumps: a queued close ends the loop at once
    for (int offset : tracer.offsets)
        EXPECT_EQ(offset, 8);
    EXPECT_EQ(m.system.pumpsLeavingInput, 0); // no frame comes any more to take the game's input
}

TEST(DebugLoop, CallbackOutsideDebugModeIsInstalledButNeverCalled)
{
    ScriptMachine m(MainProgram("PUSH 7"), WithSystem());
    Tracer tracer;
    auto* setter = View<IVMSetTraceCallback>(m.vm, guids::IVMSetTraceCallback);
    // False says that the machine is not in debug mode, not that the callback was turned down: the
    // next check finds it installed.
    EXPECT_FALSE(setter->SetTraceCallback(&tracer));
    EXPECT_FALSE(m.vm->TraceCallback().IsDummy());
    EXPECT_EQ(m.vm->RunState(), CJaffaVM::kRunning);
    m.RunSteps();
    EXPECT_TRUE(tracer.offsets.empty());
    // Null puts the dummy back, and this succeeds outside debug mode too.
    EXPECT_TRUE(setter->SetTraceCallback(nullptr));
    EXPECT_TRUE(m.vm->TraceCallback().IsDummy());
}

TEST(DebugViews, HandedOutOnlyWhenTheKeysMatch)
{
    const GUID views[] = {guids::IVMDebugPage, guids::IVMDebugPage2, guids::IVMDebugPage3, guids::IVMDebug,
                          guids::IVMDebugJabFile};
    // A debugKey of -1 means no debug file. The views are refused when the image carries a key
    // that nothing matches, but handed out when neither side has one.
    struct Case {
        const char* what;
        std::string source;
        int debugKey;
        bool handed;
    } cases[] = {
        {"matching debug file", MainProgram("PUSH 1"), 9, true},
        {"image key without a debug file", "key 9\n" + MainProgram("PUSH 1"), -1, false},
        {"no key and no debug file", MainProgram("PUSH 1"), -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptMachine m(c.source, WithSystem(c.debugKey));
        for (const GUID& id : views)
            EXPECT_EQ(m.vm->QueryInterface(&id) != nullptr, c.handed);
        // The function list and the trace setter do not depend on the keys.
        EXPECT_NE(m.vm->QueryInterface(&guids::IVMFuncList), nullptr);
        EXPECT_NE(m.vm->QueryInterface(&guids::IVMSetTraceCallback), nullptr);
    }
}

TEST(DebugViews, PagesAndStacks)
{
    // main creates the struct s and calls its method, which spins for good, so both calls are
    // still on the stacks when the pages are inspected.
    const std::string source = "main main\nglobal int g\nstruct C\nmember int a\nmember string b\nend\n"
                               "func main int\nlocal struct:C s\n" +
        testsupport::Lines("SH_LOCALCREATE s C; SH_LOCALREF s; CALLMETHOD C@f; PUSH 0; RETURN") +
        "end\nfunc C@f void\nlocal int x\n" + testsupport::Lines("spin: JUMP spin") + "end\n";
    ScriptMachine m(source, WithSystem(3));
    // Enough steps to reach the method's loop; any left over just go round in it.
    m.RunSteps(50);
    auto* pages = View<IVMDebugPage3>(m.vm, guids::IVMDebugPage3);
    ASSERT_TRUE(pages);
    const int current = pages->GetLocalPageNumber();
    EXPECT_EQ(pages->GetLocalStackEntry(0), current);
    EXPECT_EQ(pages->GetCurrentLocalPageNumber(), current);
    EXPECT_EQ(pages->GetLocalStackCount(), 3); // the bottom -1, main, the method
    // Entry 0 is the newest, so 2 is the bottom, where -1 is the stored value. Entries 3 and -1 do
    // not exist and give -1 as well, so a caller must use the count to tell them apart.
    EXPECT_EQ(pages->GetLocalStackEntry(2), -1);
    EXPECT_EQ(pages->GetLocalStackEntry(3), -1);
    EXPECT_EQ(pages->GetLocalStackEntry(-1), -1);
    EXPECT_EQ(pages->GetLayoutIndex(current), 1); // function C@f
    // A page of local variables belongs to no struct.
    EXPECT_EQ(pages->GetStructNumber(current), -1);
    const int object = pages->GetStructPageNumber();
    EXPECT_EQ(pages->GetStructStackEntry(0), object);
    // Unlike the local stack, this one counts no bottom entry: the method's object is all it
    // holds.
    EXPECT_EQ(pages->GetStructStackCount(), 1);
    EXPECT_EQ(pages->GetStructStackEntry(1), -1);
    EXPECT_EQ(pages->GetStructNumber(object), 0);
    // The method's local page leads to the object it was called on.
    EXPECT_EQ(pages->GetThisPage(current), object);
    EXPECT_GE(pages->GetRefCount(object), 1);
    EXPECT_EQ(pages->GetGlobalPageNumber(), m.vm->GlobalPageNumber());
    ASSERT_NE(pages->GetPageMemory(object), nullptr);
    // The int and the string member take four bytes each.
    EXPECT_EQ(pages->GetPageMemory(object)->GetSize(), 8);
    EXPECT_GT(pages->GetPageTableSize(), object);
    // One number below the page table and one far above it: lookups give null or -1.
    for (int missing : {-1, 100000}) {
        EXPECT_EQ(pages->GetPageMemory(missing), nullptr);
        EXPECT_EQ(pages->GetPageKind(missing), -1);
        EXPECT_EQ(pages->GetLayoutIndex(missing), -1);
        EXPECT_EQ(pages->GetArrayType(missing), -1);
        EXPECT_EQ(pages->GetDimensionLevel(missing), -1);
        EXPECT_EQ(pages->GetElementStruct(missing), -1);
        EXPECT_EQ(pages->GetRefCount(missing), -1);
        EXPECT_EQ(pages->GetThisPage(missing), -1);
    }
}

TEST(DebugViews, Symbols)
{
    // One function, one struct and two of each kind of variable, so index 2 is the first one
    // missing in each variable list.
    const std::string source =
        "main main\nglobal int g\nglobal string t\nstruct C\nmember int a\nmember string b\nend\n"
        "func main int\nlocal float x\nlocal string y\n" +
        testsupport::Lines("PUSH 0; RETURN") + "end\n";
    ScriptMachine m(source, WithSystem(3));
    auto* symbols = View<IVMDebugJabFile>(m.vm, guids::IVMDebugJabFile);
    ASSERT_TRUE(symbols);
    EXPECT_STREQ(symbols->GetFunctionName(0), "main");
    EXPECT_EQ(symbols->GetFunctionName(1), nullptr);
    EXPECT_STREQ(symbols->GetStructName(0), "C");
    EXPECT_EQ(symbols->GetStructName(-1), nullptr);
    EXPECT_EQ(symbols->GetLocalCount(0), 2);
    EXPECT_EQ(symbols->GetLocalCount(5), -1);
    // The types seen here are 10 for int, 11 for float and 12 for string.
    EXPECT_EQ(symbols->GetLocalType(0, 0), 11);
    EXPECT_STREQ(symbols->GetLocalName(0, 1), "y");
    // A missing variable has type -1 and a null name, so a caller must test the name before using
    // it as text.
    EXPECT_EQ(symbols->GetLocalType(0, 2), -1);
    EXPECT_EQ(symbols->GetLocalName(0, 2), nullptr);
    EXPECT_EQ(symbols->GetGlobalCount(), 2);
    EXPECT_EQ(symbols->GetGlobalType(1), 12);
    EXPECT_STREQ(symbols->GetGlobalName(0), "g");
    EXPECT_EQ(symbols->GetGlobalType(2), -1);
    EXPECT_EQ(symbols->GetGlobalName(2), nullptr);
    EXPECT_EQ(symbols->GetMemberCount(0), 2);
    // A missing struct counts 0 members, whereas a missing function counts -1 locals, so 0 does
    // not prove that the struct exists.
    EXPECT_EQ(symbols->GetMemberCount(1), 0);
    EXPECT_EQ(symbols->GetMemberType(0, 0), 10);
    EXPECT_STREQ(symbols->GetMemberName(0, 1), "b");
    EXPECT_EQ(symbols->GetMemberType(0, 2), -1);
    EXPECT_EQ(symbols->GetMemberName(1, 0), nullptr);
}

TEST(DebugViews, FunctionList)
{
    // No debug file is given, as the list works without one. Functions are numbered in source
    // order, main first.
    ScriptMachine m(MainProgram("PUSH 1", "", "func other void\n  RETURN\nend\n"), WithSystem());
    auto* list = View<IVMFuncList>(m.vm, guids::IVMFuncList);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_STREQ(list->GetName(1), "other");
    EXPECT_EQ(list->GetName(2), nullptr);
    EXPECT_EQ(list->Find("other"), 1);
    EXPECT_EQ(list->Find("unknown"), -1);
    // A null name is answered like an unknown one.
    EXPECT_EQ(list->Find(nullptr), -1);
}

} // namespace
} // namespace kelp3vm
