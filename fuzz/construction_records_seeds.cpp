// Writes construction sprite records, built on the real sprite engine, as the
// seeds of the construction record fuzz target: every step kind, texts with
// line feeds and dashes, scaled CG parts, a list that fails part-way and one
// with a step of no kind.
//   construction_records_seeds <folder>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/construction_sprite.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_record_rig.h"

namespace {

using namespace partsengine;
using P = CConstructionProcess;

// Fills a step by hand for the kinds that kSeeds passes straight to Append. The 6 x 5 source at
// (3, 2) goes to a 9 x 7 target at (2, 1), so the two axes scale by different fractions, 1.5 and
// 1.4. Values not set here keep what a new step starts with.
P Scaled(int kind, int scaling)
{
    P step;
    step.values[P::kKind] = kind;
    step.cgName = "cg";
    step.values[P::kX] = 2, step.values[P::kY] = 1, step.values[P::kWidth] = 9, step.values[P::kHeight] = 7;
    step.values[P::kSourceX] = 3, step.values[P::kSourceY] = 2, step.values[P::kSourceWidth] = 6;
    step.values[P::kSourceHeight] = 5, step.values[P::kScaling] = scaling;
    return step;
}

// Each name becomes a file name in main, so it must be unique, or a later seed overwrites an
// earlier one. The function receives a new sprite and adds its steps in order, the
// surface-creating step first.
const std::vector<std::pair<const char*, std::function<void(CConstructionSprite&)>>> kSeeds = {
    {"fills",
     [](CConstructionSprite& s) {
         s.AddCreateProcess(24, 16);
         s.AddFillProcess(1, 1, 10, 6, 255, 0, 0);
         s.AddBlendFillProcess(4, 2, 10, 10, 0, 255, 0, 128);
         s.AddFillAlphaOnlyProcess(0, 0, 4, 4, 64);
         s.AddFillWithAlphaProcess(8, 8, 6, 6, 1, 2, 3, 200);
         s.AddGradationProcess(0, 10, 24, 6, 0, 0, 0, 255, 128, 64);
         s.AddRectangleProcess(0, 0, 24, 16, 255, 255, 255);
         s.SetClip({2, 2, 12, 8});
     }},
    {"filters and lines",
     [](CConstructionSprite& s) {
         s.AddCreatePixelOnlyProcess(20, 12);
         s.AddFillProcess(0, 0, 20, 12, 90, 120, 150);
         s.AddGrayscaleFilterProcess(0, 0, 10, 12, false);
         // Passes an empty rectangle with the last flag true, where the other two filters pass a
         // real rectangle and false, so that records of both forms exist.
         s.AddAddFilterProcess(0, 0, 0, 0, 20, 20, 20, true);
         s.AddMultiplyFilterProcess(5, 5, 10, 5, 128, 64, 255, false);
         s.AddLineProcess(0, 0, 19, 11, 255, 0, 0, 100);
         s.AddFillAlphaOnlyProcess(0, 0, 4, 4, 64);
     }},
    {"texts",
     [](CConstructionSprite& s) {
         CCharSpriteProperty style(testsupport::kFixedFontType, 16, 255, 200, 0, 1.0f, 2.0f, 0, 0, 64);
         s.AddCreateProcess(64, 48);
         // The literal is split before "c" because a hex escape takes every hex digit that
         // follows: joined, \x5Cc would be a single value too large for a char. The 9 in the next
         // text is split off for the same reason.
         s.AddBlendTextProcess(2, 2, "Ab\n\x81\x5C\x81\x5C" "c", style, 1, 2);
         s.AddCopyTextProcess(30, 20, "\x82\x60" "9", style, -3, 0);
     }},
    {"cg parts",
     [](CConstructionSprite& s) {
         s.AddCreateFromCGProcess("cg");
         s.AddBlendCGPartProcess("frame1", 1, 1, 4, 4, 0, 0, 6, 6, 1);
         s.AddCopyCGPartProcess("gauge", 0, 8, 20, 4, 2, 0, 8, 4, 1);
         s.Append(Scaled(13, 1));
         s.Append(Scaled(14, 2));
     }},
    {"failed part-way",
     [](CConstructionSprite& s) {
         s.AddCreateProcess(8, 8);
         s.AddFillProcess(0, 0, 8, 8, 10, 20, 30);
         // Starts at (20, 20), wholly outside the 8 x 8 surface, whereas the fills before and
         // after it fit. The last fill therefore stands behind the failing step in the record.
         s.AddRectangleProcess(20, 20, 2, 2, 1, 1, 1);
         s.AddFillProcess(0, 0, 2, 2, 0, 0, 0);
     }},
    {"no kind",
     [](CConstructionSprite& s) {
         s.AddCreateProcess(4, 4);
         // A step left just as constructed, placed between two ordinary ones.
         s.Append(P());
         s.AddLineProcess(0, 3, 3, 0, 9, 9, 9, 9);
     }},
};

} // namespace

// Returns 2 for wrong usage and 1 at the first failure, leaving the seeds already written in
// place. The folder must exist, since opening a stream creates no directories.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: construction_records_seeds <folder>\n");
        return 2;
    }
    testsupport::SpriteRecordRig rig;
    if (!rig.Started()) {
        std::fprintf(stderr, "construction_records_seeds: the sprite engine does not start\n");
        return 1;
    }
    for (const auto& [name, setUp] : kSeeds) {
        // Handed back through Release, not delete, once its record is in the image.
        auto* s = new CConstructionSprite(&rig.Services());
        setUp(*s);
        fileimage::CFileImageMaker image;
        const bool saved = s->Save(image);
        s->Release();
        std::string file = name;
        for (char& c : file)
            c = c == ' ' ? '-' : c;
        const std::string path = std::string(argv[1]) + "/" + file;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.GetBuffer().data()), std::streamsize(image.GetBuffer().size()));
        // A stream that failed to open also tests false here, so a missing folder is reported by
        // this same check.
        if (!saved || !out) {
            std::fprintf(stderr, "construction_records_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
