// Feeds arbitrary bytes to the ".pol" model reader; a model it takes must
// hold what the reader promises: faces ordered by their key, at most four
// influences a vertex, and a second load of the same bytes giving the same.
#include <cstddef>
#include <cstdint>

#include "engine3d/model/pol_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sealengine::CPOLData model;
    model.scale = 0.0254f;
    const bool loaded = model.Load(data, size);
    if (!loaded)
        return 0;
    if (model.version < 0 || model.version > 5)
        __builtin_trap();
    std::size_t faces = 0;
    for (const sealengine::POLObject& object : model.objects) {
        for (std::size_t i = 1; i < object.faces.size(); ++i)
            if (object.faces[i].lowestY < object.faces[i - 1].lowestY)
                __builtin_trap();
        for (const sealengine::POLVertex& vertex : object.vertices)
            if (vertex.influences.size() > 4)
                __builtin_trap();
        faces += object.faces.size();
    }
    if (!model.Load(data, size))
        __builtin_trap();
    std::size_t again = 0;
    for (const sealengine::POLObject& object : model.objects)
        again += object.faces.size();
    if (again != faces)
        __builtin_trap();
    return 0;
}
