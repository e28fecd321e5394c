/*
 * Measures calls of script functions and checks the counts, the report text and the ways to start
 * and stop a profile. Some tests set ticks by hand on a bare profiler, so the report can be
 * compared letter by letter; others run a small recursive script on a machine and read the counts
 * afterwards. The printed report reaches the tests through a log sink that collects it in a global
 * string. Held keys are simulated by a global flag behind a query function, which the key test
 * installs first and removes at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debug/debug_print.h"
#include "platform/text/sjis.h"
#include "tests/support/script_machine.h"
#include "vm/image/jab_file.h"
#include "vm/profiler/call_func_profiler.h"
#include "vm/profiler/profiling_keys.h"

namespace kelp3vm {
namespace {

using platform::text::CP932ToUTF8;
using testsupport::MainProgram;
using testsupport::ScriptMachine;
using testsupport::WithSystem;

// Collects the output as UTF-8, because the log delivers CP932 and the expected texts in this
// source are UTF-8.
std::string g_printed;
void CollectPrint(const char* text) { g_printed += CP932ToUTF8(text ? text : ""); }

// Starts with an empty text and takes the sink away again at the end of the scope, so that later
// tests do not print into g_printed. The sink is one global setting, so two of these must not
// overlap.
struct PrintSink {
    PrintSink()
    {
        g_printed.clear();
        SetDebugLogSink(&CollectPrint);
    }
    ~PrintSink() { SetDebugLogSink(nullptr); }
};

// The tests address functions by their order in the image: main is 0, rec is 1 and the uncalled
// one is 2. rec(n) calls rec(n - 1) until n is 0, so rec(n) makes n + 1 calls.
const std::string kProgram =
    MainProgram("PUSH 3; CALLFUNC rec; POP; PUSH 0; CALLFUNC rec; POP", "",
                "func rec int\narg int n\n" +
                    testsupport::Lines("SH_LOCALREF 0; JUMP_IF_ZERO done; SH_LOCALREF 0; PUSH 1; "
                                       "SUB; CALLFUNC rec; RETURN; done: PUSH 0; RETURN") +
                    "end\nfunc never void\n  RETURN\nend\n");

TEST(CallProfiler, ReportSortsByTimeAndSkipsUncalledEntries)
{
    const qinasm::AssembleOutput out = testsupport::AssembleScript(kProgram);
    CJabFile image;
    ASSERT_TRUE(image.Load(out.image.data(), out.image.size()));

    CCallFuncProfiler profiler;
    profiler.Prepare(image);
    const std::int64_t frequency = 1000000;        // ticks of a microsecond
    profiler.Function(0)->Set(1, 40 * 1000);       // main: 40 ms
    // Times are cut to whole milliseconds first: 10999 ticks become 10 ms, and the average comes
    // from that, 10000 / 3 = 3333. Dividing the raw ticks would give 3666.
    profiler.Function(1)->Set(3, 10 * 1000 + 999); // rec: 3 calls in 10 ms (and a bit)
    // The image has three functions, so index 3 is the first one past the end and gives null.
    EXPECT_EQ(profiler.Function(3), nullptr);
    profiler.SetSpan(CHighResolutionTimer(0), CHighResolutionTimer(50 * 1000));
    const std::string report = CP932ToUTF8(profiler.MakeReport(frequency));
    EXPECT_EQ(report,
              "総時間リスト\n"
              "総時間 = 50 ms\n\n"
              "          40 ms |  80% |        40000 μs/回 | main\n"
              "          10 ms |  20% |         3333 μs/回 | rec\n");
}

TEST(CallProfiler, NamesFallBackWhenTheImageHasNone)
{
    CJabFile image;
    CCallFuncProfiler profiler;
    profiler.Prepare(image);
    EXPECT_EQ(profiler.Function(0), nullptr);
    EXPECT_EQ(profiler.Native(0, 0), nullptr);
    // Equal start and end times give a total of 0 ms, and without entries the report stops after
    // its heading.
    profiler.SetSpan(CHighResolutionTimer(0), CHighResolutionTimer(0));
    EXPECT_EQ(CP932ToUTF8(profiler.MakeReport(1000)), "総時間リスト\n総時間 = 0 ms\n\n");
}

TEST(CallProfiler, CountsScriptCallsWhileActive)
{
    PrintSink sink;
    ScriptMachine m(kProgram, WithSystem());
    m.vm->Profiler().Prepare(m.vm->Image());
    EXPECT_TRUE(m.vm->StartProfiler());
    // The 9 is a marker. A second start that reset the counts would wipe it out.
    m.vm->Profiler().Function(1)->Set(9, 9);
    EXPECT_FALSE(m.vm->StartProfiler()); // refused; the counts stay
    EXPECT_EQ(m.vm->Profiler().Function(1)->GetCallCount(), 9);
    // Back to zero, so that the 5 expected below comes from the run alone.
    m.vm->Profiler().Function(1)->Set(0, 0);

    m.RunSteps();
    EXPECT_TRUE(m.Reported(testsupport::kMainEnded)) << m.errors;
    // rec(3) recurses down to rec(0), then rec(0) once more.
    EXPECT_EQ(m.vm->Profiler().Function(1)->GetCallCount(), 5);
    EXPECT_EQ(m.vm->Profiler().Function(2)->GetCallCount(), 0);
    // Stopping prints the report into the sink. The second stop finds no running profile and
    // returns false.
    EXPECT_TRUE(m.vm->StopProfiler());
    EXPECT_FALSE(m.vm->StopProfiler());
    EXPECT_NE(g_printed.find("総時間リスト"), std::string::npos) << g_printed;
    EXPECT_NE(g_printed.find("| rec\n"), std::string::npos) << g_printed;
    EXPECT_EQ(g_printed.find("never"), std::string::npos) << g_printed;
    EXPECT_EQ(m.vm->Profiler().Function(1)->GetCallCount(), 5); // kept after the stop
}

// Two Enter calls count as two calls, although the second is nested in the first. The Leave calls
// without a matching Enter, one before and one after, change neither the count nor the sign of the
// total.
TEST(CallProfiler, LeaveWithoutEnterIsIgnored)
{
    CCallFuncCount count("f");
    count.Leave();
    EXPECT_EQ(count.GetTotal(), 0);
    count.Enter();
    count.Enter();
    count.Leave();
    count.Leave();
    count.Leave();
    EXPECT_EQ(count.GetCallCount(), 2);
    EXPECT_GE(count.GetTotal(), 0);
}

bool g_keysDown = false;
// Both keys are down together or not at all, and other key codes read as up.
bool TestKeys(int key) { return g_keysDown && (key == 0xBA || key == 0xBB); }

TEST(CallProfiler, KeysHeldWhilePumpingProfileInDebugModeOnly)
{
    PrintSink sink;
    SetKeyHeldQuery(&TestKeys);
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        // Set again for each pass, because pump 3 of the debug pass, like that of the other,
        // clears it.
        g_keysDown = true;
        ScriptMachine m(MainProgram("loop: CALLSYS 20; JUMP loop"), WithSystem(debug ? 4 : -1));
        m.system.onPump = [&](int pumps) {
            // The keys take effect after the callback: they are down from the start, yet pump 1
            // still sees no profile. Pumps 2 and 3 see it running. The release during pump 3 shows
            // from pump 4 on.
            EXPECT_EQ(m.vm->IsProfilerActive(), debug && pumps > 1 && pumps <= 3) << pumps;
            if (pumps == 3)
                g_keysDown = false;
            // False at pump 5 ends the script, which would otherwise loop without end.
            return pumps < 5;
        };
        m.RunSteps();
        EXPECT_FALSE(m.vm->IsProfilerActive());
        EXPECT_EQ(g_printed.find("総時間リスト") != std::string::npos, debug);
        g_printed.clear();
    }
    // A profile started by the keys mid-run counts the calls right after it.
    {
        g_keysDown = true;
        ScriptMachine m(MainProgram("CALLSYS 20; PUSH 3; CALLFUNC rec; POP; CALLSYS 20", "",
                                    "func rec int\narg int n\n" +
                                        testsupport::Lines("SH_LOCALREF 0; JUMP_IF_ZERO done; SH_LOCALREF 0; PUSH 1; "
                                                           "SUB; CALLFUNC rec; RETURN; done: PUSH 0; RETURN") +
                                        "end\n"),
                        WithSystem(4));
        m.vm->Profiler().Prepare(m.vm->Image());
        m.system.onPump = [](int) { return true; };
        m.RunSteps();
        // rec(3) makes four calls, for 3, 2, 1 and 0. A smaller count would mean that the profile
        // began too late, after the CALLSYS that noticed the keys.
        EXPECT_EQ(m.vm->Profiler().Function(1)->GetCallCount(), 4);
        g_printed.clear();
    }
    // A profile the library started is not stopped by releasing the keys.
    g_keysDown = false;
    ScriptMachine m(MainProgram("loop: CALLSYS 20; JUMP loop"), WithSystem(4));
    m.system.onPump = [](int pumps) { return pumps < 3; };
    // Started while the keys are up, so each pump sees released keys and must still leave the
    // profile running.
    m.vm->StartProfiler();
    m.RunSteps();
    EXPECT_TRUE(m.vm->IsProfilerActive());
    // The query is global, so it is removed before other tests can see TestKeys.
    SetKeyHeldQuery(nullptr);
}

} // namespace
} // namespace kelp3vm
