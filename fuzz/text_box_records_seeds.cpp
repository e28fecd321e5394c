// Writes the text box record seeds (fuzz/corpus/text_box_records_fuzzer) from
// boxes set up through their models: text_box_records_seeds <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "base/fileimage/file_image_maker.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "platform/text/sjis.h"

namespace {

// Writes one seed in the layout the fuzz target splits: the box choice, the number of key pairs,
// the pairs, then the view's record. The keys must come in pairs, at most 255 of them, since the
// count is one byte.
bool Write(const std::string& path, bool multi, const std::vector<unsigned char>& keys,
           partsengine::CGUIWidgetView& view)
{
    fileimage::CFileImageMaker image;
    view.Save(image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The second byte counts pairs, not bytes: the 22 key bytes used below give 11, and the target
    // then finds the record at offset 2 + 22 = 24.
    const unsigned char head[2] = {static_cast<unsigned char>(multi ? 1 : 0),
                                   static_cast<unsigned char>(keys.size() / 2)};
    // An empty key list passes, because writing 0 bytes returns 0, which equals its size.
    bool ok = std::fwrite(head, 1, 2, f) == 2 && std::fwrite(keys.data(), 1, keys.size(), f) == keys.size() &&
        std::fwrite(image.GetBuffer().data(), 1, image.GetSize(), f) == image.GetSize();
    // The file is closed even after a failed write, and a failure that shows up only when the
    // buffer is flushed counts too.
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace partsengine;
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_box_records_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    CGUIEngine engine;
    engine.Stack().EnsureRoot();
    // The two boxes are made on parts of different numbers, so each part has one view.
    CGUITextBoxView* single = engine.Stack().FindComponent(5)->MakeTextBoxView();
    single->Model().SetLimitedText(std::string("ab") + platform::text::Sjis("漢字") + "cd");
    single->Model().Set(single->Model().readOnly, true);
    CGUIMultiTextBoxView* multi = engine.Stack().FindComponent(6)->MakeMultiTextBoxView();
    multi->Model().SetLimitedText(std::string("first\nsecond ") + platform::text::Sjis("行") + "\nthird");
    multi->Model().SetCGName("box");
    // Shift held, Right twice, Backspace; Ctrl held, A, C, V; Up, Down, Enter.
    const std::vector<unsigned char> keys = {1, 2, 2, 6, 2, 6, 2, 0, 1, 3, 2, 9, 2, 10, 2, 11, 0x82, 5, 2, 7, 2, 1};
    // Each pair is an event byte and an index into the target's key table. For 0x82, 5 the event
    // is 0x82 % 4 = 2, a key stroke, and entry 5 is 0x26, Up; the top bit of 0x82 also runs one
    // engine update after it. The first file that fails stops the rest.
    const bool ok = Write(folder + "/single", false, {}, *single) &&
        Write(folder + "/single_keys", false, keys, *single) && Write(folder + "/multi", true, {}, *multi) &&
        Write(folder + "/multi_keys", true, keys, *multi);
    if (!ok)
        std::fprintf(stderr, "text_box_records_seeds: cannot write to %s\n", folder.c_str());
    return ok ? 0 : 1;
}
