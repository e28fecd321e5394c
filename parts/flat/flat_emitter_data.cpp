/*
 * Fills a particle emitter's parameters from its record, one field after another. Small lambdas
 * bound to the reader and the data version each take one field and report success, and a single &&
 * chain runs them, so the first failure ends the read. Each reciprocal is worked out inside the
 * chain, right after its divisor.
 */
#include "parts/flat/flat_emitter_data.h"

#include "parts/flat/flat_data.h"

namespace partsengine {

namespace {

// Single precision, as the particles use it; infinite for zero.
float Reciprocal(float value) { return 1.0f / value; }

} // namespace

// After a false return the object is partly filled: fields before the failing one hold the
// record's values, those after it their defaults.
bool CFlatEmitterData::Read(int version, bytes::CByteReader& reader)
{
    // Assigning through the parameter base resets the parameters alone and leaves the
    // CFlatRefCounted base as it is.
    static_cast<CFlatEmitterParams&>(*this) = CFlatEmitterParams();
    // Each field is read only from the data version that holds it; an absent one keeps its default.
    auto i = [&](std::int32_t& v, int from = 0) { return from > version || reader.ReadInt(v); };
    auto f = [&](float& v, int from = 0) { return from > version || reader.ReadFloat(v); };
    auto b = [&](bool& v, int from = 0) {
        std::int32_t word = 0;
        if (from > version)
            return true;
        if (!reader.ReadInt(word))
            return false;
        // Just the word 1 gives true; 2 or -1 reads as false.
        v = word == 1;
        return true;
    };
    // Two floats in a version 0 record, start and end; four from version 1 on, each random amount
    // following its value.
    auto scales = [&](float& start, float& startRandom, float& end, float& endRandom) {
        return f(start) && f(startRandom, 1) && f(end) && f(endRandom, 1);
    };
    // The order of the terms is the record's layout, so moving one shifts the reads after it. With
    // version 2, inheritPosition takes no bytes and stays 2, and the next word goes to
    // inheritAlpha. The comma expressions yield true even for a zero divisor, so they never stop
    // the chain; lifeFrames 40 gives 0.025.
    return ReadFlatName(reader, pictureName) && i(pictureOrigin, 1) && i(emitShape) && f(shapeSizeA) && f(shapeSizeB) &&
        i(particleCount) && i(lifeFrames) && (lifeFramesReciprocal = Reciprocal(float(lifeFrames)), true) &&
        scales(scaleStart, scaleStartRandom, scaleEnd, scaleEndRandom) &&
        scales(scaleXStart, scaleXStartRandom, scaleXEnd, scaleXEndRandom) &&
        scales(scaleYStart, scaleYStartRandom, scaleYEnd, scaleYEndRandom) && b(scaleSameRandom, 6) &&
        i(directionMode) && f(directionX) && f(directionY) && f(directionZ) && f(spreadAngle) && i(keyFollowMode) &&
        i(inheritPosition, 3) && i(inheritAlpha, 2) && i(inheritRotation, 2) && i(inheritScale, 2) &&
        i(inheritAddColor, 2) && i(inheritMulColor, 2) && i(inheritBlend, 2) && i(inheritFlipX, 2) &&
        i(inheritFlipY, 2) && f(speed) && f(acceleration) && f(curveDistance) && f(curveExponent) &&
        f(speedRandomPercent, 2) && b(gravityOn) && f(mass) && (massReciprocal = Reciprocal(mass), true) &&
        f(airResistance) && (airResistanceReciprocal = Reciprocal(airResistance), true) && b(alignToDirection, 2) &&
        scales(rotationXStart, rotationXStartRandom, rotationXEnd, rotationXEndRandom) &&
        scales(rotationYStart, rotationYStartRandom, rotationYEnd, rotationYEndRandom) &&
        scales(rotationZStart, rotationZStartRandom, rotationZEnd, rotationZEndRandom) && b(rotationSameRandom, 6) &&
        i(fadeInFrames) && (fadeInFramesReciprocal = Reciprocal(float(fadeInFrames)), true) && i(fadeOutFrames) &&
        (fadeOutFramesReciprocal = Reciprocal(float(fadeOutFrames)), true) && i(blendMode) && i(randomSeed) &&
        i(pathMode) && f(targetX) && f(targetY) && f(targetZ) && ReadFlatName(reader, targetPictureName);
}

} // namespace partsengine
