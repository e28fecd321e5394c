// Feeds arbitrary records to the part sprites on the real sprite engine: the
// first byte is the kind (11..22), the rest that kind's save record, loaded,
// then placed, run on, saved and hit-tested whether the load held or not.
// fuzz-runs: 4000
#include <cstddef>
#include <cstdint>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/core/ll_parts.h"
#include "tests/support/sprite_record_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Started once: the engine and its archive outlive every input.
    static testsupport::SpriteRecordRig rig;
    if (size < 1 || !rig.Started())
        return 0;
    const int kind = data[0];
    if (kind < partsengine::kCGSprite || kind > partsengine::kMovieSprite)
        return 0;
    partsengine::CSprite* sprite = partsengine::MakePartsSprite(kind, &rig.Services());
    fileimage::CFileImageAnalyser image(data + 1, size - 1);
    sprite->Load(image);
    sprite->SetShow(true);
    const partsengine::CSpritePlacement plain{10, 20, 1, 1, 1, 0, 0, 0, rig.Projection()};
    const partsengine::CSpritePlacement turned{-5, 7, 5, 1.5f, 0.5f, 0, 20, 30, rig.Projection()};
    for (const partsengine::CSpritePlacement* p : {&plain, &turned}) {
        sprite->AdvanceTime(150);
        sprite->Update(*p);
        sprite->SetShow(true);
        sprite->HitTest(12, 22, *p, true);
        sprite->HitTest(12, 22, *p, false);
        sprite->GetLeft(*p);
        sprite->GetTop(*p);
    }
    fileimage::CFileImageMaker saved;
    sprite->Save(saved);
    sprite->Release();
    return 0;
}
