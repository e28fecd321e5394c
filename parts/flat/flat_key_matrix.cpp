#include "parts/flat/flat_key_matrix.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/flat/flat_data.h"
#include "parts/sprites/geometry.h"

namespace partsengine {

namespace {

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = m(3, 3) = 1.0f;
    return m;
}

// trunc(float(a × b) × 1/255), the product in 64 bits and the result held to
// int's range: key colours come straight from the file.
std::int32_t Scale255(std::int32_t a, std::int32_t b)
{
    const float v = std::trunc(float(std::int64_t(a) * b) * 0.003921569f);
    if (!(v == v))
        return 0;
    return std::int32_t(std::clamp(double(v), double(INT_MIN), double(INT_MAX)));
}

std::int32_t AddHeld(std::int32_t a, std::int32_t b)
{
    return std::int32_t(std::clamp(std::int64_t(a) + b, std::int64_t(INT_MIN), std::int64_t(INT_MAX)));
}

} // namespace

CFlatKeyDataGraphicMatrix::CFlatKeyDataGraphicMatrix(const CProjection* projection)
    : projection(projection), matrix(Identity())
{
}

void CFlatKeyDataGraphicMatrix::Compose(const CFlatKeyDataGraphic& k)
{
    for (int i = 0; i < 3; ++i) {
        mulColor[i] = Scale255(k.mulColor[i], mulColor[i]);
        addColor[i] = AddHeld(addColor[i], k.addColor[i]);
    }
    alpha = Scale255(k.alpha, alpha);
    if (k.blend != 0)
        blend = k.blend;
    if (k.textureOption == 0)
        textureOption = 0;
    flipH = flipH != k.flipH;
    flipV = flipV != k.flipV;

    math::Matrix4 l = Identity();
    if (k.flipH || k.flipV) {
        math::Matrix4 flip = Identity();
        flip(0, 0) = k.flipH ? -1.0f : 1.0f;
        flip(1, 1) = k.flipV ? -1.0f : 1.0f;
        math::MultiplyMatrix4(l, flip);
    }
    if (k.pivotX != 0 || k.pivotY != 0)
        math::MultiplyMatrix4(
            l, MakeProjectedSpriteMatrix(projection, -float(k.pivotX), -float(k.pivotY), 1, 1, 0, 0, 0));
    math::MultiplyMatrix4(
        l, MakeProjectedSpriteMatrix(projection, k.posX, k.posY, k.scaleX, k.scaleY, k.rotX, k.rotY, k.rotZ));
    // L × A: the key's own transform first, the enclosing keys' after it.
    math::Matrix4 out{};
    math::MultiplyMatrix(matrix, l, out);
    matrix = out;

    srcX = k.srcX;
    srcY = k.srcY;
    srcWidth = k.srcWidth;
    srcHeight = k.srcHeight;
    originMode = k.originMode;
}

} // namespace partsengine
