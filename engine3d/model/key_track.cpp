/*
 * Evaluates key-frame tracks at a time given in frames. The colour and alpha getters go through
 * Evaluate, which asks FindKey for the key in force and its successor, turns t into a fraction
 * between them and hands both values to the type's Interpolate. That ends in Lerp, which uses the
 * component operators defined here. Index tracks share FindKey but skip the blend. The search
 * trusts the order of the keys, so a track must be sorted by frame beforehand.
 */
#include "engine3d/model/key_track.h"

#include <cstddef>

namespace sealengine {

namespace {

bool Blends(std::int32_t mode) { return mode == 1 || mode == 2; }

// Needs only +, - and a float factor from Value. A holding mode returns first whatever f is.
template <class Value>
Value Lerp(std::int32_t mode, const Value& first, const Value& second, float f)
{
    return Blends(mode) ? first + (second - first) * f : first;
}

// The key in force at t: the first k with k.frame <= t that is the last key
// or whose next key lies beyond t. Null before the first key (and for a NaN
// time, which compares with nothing). A following key always has a frame
// above t, so the caller's blend never divides by zero.
template <class Key>
const Key* FindKey(const std::vector<Key>& track, float t, const Key** next)
{
    *next = nullptr;
    for (std::size_t i = 0; i < track.size(); ++i) {
        // The negated test also skips every key for a NaN time, where t < frame would let it
        // through.
        if (!(static_cast<float>(track[i].frame) <= t))
            continue;
        if (i + 1 == track.size())
            return &track[i];
        // With equal frames the last one wins: for frames 10, 10, 20 and t = 10 the first key
        // fails this test and the second is returned.
        if (t < static_cast<float>(track[i + 1].frame)) {
            *next = &track[i + 1];
            return &track[i];
        }
    }
    return nullptr;
}

template <class Value, class Key>
Value Evaluate(const std::vector<Key>& track, float t)
{
    // The default value is the neutral one: 1 for the multiplying types, 0 for the additive
    // colour.
    if (track.empty())
        return Value();
    const Key* next = nullptr;
    const Key* key = FindKey(track, t, &next);
    if (!key)
        return track.front().value;
    // No successor means the last key is in force, so its value holds from there on.
    if (!next)
        return key->value;
    // In double: the difference of two int32 frames can overflow an int32.
    const double span = static_cast<double>(next->frame) - key->frame;
    // The earlier key's mode rules the whole stretch up to the next key. Alpha 1 at frame 10 in
    // mode 1, then alpha 0 at frame 20: t = 15 gives f = 5 / 10 = 0.5 and alpha 0.5.
    const float f = Blends(key->mode) ? static_cast<float>((t - static_cast<double>(key->frame)) / span) : 0.0f;
    return Value::Interpolate(key->mode, key->value, next->value, f);
}

} // namespace

CFrameMulColor CFrameMulColor::Interpolate(std::int32_t mode, const CFrameMulColor& first, const CFrameMulColor& second,
                                           float f)
{
    return Lerp(mode, first, second, f);
}

CFrameAddColor CFrameAddColor::Interpolate(std::int32_t mode, const CFrameAddColor& first, const CFrameAddColor& second,
                                           float f)
{
    return Lerp(mode, first, second, f);
}

CFrameMulAlpha CFrameMulAlpha::Interpolate(std::int32_t mode, const CFrameMulAlpha& first, const CFrameMulAlpha& second,
                                           float f)
{
    return Lerp(mode, first, second, f);
}

CFrameMulColor operator+(const CFrameMulColor& x, const CFrameMulColor& y)
{
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
CFrameMulColor operator-(const CFrameMulColor& x, const CFrameMulColor& y)
{
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
CFrameMulColor operator*(const CFrameMulColor& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }

CFrameAddColor operator+(const CFrameAddColor& x, const CFrameAddColor& y)
{
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
CFrameAddColor operator-(const CFrameAddColor& x, const CFrameAddColor& y)
{
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
CFrameAddColor operator*(const CFrameAddColor& x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }

// The constructor is explicit, so the results name the type instead of using bare braces.
CFrameMulAlpha operator+(const CFrameMulAlpha& x, const CFrameMulAlpha& y) { return CFrameMulAlpha(x.a + y.a); }
CFrameMulAlpha operator-(const CFrameMulAlpha& x, const CFrameMulAlpha& y) { return CFrameMulAlpha(x.a - y.a); }
CFrameMulAlpha operator*(const CFrameMulAlpha& x, float s) { return CFrameMulAlpha(x.a * s); }

CMulColorKey MakeMulColorKey(std::int32_t frame, std::int32_t mode, const CFrameMulColor& value)
{
    return {frame, mode, value, 0};
}

CAddColorKey MakeAddColorKey(std::int32_t frame, std::int32_t mode, const CFrameAddColor& value)
{
    return {frame, mode, value, 0};
}

CFrameMulColor GetFrameMulColorAt(const std::vector<CMulColorKey>& track, float t)
{
    return Evaluate<CFrameMulColor>(track, t);
}

CFrameAddColor GetFrameAddColorAt(const std::vector<CAddColorKey>& track, float t)
{
    return Evaluate<CFrameAddColor>(track, t);
}

CFrameMulAlpha GetFrameMulAlphaAt(const std::vector<CMulAlphaKey>& track, float t)
{
    return Evaluate<CFrameMulAlpha>(track, t);
}

// CFrameIndex has no Interpolate, so Evaluate cannot serve it. With index 3 at frame 0 and 5 at
// frame 8, t = 7.9 still gives 3 and t = 8 gives 5.
CFrameIndex GetFrameIndexAt(const std::vector<CIndexKey>& track, float t)
{
    if (track.empty())
        return CFrameIndex();
    const CIndexKey* next = nullptr;
    const CIndexKey* key = FindKey(track, t, &next);
    return key ? key->value : track.front().value;
}

} // namespace sealengine
