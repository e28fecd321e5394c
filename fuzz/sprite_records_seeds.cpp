// Writes one record of each part sprite kind, set up on the real sprite
// engine, as the seeds of the sprite record fuzz target: each file is the
// kind's number as one byte, then the record the sprite saves.
//   sprite_records_seeds <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/fileimage/file_image_maker.h"
#include "parts/core/ll_parts.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_record_rig.h"

namespace {

using namespace partsengine;

// The sample settings of each kind, with the rig's CGs and font.
void SetUp(CSprite& s)
{
    // The casts below are unchecked, so each case must name the class that MakePartsSprite builds
    // for that kind; the sprite's own GetType picks the case.
    switch (s.GetType()) {
    case kCGSprite: {
        auto& cg = static_cast<CCGSprite&>(s);
        cg.SetCG("cg", 1);
        cg.SetClipRect(2, 1, 8, 6);
        break;
    }
    case kLoopCGSprite: {
        auto& loop = static_cast<CLoopCGSprite&>(s);
        loop.SetCG("frame%d", 1, 3, 100);
        loop.SetClipRect(1, 1, 4, 4);
        break;
    }
    case kTextSprite: {
        auto& text = static_cast<CTextSprite&>(s);
        CCharSpriteProperty style;
        style.fontType = testsupport::kFixedFontType;
        style.size = 16;
        text.SetCharSpriteProperty(style);
        text.SetCharSpace(1);
        text.SetClipRect(0, 0, 40, 30);
        // The literal is split before "c" because a hex escape takes every hex digit that follows:
        // "\x5Cc" would be read as one escape. Byte 0x5C is also the ASCII backslash, here as the
        // second byte of a two-byte character, a case that byte-by-byte text code must get right.
        text.AddText("ab\n\x81\x5C\x81\x5C" "c");
        text.AddHighlight(1, 2, 255, 0, 0);
        break;
    }
    // Both gauge kinds are reached through their common class, so one set of calls serves the two.
    case kHGaugeSprite:
    case kVGaugeSprite: {
        auto& gauge = static_cast<CGaugeSprite&>(s);
        gauge.SetCG("gauge");
        gauge.SetRate(1, 3);
        gauge.SetClipRect(2, 0, 16, 4);
        break;
    }
    case kNumeralSprite: {
        auto& numeral = static_cast<CNumeralSprite&>(s);
        // The number is negative, has five digits and asks for seven, with commas on and leading
        // zeros off, so sign, padding and grouping all meet in one record.
        numeral.value = -12345;
        numeral.showComma = true;
        numeral.spacing = 1;
        numeral.showLeadingZeros = false;
        numeral.SetMinDigits(7);
        numeral.SetClipRect(0, 0, 40, 7);
        numeral.SetCGFormat("num%d");
        break;
    }
    case kRectangleDetectionSprite: {
        auto& area = static_cast<CRectangleDetectionSprite&>(s);
        area.SetRectangle(10, 8);
        area.SetClipRect(1, 1, 6, 5);
        break;
    }
    case kConstructionSprite: {
        auto& c = static_cast<CConstructionSprite&>(s);
        c.AddCreateProcess(8, 8);
        c.AddFillProcess(0, 0, 4, 4, 255, 0, 0);
        c.AddCopyCGPartProcess("cg", 1, 1, 4, 4, 0, 0, 4, 4, 0);
        break;
    }
    case kCGDetectionSprite: {
        auto& area = static_cast<CCGDetectionSprite&>(s);
        area.SetCG("cg");
        area.SetClip({1, 2, 8, 6});
        break;
    }
    case k3DLayerSprite: static_cast<C3DLayerSprite&>(s).CreateLayer(); break;
    case kMovieSprite: static_cast<CMovieSprite&>(s).CreateFilledSurface(6, 4, 10, 20, 30); break;
    default: break; // the flat kind saves what a new one holds
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The exit code is 2 for wrong arguments, 1 when the engine does not start or a seed cannot be
    // written, and 0 when all seeds are written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: sprite_records_seeds <folder>\n");
        return 2;
    }
    testsupport::SpriteRecordRig rig;
    if (!rig.Started()) {
        std::fprintf(stderr, "sprite_records_seeds: the sprite engine does not start\n");
        return 1;
    }
    // Every kind, then the numeral's strip and text modes.
    const std::vector<std::pair<int, std::string>> seeds = [] {
        std::vector<std::pair<int, std::string>> all;
        // The loop counts through the kind constants, so they must stay consecutive from kCGSprite
        // to kMovieSprite; the fuzz target accepts the same range. The kind's number becomes the
        // file name, such as "kind12".
        for (int kind = kCGSprite; kind <= kMovieSprite; ++kind)
            all.emplace_back(kind, "kind" + std::to_string(kind));
        // These two reuse the numeral's kind byte and differ only in the file name, which the loop
        // below compares to choose the mode. A name changed here must be changed there too, or the
        // seed falls back to the plain numeral set-up.
        all.emplace_back(kNumeralSprite, "kind16_strip");
        all.emplace_back(kNumeralSprite, "kind16_text");
        return all;
    }();
    for (const auto& [kind, name] : seeds) {
        CSprite* s = MakePartsSprite(kind, &rig.Services());
        // The common settings go in first for the two extra numeral seeds as well; their own mode
        // is then applied on top of them.
        SetUp(*s);
        if (name == "kind16_strip") {
            static_cast<CNumeralSprite*>(s)->SetCGStrip("cg", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1});
        } else if (name == "kind16_text") {
            CCharSpriteProperty style;
            style.fontType = testsupport::kFixedFontType;
            static_cast<CNumeralSprite*>(s)->SetCharSpriteProperty(style);
            static_cast<CNumeralSprite*>(s)->fullWidth = true;
            // The style and the fullWidth field are both set by now, so the rebuild takes in the
            // two together before the record is saved.
            static_cast<CNumeralSprite*>(s)->Rebuild();
        }
        fileimage::CFileImageMaker image;
        // The kind must be the first byte: the fuzz target takes data[0] as the kind and hands the
        // bytes from data + 1 to Load. Kind 12, for example, gives a file that starts with 0x0C.
        image.WriteU8(static_cast<unsigned char>(kind));
        // The result is kept rather than tested at once, so that the sprite is released on the
        // failing path as well.
        const bool saved = s->Save(image);
        s->Release();
        const std::string path = std::string(argv[1]) + "/" + name;
        // Binary mode keeps bytes that look like line ends unchanged. The stream does not create
        // the folder: if it is missing, the open fails and the check below reports the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.GetBuffer().data()), std::streamsize(image.GetBuffer().size()));
        if (!saved || !out) {
            std::fprintf(stderr, "sprite_records_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
