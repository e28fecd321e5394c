// PartsEngine calls from an assembled script: 100,000 pairs of PartsSetPos
// and PartsGetPosX over 1, 100, 1,000 or 10,000 parts of one layer, against the same
// program whose PartsEngine is a dispatcher that does nothing (the same
// declaration, so the same arguments are marshalled). Items per second are
// library calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/parts_library.h"
#include "render/graph.h"
#include "render/imaging_supplier.h"
#include "render/surface_factory.h"
#include "startup/component_manager.h"
#include "startup/ini_file.h"
#include "tools/qinasm/assembler.h"
#include "vm/image/hll_library_table.h"
#include "vm/jaffa_vm.h"

namespace {

constexpr int kPairs = 100000;

struct Window final : IMainWindow2 {
    void* GetHWND() override { return nullptr; }
    bool ResetPlacement() override { return true; }
    bool IsActive() override { return true; }
    bool Present() override { return true; }
    int GetViewWidth() override { return 1024; }
    int GetViewHeight() override { return 768; }
    int GetBaseClientWidth() override { return 1024; }
    int GetBaseClientHeight() override { return 768; }
};

struct MainSystem final : IMainSystem {
    void* QueryInterface(const GUID& id) override
    {
        if (EqualGUID(id, guids::IKelp0Ini2))
            return static_cast<IKelp0Ini2*>(&settings);
        return EqualGUID(id, guids::IMainWindow2) ? static_cast<IMainWindow2*>(&window) : nullptr;
    }
    Window window;
    startup::CIniFile settings; // every setting at its default
};

// The engine with its parts, made once for all runs.
void EnsureEngine(int parts)
{
    static MainSystem system;
    static bool made = false;
    if (!made) {
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system);
        const ComponentContext context{nullptr, &GetImagingSupplier()};
        kSurfaceFactoryComponent.create(context);
        kGraphComponent.create(context);
        kQVKFactoryComponent.create(context);
        kPartsEngineComponent.create(context);
        GetPartsEngine()->Init();
        kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary);
        made = true;
    }
    for (int i = 1; i <= parts; ++i)
        GetPartsEngine()->Stack().FindComponent(i);
}

// for i in 0..pairs-1: PartsSetPos(i % parts + 1, i, 2.0); total += int(PartsGetPosX(i % parts + 1))
std::string Program(int parts)
{
    const std::string part = "SH_LOCALREF i\nPUSH " + std::to_string(parts) + "\nMOD\nPUSH 1\nADD\n";
    return "main main\n" + partsengine::PartsEngineDeclaration() +
        "func main int\n"
        "local int i\n"
        "local int total\n"
        "top:\n"
        "SH_IF_LOCALREF_GE_IMM i " +
        std::to_string(kPairs) + " done\n" + part +
        "SH_LOCALREF i\nITOF\nF_PUSH 2.0\nCALLHLL PartsEngine PartsSetPos\n" + part +
        "CALLHLL PartsEngine PartsGetPosX\nFTOI\nPOP\nSH_LOCALINC i\nJUMP top\ndone:\nSH_LOCALREF total\n"
        "CALLSYS 0\nPUSH 0\nRETURN\nend\n";
}

bool DoNothing(int, std::intptr_t*, std::intptr_t* result)
{
    *result = 0;
    return true;
}

void Run(benchmark::State& state, bool native)
{
    const int parts = static_cast<int>(state.range(0));
    EnsureEngine(parts);
    qinasm::AssembleOutput out;
    std::string error;
    if (!qinasm::Assemble(Program(parts), out, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const HLLDispatcher previous =
        native ? kelp3vm::ReplaceHLLDispatcher("PartsEngine", DoNothing) : kelp3vm::GetHLLDispatcher("PartsEngine");
    for (auto _ : state) {
        auto* vm = new kelp3vm::CJaffaVM(nullptr);
        vm->InitFromImage(out.image.data(), out.image.size());
        vm->RunSteps(SIZE_MAX);
        vm->Release();
    }
    if (native)
        kelp3vm::ReplaceHLLDispatcher("PartsEngine", previous);
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}

void PartsLibrary(benchmark::State& state) { Run(state, false); }
void DoNothingNative(benchmark::State& state) { Run(state, true); }

// Each size's pair runs back to back, so that both see the same machine.
[[maybe_unused]] const bool kRegistered = [] {
    for (const int parts : {1, 100, 1000, 10000}) {
        benchmark::RegisterBenchmark("PartsLibrary", PartsLibrary)->Arg(parts)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("DoNothingNative", DoNothingNative)->Arg(parts)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
