// What one refresh of the parts monitor costs with 1,000, 10,000 and
// 30,000 parts spread over four layers: every part read through the
// monitor's guarded access, the rows sorted by Z, the visible page of lines
// formatted (every column switched on) and the tree built. Beside it, the
// least such a refresh could cost: the same fields read straight from the
// engine's getters, sorted, and the parents grouped in a hash map.
//
// Earlier, at 10,000 parts (Release gcc, pinned): the rows as wide structs
// stable-sorted, every tree line written out, each part looked up again for
// the tree: InspectorTick 3.36-3.59 ms, PlainLoop 1.05-1.06 ms (~0.30x).
// Now the list sorts row indices by the bytes in which the keys differ, the
// tree takes the parents the list read from the page data, groups children
// by parent number and writes only the page's lines, and cells are written
// without format strings. Release, pinned to one CPU of a heavily shared
// machine (load ~12 on 8), medians of three interleaved repetitions, three
// runs; PlainLoop over InspectorTick:
//   gcc    1,000: 0.70-0.81x   10,000: 1.04-1.28x   30,000: 0.64-0.83x
//   clang  1,000: 0.80-0.89x   10,000: 1.18-1.30x   30,000: 0.85-1.00x
// (gcc 10,000: InspectorTick 0.98-1.81 ms against PlainLoop 1.14-1.87 ms,
// the spread being the machine's.) At 30,000 the engine's own lookups
// dominate both: the parts no longer stay in the cache.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "bench/parts_scene.h"
#include "devtools/monitors/parts/parts_list.h"
#include "devtools/monitors/parts/parts_page.h"
#include "parts/engine/gui_engine.h"
#include "render/imaging_supplier.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;

constexpr int kPageLines = 50;

// A running parts engine on the real sprite engine.
struct Scene {
    explicit Scene(int parts)
    {
        static testsupport::SpriteEngineFixture sprites({{"cg", 32, 32}});
        kPartsEngineComponent.create(ComponentContext{nullptr, &GetImagingSupplier()});
        CGUIEngine& engine = *GetPartsEngine();
        engine.Init();
        engine.Stack().EnsureRoot();
        benchbits::DealParts(engine.Stack(), parts, "cg");
        engine.Update(16, false, false);
    }
    ~Scene() { kPartsEngineComponent.release(); }
};

void InspectorTick(benchmark::State& state)
{
    const int parts = int(state.range(0));
    Scene scene(parts);
    dpparts::SPartsPageData page;
    dpparts::CPartsListModel list;
    list.sortKey = 256; // Z
    dpparts::CPartsTree tree;
    for (auto _ : state) {
        page.ReadNumbers();
        benchmark::DoNotOptimize(list.Refresh(true, page.parts.numbers, 0, kPageLines * 12, &page.parents));
        benchmark::DoNotOptimize(tree.Refresh(true, page.parts.numbers, 0, kPageLines * 12 + 8, &page.parents));
        benchmark::DoNotOptimize(dpparts::PartsStatusText(list));
    }
    state.SetItemsProcessed(state.iterations() * parts);
}
BENCHMARK(InspectorTick)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

struct PlainRow {
    int number, type, x, y, width, height, alpha, z;
    bool shown;
    int parent;
};

void PlainLoop(benchmark::State& state)
{
    const int parts = int(state.range(0));
    Scene scene(parts);
    CGUIControllerStack& stack = GetPartsEngine()->Stack();
    std::vector<std::int32_t> numbers;
    std::vector<PlainRow> rows;
    std::unordered_map<int, std::vector<int>> children;
    for (auto _ : state) {
        numbers.clear();
        GetPartsEngine()->CollectAllComponentNumbers(numbers);
        rows.clear();
        children.clear();
        for (const std::int32_t n : numbers) {
            CGUIComponent* part = stack.FindComponent(n);
            const CGUIModel& m = part->Model();
            CGUIPartsView* view = part->GetPartsView();
            rows.push_back({n, view ? view->GetStateType(1) : part->GetView()->GetType(), int(m.x), int(m.y),
                            part->GetView()->GetStateWidth(1), part->GetView()->GetStateHeight(1), m.alpha, m.z, m.show,
                            m.parent});
            children[m.parent].push_back(n);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const PlainRow& a, const PlainRow& b) {
            return std::tie(a.z, a.number) < std::tie(b.z, b.number);
        });
        std::vector<std::string> lines;
        char line[128];
        for (int i = 0; i < kPageLines && i < int(rows.size()); ++i) {
            const PlainRow& r = rows[std::size_t(i)];
            std::snprintf(line, sizeof line, " %10d %5d (%5d,%5d) [%5d,%5d] %3d %10d%d", r.number, r.type, r.x, r.y,
                          r.width, r.height, r.alpha, r.z, r.shown ? 1 : 0);
            lines.emplace_back(line);
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(children);
    }
    state.SetItemsProcessed(state.iterations() * parts);
}
BENCHMARK(PlainLoop)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);

} // namespace
