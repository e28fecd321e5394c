// Feeds arbitrary activity images to the activity reader over a parts engine
// with parts of its own, then updates, writes back and removes what was read.
// Each input builds parts and widgets, so fewer runs keep the test in bounds.
// fuzz-runs: 8000
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/interfaces/parts_input.h"
#include "parts/activity/activity_data_list.h"
#include "parts/engine/gui_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    partsengine::CGUIEngine engine;
    partsengine::CGUIControllerStack& stack = engine.Stack();
    stack.EnsureRoot();
    stack.FindComponent(5)->MakeCheckBoxView();
    stack.FindComponent(6)->SetParent(5);
    partsengine::CActivityDataList list;
    fileimage::CFileImageAnalyser image(data, size);
    if (list.ReadActivity("read", image, &stack)) {
        engine.Update(16, false, true);
        fileimage::CFileImageMaker again;
        list.WriteActivity("read", again, &stack);
        std::vector<std::int32_t> tags;
        list.Remove("read", &stack, tags);
    }
    // The same bytes as a list of activity names.
    fileimage::CFileImageAnalyser names(data, size);
    list.LoadNames(names);
    engine.Update(16, false, true);
    return 0;
}
