// Feeds arbitrary bytes to the ".bone" reader on skeletons of a few sizes; a
// file it takes keeps every shape's index list ascending without duplicates,
// writes back to bytes that read again to the same settings, and steps the
// dynamics without trouble.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/model/skeleton.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A chain, so that the dynamics walk ancestors.
    for (std::int32_t bones : {0, 1, 4}) {
        std::vector<std::int32_t> parents;
        for (std::int32_t i = 0; i < bones; ++i)
            parents.push_back(i - 1);
        sealengine::CSkeleton skeleton;
        if (!skeleton.Create(parents, "fuzz.pol", nullptr))
            __builtin_trap();
        if (!skeleton.ReadBoneImage(data, size))
            continue;
        for (const sealengine::CBoneCollisionShape& shape : skeleton.shapes.shapes)
            for (std::size_t i = 1; i < shape.indices.size(); ++i)
                if (shape.indices[i - 1] >= shape.indices[i])
                    __builtin_trap();
        const std::vector<unsigned char> image = skeleton.MakeBoneImage();
        sealengine::CSkeleton again;
        if (!again.Create(parents, "fuzz.pol", nullptr) || !again.ReadBoneImage(image.data(), image.size()) ||
            again.MakeBoneImage() != image)
            __builtin_trap();
        skeleton.dynamicsOn = true;
        std::vector<math::Matrix4> matrices;
        for (float dt : {0.016f, 0.0f})
            skeleton.UpdateDynamics(std::vector<sealengine::CSQT>(static_cast<std::size_t>(bones)), dt);
        skeleton.GetSkinMatrices(matrices);
    }
    return 0;
}
