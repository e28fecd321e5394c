#pragma once
// The scene of the parts inspector's benchmarks: parts dealt over four
// layers, spread over a 1024 x 768 view at ten depths, those of the upper
// three layers hung under parts of the first, each showing one CG.
#include <cstddef>

#include "bench/spread.h"
#include "parts/core/gui_parts_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/cg_sprite.h"

namespace benchbits {

inline void DealParts(partsengine::CGUIControllerStack& stack, int parts, const char* cg)
{
    constexpr int kLayers = 4;
    for (int l = 0; l < kLayers; ++l)
        stack.PushLayer(stack.AllocateNumber(), -1);
    Spread spread;
    for (int i = 0; i < parts; ++i) {
        partsengine::CGUIComponent* part = stack.Layers()[std::size_t(i % kLayers)]->Parts().GetComponent(i + 1);
        part->Model().x = float(spread.Next(1024));
        part->Model().y = float(spread.Next(768));
        part->SetZ(spread.Next(10));
        part->MakePartsView()->Parts().GetCGSprite(1)->SetCG(cg, 0);
        if (i % kLayers != 0)
            part->Model().parent = i / kLayers * kLayers + 1;
    }
}

} // namespace benchbits
