#pragma once
#include <cstdint>
#include <string>

#include "base/bytes/byte_reader.h"
#include "parts/flat/flat_ref_counted.h"

namespace partsengine {

// The parameters of one particle emitter of a flat library, with their
// defaults. The reciprocals are worked out as the record is read; a zero
// divisor gives an infinite value, which users check the divisor for.
struct CFlatEmitterParams {
    std::string pictureName;
    std::int32_t pictureOrigin = 5; // 1..9, other values top-left
    std::int32_t emitShape = 0;     // 0 point, 1 sphere shell, 2 ring, 3 rectangle
    float shapeSizeA = 0;
    float shapeSizeB = 0;
    std::int32_t particleCount = 0;
    std::int32_t lifeFrames = 0;
    float lifeFramesReciprocal = 0;
    float scaleStart = 0, scaleStartRandom = 0, scaleEnd = 0, scaleEndRandom = 0;
    float scaleXStart = 0, scaleXStartRandom = 0, scaleXEnd = 0, scaleXEndRandom = 0;
    float scaleYStart = 0, scaleYStartRandom = 0, scaleYEnd = 0, scaleYEndRandom = 0;
    bool scaleSameRandom = false;
    std::int32_t directionMode = 0;
    float directionX = 0, directionY = 0, directionZ = 0;
    float spreadAngle = 0;
    std::int32_t keyFollowMode = 0;
    std::int32_t inheritPosition = 2;
    std::int32_t inheritAlpha = 0;
    std::int32_t inheritRotation = 0;
    std::int32_t inheritScale = 0;
    std::int32_t inheritAddColor = 0;
    std::int32_t inheritMulColor = 0;
    std::int32_t inheritBlend = 0;
    std::int32_t inheritFlipX = 0;
    std::int32_t inheritFlipY = 0;
    float speed = 0;
    float acceleration = 0;
    float curveDistance = 0;
    float curveExponent = 0;
    float speedRandomPercent = 0;
    bool gravityOn = false;
    float mass = 0;
    float massReciprocal = 0;
    float airResistance = 0;
    float airResistanceReciprocal = 0;
    bool alignToDirection = false;
    float rotationXStart = 0, rotationXStartRandom = 0, rotationXEnd = 0, rotationXEndRandom = 0;
    float rotationYStart = 0, rotationYStartRandom = 0, rotationYEnd = 0, rotationYEndRandom = 0;
    float rotationZStart = 0, rotationZStartRandom = 0, rotationZEnd = 0, rotationZEndRandom = 0;
    bool rotationSameRandom = false;
    std::int32_t fadeInFrames = 0;
    float fadeInFramesReciprocal = 0;
    std::int32_t fadeOutFrames = 0;
    float fadeOutFramesReciprocal = 0;
    std::int32_t blendMode = 0;
    std::int32_t randomSeed = 0;
    std::int32_t pathMode = 0; // 0 straight, 1 curved to the target, 2 curved to a pixel of the target picture
    float targetX = 0, targetY = 0, targetZ = 0;
    std::string targetPictureName;
};

// A particle emitter of a flat library (library kind 7).
class CFlatEmitterData final : public CFlatRefCounted, public CFlatEmitterParams {
public:
    // Back to the defaults, then the record of the data version from a reader
    // bounded to it; false at the first field that does not fit.
    bool Read(int version, bytes::CByteReader& reader);

private:
    ~CFlatEmitterData() override = default;
};

} // namespace partsengine
