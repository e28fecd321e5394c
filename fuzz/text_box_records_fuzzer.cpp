// Feeds arbitrary records to the text boxes' loads, then edits the loaded text
// by keys and saves it again. Each input builds an engine: fewer runs.
// fuzz-runs: 10000
#include <cstddef>
#include <cstdint>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_text_box_view.h"

namespace {

// The keys the boxes edit with; Ctrl and Shift are held by their own key-held events.
constexpr int kKeys[] = {0x08, 0x0D, 0x10, 0x11, 0x25, 0x26, 0x27, 0x28, 0x2E, 'A', 'C', 'V', 'X', 1};

} // namespace

// Byte 0: bit 0 chooses the multi-line box; byte 1: the number of key bytes
// that follow (each an event kind and a key); the rest is the record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace partsengine;
    if (size < 2)
        return 0;
    const bool multi = (data[0] & 1) != 0;
    const std::size_t keyCount = std::min<std::size_t>(data[1], (size - 2) / 2);
    const std::uint8_t* keys = data + 2;
    const std::uint8_t* record = keys + keyCount * 2;
    const std::size_t recordSize = size - 2 - keyCount * 2;

    CGUIEngine engine;
    engine.Stack().EnsureRoot();
    CGUIComponent* part = engine.Stack().FindComponent(5);
    CGUIWidgetView* view = multi ? static_cast<CGUIWidgetView*>(part->MakeMultiTextBoxView())
                                 : static_cast<CGUIWidgetView*>(part->MakeTextBoxView());
    fileimage::CFileImageAnalyser image(record, recordSize);
    view->Load(image, false);
    engine.Update(16, false, true);
    for (std::size_t i = 0; i < keyCount; ++i) {
        static constexpr int kEvents[] = {kKeyDown, kKeyHold, kKeyStroke, kKeyUp};
        const int slot = kEvents[keys[2 * i] % 4];
        const int key = kKeys[keys[2 * i + 1] % std::size(kKeys)];
        view->OnEvent(view->InnerParts()[keys[2 * i] / 4 % view->InnerParts().size()], MakeEvent(slot, key));
        if (keys[2 * i] & 0x80)
            engine.Update(16, false, true);
    }
    engine.Update(16, false, true);
    fileimage::CFileImageMaker saved;
    view->Save(saved);
    return 0;
}
