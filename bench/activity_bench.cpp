// Reading an activity file of N parts against loading the same parts one by
// one from their single-part save containers (SavePart / LoadPart).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/activity/activity_data_list.h"
#include "parts/activity/activity_file.h"
#include "parts/engine/gui_engine.h"
#include "platform/fs/native_path.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/test_support.h"

namespace {

using namespace partsengine;

// N plain parts with values of their own, every tenth the parent of the nine after it.
struct Source {
    // Sets up the parts and saves them both ways, each into its own container and all together
    // into one packed activity file, so the two benchmarks read the same parts.
    explicit Source(int count)
    {
        CGUIControllerStack& stack = engine.Stack();
        stack.EnsureRoot();
        CActivityData activity;
        for (int i = 0; i < count; ++i) {
            const int number = 100 + i;
            CGUIComponent* part = stack.FindComponent(number);
            part->Model().tag = i;
            // Lays the parts out in rows of 37: part 40 gets x 3 and y 1.
            part->Model().x = float(i % 37);
            part->Model().y = float(i / 37);
            part->SetAlpha(128 + i % 100);
            // Part 37 gets number 130 as its parent, which an earlier round has already set up;
            // parts 0, 10, 20 and so on get none here.
            if (i % 10)
                part->SetParent(100 + i / 10 * 10);
            char name[16];
            std::snprintf(name, sizeof name, "p%05d", i);
            activity.AddPart(number, name);
            std::vector<std::int32_t> container;
            engine.SavePart(number, container);
            containers.push_back(std::move(container));
        }
        fileimage::CFileImageMaker image;
        // Saved after the loop, when the stack holds every part with its values and parents.
        activity.Save(image, &stack);
        PackActivityFile(image.GetBuffer(), file);
    }
    CGUIEngine engine;
    std::vector<unsigned char> file;
    std::vector<std::vector<std::int32_t>> containers;
};

const Source& SourceOf(int count)
{
    // The first call builds both sources, whatever the count, and later calls reuse them. Any
    // count other than 100 gets the large one.
    static Source small(100), large(1000);
    return count == 100 ? small : large;
}

// A game in development mode whose activity folder holds the source's file
// as "bench.pact": the activity engine reads it from there.
struct Game {
    explicit Game(const Source& source) : previous(filesystem::GetBaseFolder())
    {
        // The base folder moves to the temporary one before the engine is initialised; previous
        // already holds the old path.
        filesystem::SetBaseFolder(platform::fs::FromNativePath(folder.Path()));
        folder.Write("Data/Activity/bench.pact", source.file);
        system.debugMode = true;
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&system);
        kQVKFactoryComponent.create({});
        files.Init();
        list.SetEngine(&files);
    }
    ~Game()
    {
        // This body runs before the members are destroyed, so the registry goes while system still
        // exists, and the base folder is set back before folder goes.
        kQVKFactoryComponent.release();
        ReleaseMainSystemRegistry();
        filesystem::SetBaseFolder(previous);
    }
    testsupport::TempFolder folder;
    std::string previous;
    testsupport::FakeMainSystem system{{guids::IKelp0Ini2, guids::IDebugMode}};
    // Declared before list, which gets a pointer to it, and so destroyed after it.
    CActivityEngine files;
    CActivityDataList list;
};

void BM_ReadActivityFile(benchmark::State& state)
{
    // Fetched before the timed loop, so that building the source is not measured.
    const Source& source = SourceOf(int(state.range(0)));
    Game game(source);
    CActivityDataList& list = game.list;
    CGUIEngine engine;
    engine.Stack().EnsureRoot();
    std::vector<std::int32_t> tags;
    for (auto _ : state) {
        if (!list.LoadActivityFile("copy", "bench.pact", &engine.Stack()))
            state.SkipWithError("the activity file does not read");
        // Removal is not timed; it lets the next round load under the name "copy" again.
        state.PauseTiming();
        tags.clear();
        list.Remove("copy", &engine.Stack(), tags);
        state.ResumeTiming();
    }
    // Counts parts, not files, so that the rates of both benchmarks compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The arguments match the two sizes SourceOf keeps.
BENCHMARK(BM_ReadActivityFile)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadPartContainers(benchmark::State& state)
{
    const Source& source = SourceOf(int(state.range(0)));
    CGUIEngine engine;
    CGUIControllerStack& stack = engine.Stack();
    stack.EnsureRoot();
    std::vector<int> numbers;
    for (auto _ : state) {
        numbers.clear();
        for (const auto& container : source.containers) {
            // Each part is loaded under a newly allocated number, not the one it was saved with,
            // and the number is kept for the removal below.
            numbers.push_back(stack.AllocateNumber());
            if (!engine.LoadPart(numbers.back(), container))
                state.SkipWithError("a part does not load");
        }
        // The parts are taken out again off the clock, so the stack does not grow from round to
        // round.
        state.PauseTiming();
        for (int number : numbers)
            stack.RemoveComponent(number);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadPartContainers)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
