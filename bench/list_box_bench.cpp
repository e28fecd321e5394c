// A list box scrolled one row per frame: 100,000 items against 20, on the
// real sprite engine. The visible rows, not the items, should drive the
// cost, so both sides run at about the same speed. Run pinned, both in one
// run: taskset -c N list_box_bench
#include <benchmark/benchmark.h>

#include <string>

#include "parts/engine/gui_engine.h"
#include "parts/widgets/gui_list_box_view.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;

testsupport::SpriteEngineFixture& Sprites()
{
    static testsupport::SpriteEngineFixture fixture({{"cg", 32, 32}});
    return fixture;
}

// Each frame moves the list one row down, back to the top past its end.
void ListBoxScroll(benchmark::State& state)
{
    Sprites();
    CGUIEngine engine;
    engine.Stack().EnsureRoot();
    CGUIComponent* part = engine.Stack().FindComponent(1);
    auto* list = part->MakeListBoxView();
    const int items = int(state.range(0));
    // Texts of one length on both sides, so that each row draws as many glyphs.
    for (int i = 0; i < items; ++i) {
        const std::string n = std::to_string(i);
        list->model.items.push_back("item " + std::string(6 - n.size(), '0') + n);
    }
    list->model.Notify();
    const int range = items - list->GetRowCount();
    int top = 0;
    engine.Update(16, false, false);
    for (auto _ : state) {
        top = top >= range ? 0 : top + 1;
        list->SetTopIndex(top);
        engine.Update(16, false, false);
    }
    state.counters["rows"] = double(list->GetRowCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ListBoxScroll)->Arg(20)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
