// Writes one record of each part sprite kind, set up on the real sprite
// engine, as the seeds of the sprite record fuzz target: each file is the
// kind's number as one byte, then the record the sprite saves.
//   sprite_records_seeds <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/ll_parts.h"
#include "parts/sprites/text_sprite.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_record_rig.h"

namespace {

using namespace partsengine;

// The sample settings of each kind, with the rig's CGs and font.
void SetUp(CSprite& s)
{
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
        text.AddText("ab\n\x81\x5C\x81\x5C" "c");
        text.AddHighlight(1, 2, 255, 0, 0);
        break;
    }
    case kHGaugeSprite:
    case kVGaugeSprite: {
        auto& gauge = static_cast<CGaugeSprite&>(s);
        gauge.SetCG("gauge");
        gauge.SetRate(1, 3);
        break;
    }
    case kNumeralSprite: static_cast<CNumeralSprite&>(s).SetCGFormat("num%d"); break;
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
    default: break; // the flat, 3D layer and movie kinds save what a new one holds
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sprite_records_seeds <folder>\n");
        return 2;
    }
    testsupport::SpriteRecordRig rig;
    if (!rig.Started()) {
        std::fprintf(stderr, "sprite_records_seeds: the sprite engine does not start\n");
        return 1;
    }
    for (int kind = kCGSprite; kind <= kMovieSprite; ++kind) {
        CSprite* s = MakePartsSprite(kind, &rig.Services());
        SetUp(*s);
        fileimage::CFileImageMaker image;
        image.WriteU8(static_cast<unsigned char>(kind));
        const bool saved = s->Save(image);
        s->Release();
        const std::string path = std::string(argv[1]) + "/kind" + std::to_string(kind);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.GetBuffer().data()), std::streamsize(image.GetBuffer().size()));
        if (!saved || !out) {
            std::fprintf(stderr, "sprite_records_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
