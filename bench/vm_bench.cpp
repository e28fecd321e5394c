// Script programs through the VM: a tight integer loop, recursive calls,
// string building, an array sieve, delegate calls, native library calls, a
// text built by appends, loops written only with the generic page
// instructions, and hello world.
// Items per second are executed instructions; bench/lua_compare.sh runs the
// same programs in Lua 5.4 for comparison, as whole processes: with
// --write-games=DIR Name=N ... this program writes a game folder per program
// (DIR/Name: "TobinStart.ini" and "Game.jab") for TobinRun to run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "startup/component_manager.h"
#include "tools/qinasm/assembler.h"
#include "vm/image/hll_library_table.h"
#include "vm/jaffa_vm.h"

namespace {

// main ends with system.Exit of its result: the run halts there without the
// report a returning main gives.
const std::string kExit = "CALLSYS 0\n";

// sum += i for i in 1..n (wrapping), with the compiler's shortcut instructions.
std::string LoopProgram(int n)
{
    return "main main\n"
           "func main int\n"
           "local int i\n"
           "local int sum\n"
           "top:\n"
           "SH_IF_LOCALREF_GE_IMM i " +
        std::to_string(n) +
        " done\n"
        "SH_LOCALINC i\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 1\n"
        "SH_LOCALREF i\n"
        "PLUSA\n"
        "POP\n"
        "JUMP top\n"
        "done:\n"
        "SH_LOCALREF sum\n" +
        kExit + "end\n";
}

std::string FibProgram(int n)
{
    return "main main\n"
           "func main int\n"
           "PUSH " +
        std::to_string(n) +
        "\n"
        "CALLFUNC fib\n" +
        kExit +
        "end\n"
        "func fib int\n"
        "arg int n\n"
        "SH_IF_LOCALREF_GE_IMM n 2 recurse\n"
        "SH_LOCALREF n\n"
        "RETURN\n"
        "recurse:\n"
        "SH_LOCALREF n\n"
        "PUSH 1\n"
        "SUB\n"
        "CALLFUNC fib\n"
        "SH_LOCALREF n\n"
        "PUSH 2\n"
        "SUB\n"
        "CALLFUNC fib\n"
        "ADD\n"
        "RETURN\n"
        "end\n";
}

// s = "k" + string(i); s += ":"; total += length(s), for i in 0..n-1.
std::string StringProgram(int n)
{
    return "main main\n"
           "func main int\n"
           "local int i\n"
           "local int total\n"
           "local string s\n"
           "top:\n"
           "SH_IF_LOCALREF_GE_IMM i " +
        std::to_string(n) +
        " done\n"
        "SH_LOCALREF s\n"
        "S_PUSH \"k\"\n"
        "SH_LOCALREF i\n"
        "I_STRING\n"
        "S_ADD\n"
        "S_ASSIGN\n"
        "S_POP\n"
        "SH_LOCALREF s\n"
        "S_PUSH \":\"\n"
        "S_PLUSA2\n"
        "S_POP\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 1\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 2\n"
        "S_LENGTH\n"
        "PLUSA\n"
        "POP\n"
        "SH_LOCALINC i\n"
        "JUMP top\n"
        "done:\n"
        "SH_LOCALREF total\n" +
        kExit + "end\n";
}

// Primes below n by the sieve of Eratosthenes over an int array.
std::string SieveProgram(int n)
{
    const std::string limit = std::to_string(n);
    return "main main\n"
           "func main int\n"
           "local array_int flags\n"
           "local int i\n"
           "local int j\n"
           "local int count\n"
           "PUSH_LOCALPAGE\n"
           "PUSH 0\n"
           "PUSH " +
        limit +
        "\n"
        "PUSH 1\n"
        "A_ALLOC\n"
        "SH_LOCALASSIGN i 2\n"
        "outer:\n"
        "SH_IF_LOCALREF_GE_IMM i " +
        limit +
        " done\n"
        "SH_LOCALREF flags\n"
        "SH_LOCALREF i\n"
        "REF\n"
        "JUMP_IF_NOT_ZERO next\n"
        "SH_LOCALINC count\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 2\n"
        "SH_LOCALREF i\n"
        "SH_LOCALREF i\n"
        "ADD\n"
        "ASSIGN\n"
        "POP\n"
        "inner:\n"
        "SH_IF_LOCALREF_GE_IMM j " +
        limit +
        " next\n"
        "SH_LOCALREF flags\n"
        "SH_LOCALREF j\n"
        "PUSH 1\n"
        "ASSIGN\n"
        "POP\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 2\n"
        "SH_LOCALREF i\n"
        "PLUSA\n"
        "POP\n"
        "JUMP inner\n"
        "next:\n"
        "SH_LOCALINC i\n"
        "JUMP outer\n"
        "done:\n"
        "SH_LOCALREF count\n" +
        kExit + "end\n";
}

// total += d(i) for i in 0..n-1, d holding three functions x → x + k (k = 1, 2, 3).
std::string DelegateProgram(int n)
{
    std::string targets;
    for (int k = 1; k <= 3; ++k) {
        targets += "func T" + std::to_string(k) +
            " int\n"
            "arg int x\n"
            "SH_LOCALREF x\n"
            "PUSH " +
            std::to_string(k) +
            "\n"
            "ADD\n"
            "RETURN\n"
            "end\n";
    }
    return "main main\n"
           "delegate D int\n"
           "arg int x\n"
           "end\n"
           "func main int\n"
           "local delegate d\n"
           "local int i\n"
           "local int total\n"
           "SH_LOCALREF d\nPUSH -1\nPUSH 1\nDG_ADD\n"
           "SH_LOCALREF d\nPUSH -1\nPUSH 2\nDG_ADD\n"
           "SH_LOCALREF d\nPUSH -1\nPUSH 3\nDG_ADD\n"
           "top:\n"
           "SH_IF_LOCALREF_GE_IMM i " +
        std::to_string(n) +
        " done\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 2\n"
        "SH_LOCALREF d\n"
        "SH_LOCALREF i\n"
        "DG_CALLBEGIN D\n"
        "call:\n"
        "DG_CALL D after\n"
        "JUMP call\n"
        "after:\n"
        "PLUSA\n"
        "POP\n"
        "SH_LOCALINC i\n"
        "JUMP top\n"
        "done:\n"
        "SH_LOCALREF total\n" +
        kExit + "end\n" + targets;
}

// s += string(i) for i in 0..n-1 (a statement: S_PLUSA2 then S_POP); the text's length in bytes.
std::string AppendProgram(int n)
{
    return "main main\n"
           "func main int\n"
           "local int i\n"
           "local string s\n"
           "top:\n"
           "SH_IF_LOCALREF_GE_IMM i " +
        std::to_string(n) +
        " done\n"
        "SH_LOCALREF s\n"
        "SH_LOCALREF i\n"
        "I_STRING\n"
        "S_PLUSA2\n"
        "S_POP\n"
        "SH_LOCALINC i\n"
        "JUMP top\n"
        "done:\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 1\n"
        "S_LENGTHBYTE\n" +
        kExit + "end\n";
}

// sum += i & 63 for i in 0..n, in the generic page instructions a compiler emits for it.
std::string GenericLoopProgram(int n)
{
    return "main main\n"
           "func main int\n"
           "local int i\n"
           "local int sum\n"
           "top:\n"
           "PUSH_LOCALPAGE\n"
           "PUSH 1\n"
           "SH_LOCALREF i\n"
           "PUSH 63\n"
           "AND\n"
           "PLUSA\n"
           "POP\n"
           "SH_LOCALINC i\n"
           "SH_IF_LOCALREF_GT_IMM i " +
        std::to_string(n) +
        " done\n"
        "JUMP top\n"
        "done:\n"
        "SH_LOCALREF sum\n" +
        kExit + "end\n";
}

// A hash in a global through page/index pairs: h ^= i; h *= 16777619; h ^= h >> 13, for i in 0..n-1.
std::string GenericGlobalsProgram(int n)
{
    return "main main\n"
           "global int h\n"
           "func main int\n"
           "local int i\n"
           "top:\n"
           "PUSH_GLOBALPAGE\n"
           "PUSH 0\n"
           "SH_LOCALREF i\n"
           "XORA\n"
           "POP\n"
           "PUSH_GLOBALPAGE\n"
           "PUSH 0\n"
           "PUSH 16777619\n"
           "MULA\n"
           "POP\n"
           "PUSH_GLOBALPAGE\n"
           "PUSH 0\n"
           "PUSH_GLOBALPAGE\n"
           "PUSH 0\n"
           "REF\n"
           "PUSH 13\n"
           "RSHIFT\n"
           "XORA\n"
           "POP\n"
           "SH_LOCALINC i\n"
           "SH_IF_LOCALREF_LT_IMM i " +
        std::to_string(n) +
        " top\n"
        "SH_GLOBALREF 0\n" +
        kExit + "end\n";
}

// A text handed to system.Output, then system.Exit (the size is not used).
std::string HelloProgram(int)
{
    return "main main\n"
           "func main void\n"
           "S_PUSH \"Hello, world\"\n"
           "CALLSYS 6\n"
           "PUSH 0\n" +
        kExit + "RETURN\nend\n";
}

// total += Math.Max(i, 7) and a discarded Math.Sqrt(2.0), for i in 0..n-1:
// two native calls per turn, one with int and one with float words.
std::string NativeCallProgram(int n)
{
    return "main main\n"
           "library Math\n"
           "function float Cos float\nfunction float Sin float\nfunction float Tan float\n"
           "function float Sqrt float\nfunction float ASin float\nfunction float ACos float\n"
           "function float ATan float\nfunction float ATan2 float float\nfunction int Abs int\n"
           "function float AbsF float\nfunction float Pow float float\nfunction void SetSeed int\n"
           "function void SetSeedByTime\nfunction int Rand\nfunction float RandF\n"
           "function int Min int int\nfunction float MinF float float\nfunction int Max int int\n"
           "end\n"
           "func main int\n"
           "local int i\n"
           "local int total\n"
           "top:\n"
           "SH_IF_LOCALREF_GE_IMM i " +
        std::to_string(n) +
        " done\n"
        "PUSH_LOCALPAGE\n"
        "PUSH 1\n"
        "SH_LOCALREF i\n"
        "PUSH 7\n"
        "CALLHLL Math Max\n"
        "PLUSA\n"
        "POP\n"
        "F_PUSH 2.0\n"
        "CALLHLL Math Sqrt\n"
        "POP\n"
        "SH_LOCALINC i\n"
        "JUMP top\n"
        "done:\n"
        "SH_LOCALREF total\n" +
        kExit + "end\n";
}

std::vector<unsigned char> Assemble(const std::string& source)
{
    qinasm::AssembleOutput out;
    std::string error;
    if (!qinasm::Assemble(source, out, error)) {
        std::fprintf(stderr, "vm_bench: %s\n", error.c_str());
        std::abort();
    }
    return out.image;
}

// Instructions up to and including main's closing system.Exit.
std::size_t CountSteps(const std::vector<unsigned char>& image)
{
    auto* vm = new kelp3vm::CJaffaVM(nullptr);
    std::size_t steps = 0;
    if (vm->InitFromImage(image.data(), image.size())) {
        // Counted by the step limit, in one run: single steps would split the
        // runs the loop takes as one case (an append statement among them).
        constexpr std::size_t kLimit = SIZE_MAX - 1;
        vm->SetStepLimit(kLimit);
        vm->RunSteps(kLimit);
        steps = kLimit - vm->StepsLeft();
    }
    vm->Release();
    return steps;
}

void RunProgram(benchmark::State& state, const std::string& source)
{
    // The framework calls a benchmark several times: count each program once.
    static std::map<std::string, std::pair<std::vector<unsigned char>, std::size_t>> programs;
    // The built-in libraries bind as under the main system.
    kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary);
    auto it = programs.find(source);
    if (it == programs.end()) {
        std::vector<unsigned char> assembled = Assemble(source);
        const std::size_t count = CountSteps(assembled);
        it = programs.emplace(source, std::make_pair(std::move(assembled), count)).first;
    }
    const std::vector<unsigned char>& image = it->second.first;
    const std::size_t steps = it->second.second;
    for (auto _ : state) {
        auto* vm = new kelp3vm::CJaffaVM(nullptr);
        vm->InitFromImage(image.data(), image.size());
        vm->RunSteps(SIZE_MAX); // as a game runs: to the end, not counting steps
        benchmark::DoNotOptimize(vm->OperandStack().Size());
        vm->Release();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * steps));
}

