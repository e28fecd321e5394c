/*
 * Declares the value types a track can hold, the key that places a value at a frame, and the
 * lookups that evaluate a sorted track. Each colour or alpha type brings its own Interpolate and
 * operators, through which the shared lookup blends it; the index type has neither and can only
 * step. The default value of each type doubles as the result of an empty track, so changing a
 * default changes what tracks without keys give.
 */
#pragma once
#include <cstdint>
#include <vector>

// Values over time as key-frame tracks: arrays of keys sorted by frame, each
// blending towards the next (modes 1 and 2) or holding (any other mode).
namespace sealengine {

class CFrameMulColor {
public:
    CFrameMulColor() = default;
    CFrameMulColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    virtual ~CFrameMulColor() = default;
    CFrameMulColor(const CFrameMulColor&) = default;
    CFrameMulColor& operator=(const CFrameMulColor&) = default;

    // f runs from 0 at first to 1 at second and is not clamped here; a mode other than 1 or 2
    // returns first.
    static CFrameMulColor Interpolate(std::int32_t mode, const CFrameMulColor& first, const CFrameMulColor& second,
                                      float f);

    // All ones, so that an empty track leaves whatever it multiplies unchanged.
    float r = 1, g = 1, b = 1, a = 1;
};

class CFrameAddColor {
public:
    CFrameAddColor() = default;
    CFrameAddColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
    virtual ~CFrameAddColor() = default;
    CFrameAddColor(const CFrameAddColor&) = default;
    CFrameAddColor& operator=(const CFrameAddColor&) = default;

    static CFrameAddColor Interpolate(std::int32_t mode, const CFrameAddColor& first, const CFrameAddColor& second,
                                      float f);

    // All zeros, so that an empty track adds nothing.
    float r = 0, g = 0, b = 0, a = 0;
};

class CFrameMulAlpha {
public:
    CFrameMulAlpha() = default;
    explicit CFrameMulAlpha(float a) : a(a) {}
    virtual ~CFrameMulAlpha() = default;
    CFrameMulAlpha(const CFrameMulAlpha&) = default;
    CFrameMulAlpha& operator=(const CFrameMulAlpha&) = default;

    static CFrameMulAlpha Interpolate(std::int32_t mode, const CFrameMulAlpha& first, const CFrameMulAlpha& second,
                                      float f);

    float a = 1;
};

class CFrameIndex {
public:
    CFrameIndex() = default;
    explicit CFrameIndex(std::int32_t index) : index(index) {}
    virtual ~CFrameIndex() = default;
    CFrameIndex(const CFrameIndex&) = default;
    CFrameIndex& operator=(const CFrameIndex&) = default;

    std::int32_t index = 0;
};

// Per component.
CFrameMulColor operator+(const CFrameMulColor& x, const CFrameMulColor& y);
CFrameMulColor operator-(const CFrameMulColor& x, const CFrameMulColor& y);
CFrameMulColor operator*(const CFrameMulColor& x, float s);
CFrameAddColor operator+(const CFrameAddColor& x, const CFrameAddColor& y);
CFrameAddColor operator-(const CFrameAddColor& x, const CFrameAddColor& y);
CFrameAddColor operator*(const CFrameAddColor& x, float s);
CFrameMulAlpha operator+(const CFrameMulAlpha& x, const CFrameMulAlpha& y);
CFrameMulAlpha operator-(const CFrameMulAlpha& x, const CFrameMulAlpha& y);
CFrameMulAlpha operator*(const CFrameMulAlpha& x, float s);

// An aggregate filled by position, as in {frame, mode, value, flag}: reordering the fields would
// break those initialisers.
template <class Value>
struct CFrameKey {
    // Must not decrease along a track; among keys of one frame the last is used.
    std::int32_t frame = 0;
    // Applies from this key to the next one; on the last key it has no effect.
    std::int32_t mode = 0;
    Value value;
    // Set to 0 by the Make functions; the track lookups do not read it.
    std::uint8_t flag = 0;
};

using CMulColorKey = CFrameKey<CFrameMulColor>;
using CAddColorKey = CFrameKey<CFrameAddColor>;
using CMulAlphaKey = CFrameKey<CFrameMulAlpha>;
using CIndexKey = CFrameKey<CFrameIndex>;

// Both helpers store frame and mode unchecked and leave the key for the caller to insert in frame
// order.
CMulColorKey MakeMulColorKey(std::int32_t frame, std::int32_t mode, const CFrameMulColor& value);
CAddColorKey MakeAddColorKey(std::int32_t frame, std::int32_t mode, const CFrameAddColor& value);

// The track at time t (in frames): the empty-track value for no keys, the
// first key's value before the first key, the last key's from the last on.
CFrameMulColor GetFrameMulColorAt(const std::vector<CMulColorKey>& track, float t);
CFrameAddColor GetFrameAddColorAt(const std::vector<CAddColorKey>& track, float t);
CFrameMulAlpha GetFrameMulAlphaAt(const std::vector<CMulAlphaKey>& track, float t);
// Stepped: indices never blend.
CFrameIndex GetFrameIndexAt(const std::vector<CIndexKey>& track, float t);

} // namespace sealengine
