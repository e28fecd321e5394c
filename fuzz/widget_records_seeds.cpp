// Writes the widget record seeds (fuzz/corpus/widget_records_fuzzer) from a
// list box and a combo box set up as scripts set them: each file is the kind
// byte (0 list box, 1 combo box), then the record the view saves.
//   widget_records_seeds <folder>
#include <cstdio>
#include <string>

#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/widgets/gui_combo_box_view.h"
#include "parts/widgets/gui_list_box_view.h"

namespace {

// The kind byte goes before the view's record because the fuzz target looks at bit 0 of the first
// byte and loads the view from the second byte on. False means that the file could not be opened,
// fully written or closed.
bool Write(const std::string& folder, const char* name, unsigned char kind, const partsengine::CGUIView& view)
{
    fileimage::CFileImageMaker image;
    image.WriteU8(kind);
    view.Save(image);
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const auto& bytes = image.GetBuffer();
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the test, so the file is closed whether or not the write succeeded.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: widget_records_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    using namespace partsengine;
    CGUIEngine engine;
    engine.Stack().EnsureRoot();

    // Nothing is set on this list, so its seed is the record of a list box as it is made.
    CGUIListBoxView* empty = engine.Stack().FindComponent(1)->MakeListBoxView();

    CGUIListBoxView* list = engine.Stack().FindComponent(2)->MakeListBoxView();
    // Each index equals the number of items so far, so every insertion goes at the end and the
    // order stays "item 0" to "item 11".
    for (int i = 0; i < 12; ++i)
        list->InsertItem(i, "item " + std::to_string(i));
    list->Model().SetTextStyle(CCharSpriteProperty(0, 14, 10, 20, 30, 1.0f, 0.5f, 40, 50, 60));
    list->Model().Set(list->model.itemHeight, 18);
    list->Model().Set(list->model.scriptValue, 7);
    // Comes after the insertions, when index 10 names the last but one of the twelve items.
    list->SetSelection(10);
    // The update runs with the list filled and selected but before the combo box is made, so the
    // combo's record is saved without one.
    engine.Update(16, false, true);

    CGUIComboBoxView* combo = engine.Stack().FindComponent(3)->MakeComboBoxView();
    combo->Model().SetSize(150, 20);
    combo->Model().SetText("chosen");
    combo->Model().Set(combo->model.cgName, std::string("box"));
    combo->Model().SetTextStyle(CCharSpriteProperty(0, 12, 200, 0, 0, 0.0f, 1.0f, 0, 0, 255));

    // Writing stops at the first failure; files written before it stay in the folder.
    const bool ok = Write(folder, "list-empty", 0, *empty) && Write(folder, "list-items", 0, *list) &&
        Write(folder, "combo", 1, *combo);
    return ok ? 0 : 1;
}