void IntegerLoop(benchmark::State& state) { RunProgram(state, LoopProgram(static_cast<int>(state.range(0)))); }
void RecursiveFib(benchmark::State& state) { RunProgram(state, FibProgram(static_cast<int>(state.range(0)))); }
void StringBuild(benchmark::State& state) { RunProgram(state, StringProgram(static_cast<int>(state.range(0)))); }
void ArraySieve(benchmark::State& state) { RunProgram(state, SieveProgram(static_cast<int>(state.range(0)))); }
void DelegateCall(benchmark::State& state) { RunProgram(state, DelegateProgram(static_cast<int>(state.range(0)))); }
void NativeCall(benchmark::State& state) { RunProgram(state, NativeCallProgram(static_cast<int>(state.range(0)))); }

void StringAppend(benchmark::State& state) { RunProgram(state, AppendProgram(static_cast<int>(state.range(0)))); }
void GenericLoop(benchmark::State& state) { RunProgram(state, GenericLoopProgram(static_cast<int>(state.range(0)))); }
void GenericGlobals(benchmark::State& state)
{
    RunProgram(state, GenericGlobalsProgram(static_cast<int>(state.range(0))));
}
void HelloWorld(benchmark::State& state) { RunProgram(state, HelloProgram(0)); }

BENCHMARK(IntegerLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecursiveFib)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(StringBuild)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ArraySieve)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(DelegateCall)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(NativeCall)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Three sizes: appending costs the bytes appended, so ten times the appends take about ten times as long.
BENCHMARK(StringAppend)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GenericLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(GenericGlobals)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(HelloWorld)->Unit(benchmark::kMicrosecond);

