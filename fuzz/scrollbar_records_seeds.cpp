// Writes scroll bar records, set up on the real sprite engine, as the seeds
// of the scroll bar record fuzz target: each file is the kind's low bit as
// one byte (0 vertical, 1 horizontal), then the record the view saves.
//   scrollbar_records_seeds <folder>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/fileimage/file_image_maker.h"
#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_widget_view.h"
#include "parts/widgets/gui_hscrollbar_view.h"
#include "parts/widgets/gui_vscrollbar_view.h"
#include "tests/support/sprite_record_rig.h"

namespace {

using namespace partsengine;

// The casts are unchecked, so the type test is what makes them valid: any view that is not
// horizontal is taken as vertical. The callers pass no other kinds.
void SetName(CGUIWidgetView& view, const std::string& name)
{
    if (view.GetType() == kHScrollbarView)
        static_cast<CGUIHScrollbarView&>(view).Model().SetCGName(name);
    else
        static_cast<CGUIVScrollbarView&>(view).Model().SetCGName(name);
}

// Each entry is a label, which becomes part of the file name, and a function that sets up a fresh
// view. The functions take the common view type, so each one serves both kinds.
const std::vector<std::pair<const char*, std::function<void(CGUIWidgetView&)>>> kSeeds = {
    {"plain", [](CGUIWidgetView& v) { v.model.SetRange(100, 10), v.model.SetPosition(45); }},
    {"no range", [](CGUIWidgetView& v) { v.model.SetRange(10, 10); }},
    {"narrow with sounds",
     [](CGUIWidgetView& v) {
         CGUIWidgetModel& m = v.model;
         m.Set(m.cursorSound, 3), m.Set(m.clickSound, 4), m.Set(m.step, 7);
         m.SetSize(20, 20), m.Set(m.buttonLength1, 0), m.SetRange(1000, 10), m.SetPositionRatio(0.25f);
     }},
    {"named",
     [](CGUIWidgetView& v) {
         CGUIWidgetModel& m = v.model;
         m.SetSize(64, 16), m.Set(m.buttonLength1, 8), m.Set(m.buttonLength2, 8);
         SetName(v, "frame1"); // the rig has no CG of the derived names: the looks stay plain
         // The position is set after the range it belongs to; 27 is the difference of the two
         // range arguments, 30 - 3.
         m.SetRange(30, 3), m.SetPosition(27);
     }},
};

} // namespace

// Writes four set-ups for two kinds, eight files in all. It returns 2 on wrong usage and 1 when
// the engine does not start or a seed fails; files written before a failure stay.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scrollbar_records_seeds <folder>\n");
        return 2;
    }
    testsupport::SpriteRecordRig rig;
    if (!rig.Started()) {
        std::fprintf(stderr, "scrollbar_records_seeds: the sprite engine does not start\n");
        return 1;
    }
    // The list is given the addresses of the clippers and of the rig's services, so both are
    // declared before it and outlive it.
    CAlphaClipperManager clippers;
    CGUIComponentList list(nullptr, nullptr, nullptr, &clippers, &rig.Services());
    for (const int type : {kVScrollbarView, kHScrollbarView}) {
        for (const auto& [name, setUp] : kSeeds) {
            CGUIComponent* part = list.GetComponent(1);
            CGUIWidgetView* view = part->MakeWidgetView(type);
            setUp(*view);
            fileimage::CFileImageMaker image;
            // The kind goes ahead of the record because the fuzz target picks the view by the low
            // bit of the first byte and loads the rest.
            image.WriteU8(type == kHScrollbarView ? 1 : 0);
            const bool saved = view->Save(image);
            // Dropping the component keeps one seed's settings out of the next. The view must be
            // saved before this and not touched after it.
            list.RemoveComponent(1);
            // For the vertical kind, "narrow with sounds" becomes "v-narrow-with-sounds".
            std::string file = std::string(type == kHScrollbarView ? "h-" : "v-") + name;
            for (char& c : file)
                c = c == ' ' ? '-' : c;
            const std::string path = std::string(argv[1]) + "/" + file;
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.GetBuffer().data()),
                      std::streamsize(image.GetBuffer().size()));
            // A stream that failed to open stays failed through the write, so one test covers
            // both. A failed save is reported only here, after its file was written.
            if (!saved || !out) {
                std::fprintf(stderr, "scrollbar_records_seeds: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
