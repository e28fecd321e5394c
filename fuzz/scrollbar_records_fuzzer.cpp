// Feeds arbitrary scroll bar records to both scroll bar kinds on the real
// sprite engine: the first byte's low bit picks the kind (0 vertical, 1
// horizontal), the rest is the record. Whether the load held or not, the bar
// is laid out for a few frames, pressed, dragged and stepped by its arrows,
// hit-tested and saved again. The sizes are held small first, so that an
// input costs milliseconds; the rest is as read.
// fuzz-runs: 4000
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/construction_surface_maker.h"
#include "parts/widgets/gui_scrollbar_view.h"
#include "tests/support/sprite_record_rig.h"

namespace {

using namespace partsengine;

// Width, height and both button lengths: the record's words 2 to 5.
void HoldSizesSmall(std::vector<std::uint8_t>& record)
{
    for (std::size_t offset = 8; offset < 24 && offset + 4 <= record.size(); offset += 4) {
        std::int32_t v = 0;
        std::memcpy(&v, record.data() + offset, 4);
        v = std::clamp<std::int32_t>(v, -64, 64);
        std::memcpy(record.data() + offset, &v, 4);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Started once: the engine and its archive outlive every input.
    static testsupport::SpriteRecordRig rig;
    if (size < 1 || !rig.Started())
        return 0;
    const PartsServices& base = rig.Services();
    CConstructionSurfaceMaker maker(base.sprites, base.spriteSurfaces, base.spriteGraph);
    PartsServices services = base;
    services.construction = &maker;
    CAlphaClipperManager clippers;
    CGUIComponentList list(nullptr, nullptr, nullptr, &clippers, &services);

    CGUIComponent* part = list.GetComponent(5);
    part->Model().x = 40;
    part->Model().y = 30;
    auto* view = static_cast<CGUIScrollbarView*>(part->MakeWidgetView(data[0] & 1 ? kHScrollbarView : kVScrollbarView));
    std::vector<std::uint8_t> record(data + 1, data + size);
    HoldSizesSmall(record);
    fileimage::CFileImageAnalyser image(record.data(), record.size());
    view->Load(image, false);

    int drawOrder = 0;
    list.Update(16, false, true, drawOrder);
    // A press into the track, a drag on the bar, each arrow's repeat, the release.
    const int inner[] = {3, 3, 2, 2, 0, 1, 3, 2};
    const int slots[] = {kKeyDown, kKeyHold, kKeyDown, kKeyHold, kKeyStroke, kKeyStroke, kKeyUp, kKeyUp};
    for (std::size_t i = 0; i < std::size(inner); ++i) {
        view->OnEvent(view->InnerParts()[std::size_t(inner[i])], MakeEvent(slots[i], 1));
        list.Update(16, false, true, drawOrder);
    }
    for (int x = 0; x < 200; x += 37)
        view->HitTest(x, x, true);
    view->GetStateWidth(1);
    view->GetStateHeight(1);
    fileimage::CFileImageMaker saved;
    view->Save(saved);
    return 0;
}