using ProgramMaker = std::string (*)(int);
const std::map<std::string, ProgramMaker> kPrograms = {
    {"IntegerLoop", LoopProgram},        {"RecursiveFib", FibProgram},
    {"StringBuild", StringProgram},      {"ArraySieve", SieveProgram},
    {"DelegateCall", DelegateProgram},   {"StringAppend", AppendProgram},
    {"GenericLoop", GenericLoopProgram}, {"GenericGlobals", GenericGlobalsProgram},
    {"HelloWorld", HelloProgram},
};

// Writes DIR/<label>/TobinStart.ini and Game.jab for each "Label=N" (Label: a
// program name, optionally followed by "_" and a tag, as "StringAppend_1M=1000000").
int WriteGames(const std::string& folder, int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        const std::string item = argv[i];
        const std::size_t equals = item.find('=');
        const std::string label = item.substr(0, equals);
        const auto program = kPrograms.find(label.substr(0, label.find('_')));
        if (equals == std::string::npos || program == kPrograms.end()) {
            std::fprintf(stderr, "vm_bench: unknown program %s\n", item.c_str());
            return 1;
        }
        const std::vector<unsigned char> image = Assemble(program->second(std::atoi(item.c_str() + equals + 1)));
        const std::filesystem::path game = std::filesystem::path(folder) / label;
        std::filesystem::create_directories(game);
        std::ofstream(game / "Game.jab", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        std::ofstream(game / "TobinStart.ini")
            << "GameName = \"" << label << "\"\nBootName = \"vm_bench_" << label << "\"\nCodeName = \"Game.jab\"\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strncmp(argv[1], "--write-games=", 14) == 0)
        return WriteGames(argv[1] + 14, argc - 2, argv + 2);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
