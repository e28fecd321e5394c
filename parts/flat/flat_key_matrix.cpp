#include "parts/flat/flat_key_matrix.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/flat/flat_data.h"
#include "parts/sprites/sprite_plane.h"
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
    // Colours within a byte (nearly all): the product is exact in a float and the result a byte.
    if (std::uint32_t(a) <= 255 && std::uint32_t(b) <= 255)
        return std::int32_t(float(a * b) * 0.003921569f);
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
    : projection(projection),
      matrix(Identity())
{}

void CFlatKeyDataGraphicMatrix::ComposeAttributes(const CFlatKeyDataGraphic& k)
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
    srcX = k.srcX;
    srcY = k.srcY;
    srcWidth = k.srcWidth;
    srcHeight = k.srcHeight;
    originMode = k.originMode;
}

void CFlatKeyDataGraphicMatrix::Compose(const CFlatKeyDataGraphic& k)
{
    ComposeAttributes(k);
    // Products with the identity are left out: for finite values they change nothing.
    math::Matrix4 l = Identity();
    bool identity = true;
    auto multiply = [&](const math::Matrix4& n) {
        if (identity)
            l = n;
        else
            math::MultiplyMatrix4(l, n);
        identity = false;
    };
    if (k.flipH || k.flipV) {
        math::Matrix4 flip = Identity();
        flip(0, 0) = k.flipH ? -1.0f : 1.0f;
        flip(1, 1) = k.flipV ? -1.0f : 1.0f;
        multiply(flip);
    }
    if (k.pivotX != 0 || k.pivotY != 0)
        multiply(MakeProjectedSpriteMatrix(projection, -float(k.pivotX), -float(k.pivotY), 1, 1, 0, 0, 0));
    multiply(MakeProjectedSpriteMatrix(projection, k.posX, k.posY, k.scaleX, k.scaleY, k.rotX, k.rotY, k.rotZ));
    // L × A: the key's own transform first, the enclosing keys' after it.
    math::Matrix4 out{};
    math::MultiplyMatrix(matrix, l, out);
    matrix = out;
}

bool CFlatKeyDataGraphicMatrix::CanComposeFlat(const CFlatKeyDataGraphic& k) const
{
    return projection && !k.flipH && !k.flipV && k.rotX == 0 && k.rotY == 0;
}

void CFlatKeyDataGraphicMatrix::ComposeQuick(const CFlatKeyDataGraphic& k, Turn* turn)
{
    if (!CanComposeFlat(k) || !std::isfinite(k.posX) || !std::isfinite(k.posY) || !std::isfinite(k.scaleX) ||
        !std::isfinite(k.scaleY) || !std::isfinite(k.rotZ)) {
        Compose(k);
        return;
    }
    float pivotPlane[2] = {0, 0};
    if (k.pivotX != 0 || k.pivotY != 0)
        sprite_plane::BackMap(*projection, -float(k.pivotX), -float(k.pivotY), pivotPlane);
    ComposeAttributes(k);
    ComposeFlatMatrix(k, pivotPlane, matrix, turn);
}

// The products Compose makes, with the terms that are known zeros or ones
// left out and the others summed in the same order: for finite values each
// entry comes out the same (a zero may change sign, which nothing after reads).
void CFlatKeyDataGraphicMatrix::ComposeFlat(const CFlatKeyDataGraphic& k, const float pivotPlane[2])
{
    ComposeAttributes(k);
    ComposeFlatMatrix(k, pivotPlane, matrix);
}

void CFlatKeyDataGraphicMatrix::ComposeFlatMatrix(const CFlatKeyDataGraphic& k, const float pivotPlane[2],
                                                  const math::Matrix4& above, Turn* turn)
{
    // The sprite matrix: scale, then the turn about z, then the plane point of the position.
    float plane[2];
    sprite_plane::BackMap(*projection, k.posX, k.posY, plane);
    const float s00 = k.scaleX, s11 = k.scaleY;
    float l00 = s00, l01 = 0, l10 = 0, l11 = s11;
    if (k.rotZ != 0) {
        float c, sn;
        if (turn && turn->valid && turn->rotZ == k.rotZ) {
            c = turn->c;
            sn = turn->s;
        } else {
            const float radians = -k.rotZ * 3.1415927f * 0.0055555557f;
            c = std::cos(radians);
            sn = std::sin(radians);
            if (turn)
                *turn = {true, k.rotZ, c, sn};
        }
        l00 = s00 * c;
        l01 = s00 * sn;
        l10 = s11 * -sn;
        l11 = s11 * c;
    }
    float l30 = plane[0], l31 = plane[1];
    if (k.pivotX != 0 || k.pivotY != 0) {
        l30 = pivotPlane[0] * l00 + pivotPlane[1] * l10 + l30;
        l31 = pivotPlane[0] * l01 + pivotPlane[1] * l11 + l31;
    }
    // L x A where L's third row is (0, 0, 1, 0) and its last (l30, l31, 0, 1).
    const math::Matrix4& a = above;
    math::Matrix4 out{};
    for (int c = 0; c < 4; ++c) {
        out(0, c) = l00 * a(0, c) + l01 * a(1, c);
        out(1, c) = l10 * a(0, c) + l11 * a(1, c);
        out(2, c) = a(2, c);
        out(3, c) = l30 * a(0, c) + l31 * a(1, c) + a(3, c);
    }
    matrix = out;
}

} // namespace partsengine
