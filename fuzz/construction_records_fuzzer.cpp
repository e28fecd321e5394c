// Feeds arbitrary construction sprite records to the real sprite engine: each
// is loaded, its steps built through a surface maker, placed, hit-tested and
// saved. Picture sizes are held small first, so that an input costs
// milliseconds; the steps are otherwise as read, text sizes and widths
// included. The maker's cache must serve a built list again (unless a NaN
// width makes the list unequal to itself) and never a list whose build failed.
// fuzz-runs: 4000
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/interfaces/surface.h"
#include "parts/core/component_list.h"
#include "parts/sprites/construction_surface_maker.h"
#include "tests/support/sprite_record_rig.h"

namespace {

using partsengine::CConstructionProcess;

void HoldSmall(CConstructionProcess& step)
{
    using P = CConstructionProcess;
    const int kind = step.Kind();
    if (kind == 0 || kind == 1 || kind == 13 || kind == 14) {
        step.values[P::kWidth] = std::min(step.values[P::kWidth], 64);
        step.values[P::kHeight] = std::min(step.values[P::kHeight], 64);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Started once: the engine and its archive outlive every input.
    static testsupport::SpriteRecordRig rig;
    if (!rig.Started())
        return 0;
    const partsengine::PartsServices& base = rig.Services();
    partsengine::CConstructionSurfaceMaker maker(base.sprites, base.spriteSurfaces, base.spriteGraph);
    partsengine::PartsServices services = base;
    services.construction = &maker;

    // Read without a maker, so that nothing is built before the sizes are held.
    auto* read = new partsengine::CConstructionSprite(&base);
    fileimage::CFileImageAnalyser image(data, size);
    read->Load(image);
    partsengine::CConstructionProcessList steps = read->processes;
    read->Release();
    for (CConstructionProcess& step : steps)
        HoldSmall(step);

    bool failed = false;
    ISurface* first = maker.Make(steps, failed);
    if (first && !failed && steps == steps) {
        bool again = true;
        ISurface* second = maker.Make(steps, again);
        if (second != first || again)
            __builtin_trap();
        second->Release();
    } else if (maker.FindSurface(steps)) {
        __builtin_trap();
    }
    if (first)
        first->Release();

    auto* sprite = new partsengine::CConstructionSprite(&services);
    sprite->processes = steps;
    sprite->Build();
    sprite->SetShow(true);
    const partsengine::CSpritePlacement plain{10, 20, 1, 1, 1, 0, 0, 0, rig.Projection()};
    const partsengine::CSpritePlacement turned{-5, 7, 5, 1.5f, 0.5f, 0, 20, 30, rig.Projection()};
    for (const partsengine::CSpritePlacement* p : {&plain, &turned}) {
        sprite->Update(*p);
        sprite->HitTest(12, 22, *p, true);
        sprite->HitTest(12, 22, *p, false);
    }
    fileimage::CFileImageMaker saved;
    sprite->Save(saved);
    sprite->Release();
    return 0;
}
