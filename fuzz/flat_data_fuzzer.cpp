// Loads arbitrary bytes as a flat animation file, then asks the loaded data
// what playing it would: its draw-order count, its info text and the keys
// and library objects its layers name.
#include <cstddef>
#include <cstdint>

#include "parts/flat/flat_data.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"

namespace {

volatile std::size_t g_sink;

void Visit(partsengine::CFlatData& data, const partsengine::CFlatTimeLineData& timeLine)
{
    std::size_t sum = std::size_t(timeLine.CountZLayers(data));
    for (const RefPtr<partsengine::CFlatLayerData>& layer : timeLine.Layers()) {
        sum += layer->graphicKeys.size() + layer->soundKeys.size() + layer->scriptKeys.size();
        sum += data.HasTexture(layer->reference) + data.HasStopMotion(layer->reference) +
            data.HasEmitter(layer->reference) + data.HasSound(layer->reference);
    }
    g_sink = g_sink + sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    // Made once: pictures in the library are decoded by the real decoder.
    static const bool started = [] {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
        return true;
    }();
    (void)started;
    auto data = RefPtr<partsengine::CFlatData>::Adopt(new partsengine::CFlatData);
    if (!data->Load(bytes, std::int64_t(size)))
        return 0;
    if (const partsengine::CFlatTimeLineData* main = data->GetMainTimeLine())
        Visit(*data.Get(), *main);
    g_sink = g_sink + data->GetInfoText().size() + std::size_t(data->drawOrderCount);
    return 0;
}
