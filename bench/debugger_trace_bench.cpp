// What the debugger's trace test costs the script machine: a loop of three
// instructions run in the debug loop with the debugger's callback, against
// a callback that does nothing. Mode 0 scans 50 (and 500) breakpoints that
// never hit; mode 1 steps a line that holds the whole loop, the line looked
// up after every instruction among 200 (and 2,000) sources of 60 lines (each
// with lines without code). Run a Release build pinned:
//   taskset -c N debugger_trace_bench
// Targets: mode 0 at least half, mode 1 at least a quarter of the speed
// with the callback that does nothing.
// Processors 3, 5 and 6 of a busy machine (load 14), Release (clang), median
// of 5, processor time (ms), nothing / mode 0 / mode 1:
//   breakpoints scanned in list order, lines walked file by file:
//   64 / 266 / 397 (0.24x, 0.16x)
//   enabled offsets sorted, ranges sorted with a binary search: 61 / 145 / 107
//   (0.42x, 0.57x)
//   a one-bit filter before the search, the last range tried first:
//   98 / 131 / 143, 109 / 140 / 158, 107 / 137 / 96 (0.75x to 0.78x,
//   0.68x to 1.1x)
// Processor 1 of a busy machine (load 11 to 14), Release, 3 runs of 5
// interleaved repetitions, medians of processor time, speed against nothing:
//   g++:   mode 0 0.85x to 0.96x (50), 0.81x to 0.86x (500);
//          mode 1 0.71x to 0.84x (200), 0.79x to 0.88x (2,000)
//   clang: mode 0 0.82x to 0.88x (50), 0.81x to 0.89x (500);
//          mode 1 0.74x to 0.89x (200), 0.86x to 0.95x (2,000)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaces/vm_debug.h"
#include "devtools/debugger/analysis/stepper.h"
#include "tests/support/fake_main_system.h"
#include "tools/debuginfo/debug_info_writer.h"
#include "tools/qinasm/assembler.h"
#include "vm/image/debug_file.h"
#include "vm/jaffa_vm.h"

namespace {

constexpr std::int64_t kInstructions = 10000000;
constexpr int kLinesPerSource = 60;

// PUSH 1 (0..6), POP (6..8), JUMP (8..14).
const char* const kLoop = "key 5\nmain main\nfunc main int\nloop:\n  PUSH 1\n  POP\n  JUMP loop\nend\n";

// The code offset of a source's line, far above the loop's; every third line has no code.
std::int32_t LineOffset(int file, int line) { return line % 3 == 2 ? -1 : 1000 + file * 1000 + line * 10; }

// The sources; the last one's line 1 holds the loop.
debuginfo::DebugInfo Sources(int count)
{
    debuginfo::DebugInfo info;
    for (int f = 0; f < count; ++f) {
        std::vector<std::int32_t> map;
        for (int l = 0; l < kLinesPerSource; ++l)
            map.push_back(LineOffset(f, l));
        if (f == count - 1)
            map = {-1, 0, -1, 100};
        info.maps.push_back(std::move(map));
        info.files.push_back({"src" + std::to_string(f) + ".src", "x"});
        info.varLists.emplace_back();
    }
    return info;
}

class CNothing : public IVMTraceCallback {
public:
    bool OnTrace(int) override { return true; }
};

struct Rig {
    explicit Rig(int sources = 200)
    {
        qinasm::AssembleOutput out;
        std::string error;
        qinasm::Assemble(kLoop, out, error);
        vm->AttachSystemInterfaces(&system);
        vm->DebugFile().LoadHeader(out.debugFile.data(), out.debugFile.size());
        loaded = vm->InitFromImage(out.image.data(), out.image.size());
        const std::vector<unsigned char> file = debuginfo::MakeFile(5, Sources(sources));
        loaded = loaded && image.Load(file.data(), file.size(), state.files) && debugVM.Attach(vm);
    }
    ~Rig() { vm->Release(); }

    // Runs about n instructions in the debug loop, which pumps after every 32.
    void Run(std::int64_t n)
    {
        std::int64_t pumps = 0;
        const std::int64_t limit = n / 32;
        system.onPump = [&](int) { return ++pumps < limit; };
        // The end of the last run stopped the machine: it goes on in its loop.
        vm->SetExecuting(true);
        vm->SetRunState(kelp3vm::CJaffaVM::kDebugLoop);
        vm->Run();
    }

    testsupport::FakeMainSystem system{testsupport::FakeMainSystem::ScriptServices()};
    kelp3vm::CJaffaVM* vm = new kelp3vm::CJaffaVM(nullptr);
    dpanalysis::SDebuggerState state;
    dpanalysis::CDebugImage image;
    dpanalysis::CDebugVM debugVM;
    dpanalysis::CBreakpointList breakpoints;
    dpanalysis::CStepper stepper{state, image, debugVM, breakpoints};
    bool loaded = false;
};

void Measure(benchmark::State& bench, Rig& rig)
{
    if (!rig.loaded) {
        bench.SkipWithError("the program did not load");
        return;
    }

    for (auto _ : bench)
        rig.Run(kInstructions);
    bench.SetItemsProcessed(bench.iterations() * kInstructions);
}

void DoNothingCallback(benchmark::State& bench)
{
    Rig rig;
    CNothing nothing;
    rig.debugVM.TraceHook()->SetTraceCallback(&nothing);
    Measure(bench, rig);
}

// Breakpoints on lines with code of the first 199 sources, none in the loop.
void BreakpointsNoneHit(benchmark::State& bench)
{
    Rig rig;
    rig.stepper.Open(nullptr);
    constexpr int kFiles = 199;
    for (int i = 0; i < bench.range(0); ++i) {
        const int file = i % kFiles, line = i / kFiles * 3;
        rig.breakpoints.ToggleBreakpoint(file, static_cast<std::uint32_t>(LineOffset(file, line)), line,
                                         rig.state.files);
    }
    Measure(bench, rig);
}

void StepOneLine(benchmark::State& bench)
{
    Rig rig(static_cast<int>(bench.range(0)));
    rig.stepper.Open(nullptr);
    rig.stepper.OnCommand(dpanalysis::commands::kPause);
    rig.stepper.OnCommand(dpanalysis::commands::kStepLine); // the line of offset 0 holds the loop
    Measure(bench, rig);
    if (rig.debugVM.IsPaused())
        bench.SkipWithError("the step stopped");
}

BENCHMARK(DoNothingCallback)->Unit(benchmark::kMillisecond);
BENCHMARK(BreakpointsNoneHit)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(StepOneLine)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
