#pragma once
#include <cstdint>

#include "base/math/vector_math.h"

namespace partsengine {

class CProjection;
class CFlatKeyDataGraphic;

// The graphic keys from the stage down to one picture, combined: colours,
// alpha, flips, blend value and the placement matrix (row vectors on the left).
class CFlatKeyDataGraphicMatrix {
public:
    explicit CFlatKeyDataGraphicMatrix(const CProjection* projection);
    virtual ~CFlatKeyDataGraphicMatrix() = default;
    CFlatKeyDataGraphicMatrix(const CFlatKeyDataGraphicMatrix&) = default;
    CFlatKeyDataGraphicMatrix& operator=(const CFlatKeyDataGraphicMatrix&) = default;

    // Adds the key below the ones composed so far: its own transform applies
    // first, then theirs.
    void Compose(const CFlatKeyDataGraphic& key);
    // Compose for a key without flips, turned about z alone, under a
    // projection: the same matrix without the 4x4 products. pivotPlane is the
    // plane point of the key's negated pivot, made once for many keys, and
    // is read only when the key has a pivot.
    void ComposeFlat(const CFlatKeyDataGraphic& key, const float pivotPlane[2]);
    // Its two halves: the colours, flips and the rest without the matrix,
    // and the matrix alone put on top of `above` (the matrix before it).
    void ComposeAttributes(const CFlatKeyDataGraphic& key);
    // The cosine and sine of the last turn made, for keys that often share one.
    struct Turn {
        bool valid = false;
        float rotZ = 0, c = 1, s = 0;
    };
    void ComposeFlatMatrix(const CFlatKeyDataGraphic& key, const float pivotPlane[2], const math::Matrix4& above,
                           Turn* turn = nullptr);
    // Whether ComposeFlat gives the same result as Compose for that key.
    bool CanComposeFlat(const CFlatKeyDataGraphic& key) const;
    // Compose, by ComposeFlat where a key of finite values allows it.
    void ComposeQuick(const CFlatKeyDataGraphic& key, Turn* turn = nullptr);

    const CProjection* projection;
    math::Matrix4 matrix;
    std::int32_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
    std::int32_t originMode = 1;
    bool flipV = false, flipH = false;
    std::int32_t mulColor[3] = {255, 255, 255};
    std::int32_t addColor[3] = {0, 0, 0};
    std::int32_t blend = 0;
    std::int32_t textureOption = 1;
    std::int32_t alpha = 255;
};

} // namespace partsengine
