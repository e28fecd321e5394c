// Feeds arbitrary records to the list box and combo box views: the first
// byte chooses the kind (even: list box, odd: combo box), the rest is the
// view's record, loaded, run for two frames, saved, and a record the view
// saved must load again.
// fuzz-runs: 1000
#include <cstddef>
#include <cstdint>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace partsengine;
    if (size < 1)
        return 0;
    CGUIEngine engine;
    engine.Stack().EnsureRoot();
    CGUIComponent* part = engine.Stack().FindComponent(5);
    if (!part)
        return 0;
    CGUIWidgetView* view = part->MakeWidgetView((data[0] & 1) != 0 ? kComboBoxView : kListBoxView);
    fileimage::CFileImageAnalyser image(data + 1, size - 1);
    const bool loaded = view->Load(image, false);
    engine.Update(16, false, true);
    engine.Update(16, false, true);
    fileimage::CFileImageMaker saved;
    view->Save(saved);
    fileimage::CFileImageAnalyser again(saved.GetBuffer().data(), saved.GetBuffer().size());
    if (!view->Load(again, false) && loaded)
        __builtin_trap();
    engine.Update(16, false, true);
    return 0;
}
