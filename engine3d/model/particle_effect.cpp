/*
 * Evaluates a particle effect at a given frame: emitter position, size and rotation tracks, frame
 * ranges, texture slots, and the loading and saving of the effect with its sound. A track query
 * picks the straight walk or the Bezier chain by move type; both hold the first key's value before
 * the track starts and the last one's after it ends. Rotations are keyed as angles in degrees and
 * leave here as quaternions. ReadParticleEffect ties the rest together: it reads the effect's
 * bytes, lets Load fill the object, then attaches the sound.
 */
#include "engine3d/model/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/filesystem/file_ops.h"
#include "base/filesystem/find_file.h"
#include "base/interfaces/memory.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/foundation/resource_manager.h"

namespace sealengine {

// ---------------------------------------------------------------------------
// Values

float CParamWithRandRange::GetRandomValue(math::CMRand& random) const
{
    // A zero range returns before the generator is touched, so fixed parameters do not shift the
    // random sequence that other parameters draw from.
    if (range == 0)
        return value;
    // The draw is centred on value, with range as the full width: value 10, range 4 and a NextUnit
    // of 0.75 give 11.
    return value + range * static_cast<float>(random.NextUnit() - 0.5);
}

CEmitterPos CEmitterPos::Interpolate(std::int32_t mode, const CEmitterPos& from, const CEmitterPos& to, float t)
{
    // Modes 1 and 2 are the same straight blend for positions; only rotations treat them
    // differently. Every other mode holds the from key.
    if (mode == 1 || mode == 2)
        return from + (to - from) * t;
    return from;
}

CEmitterSize CEmitterSize::Interpolate(std::int32_t mode, const CEmitterSize& from, const CEmitterSize& to, float t)
{
    if (mode == 1 || mode == 2)
        return from + (to - from) * t;
    return from;
}

namespace {

math::Matrix4 Multiply(const math::Matrix4& a, const math::Matrix4& b)
{
    math::Matrix4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a(r, k) * b(k, c);
            out(r, c) = sum;
        }
    return out;
}

// 0.0055555557 is 1/180, so 90 degrees becomes about 1.5708.
float Radians(float degrees) { return degrees * 3.1415927f * 0.0055555557f; }

} // namespace

math::Matrix4 CEmitterRotate::ToMatrix() const
{
    const float ax = Radians(x), ay = Radians(y), az = Radians(z);
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    const math::Matrix4 rotX{{1, 0, 0, 0, 0, cx, sx, 0, 0, -sx, cx, 0, 0, 0, 0, 1}};
    const math::Matrix4 rotY{{cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1}};
    const math::Matrix4 rotZ{{cz, sz, 0, 0, -sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    // The order Y, X, Z is part of what the stored angles mean: matrix products do not commute, so
    // swapping factors would turn every emitter with more than one nonzero angle.
    return Multiply(Multiply(rotY, rotX), rotZ);
}

math::Quaternion CEmitterRotate::Interpolate(std::int32_t mode, const CEmitterRotate& from, const CEmitterRotate& to,
                                             float t)
{
    // Mode 1 blends the angles and converts afterwards, so a key pair from 0 to 360 degrees makes
    // a full turn, with 180 at t = 0.5. Mode 2 below blends the two orientations instead, and the
    // same pair would stand still because both ends are the same orientation.
    if (mode == 1)
        return math::QuaternionFromMatrix((from + (to - from) * t).ToMatrix());
    if (mode == 2) {
        const math::Quaternion a = math::QuaternionFromMatrix(from.ToMatrix());
        const math::Quaternion b = math::QuaternionFromMatrix(to.ToMatrix());
        return math::QuaternionSlerp(b, a, t); // from at t = 0, to at t = 1
    }
    return math::QuaternionFromMatrix(from.ToMatrix());
}

CEmitterPos operator+(const CEmitterPos& a, const CEmitterPos& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w1 + b.w1, a.w2 + b.w2};
}
CEmitterPos operator-(const CEmitterPos& a, const CEmitterPos& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w1 - b.w1, a.w2 - b.w2};
}
CEmitterPos operator*(const CEmitterPos& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w1 * s, a.w2 * s}; }
CEmitterSize operator+(const CEmitterSize& a, const CEmitterSize& b) { return CEmitterSize(a.value + b.value); }
CEmitterSize operator-(const CEmitterSize& a, const CEmitterSize& b) { return CEmitterSize(a.value - b.value); }
CEmitterSize operator*(const CEmitterSize& a, float s) { return CEmitterSize(a.value * s); }
CEmitterRotate operator+(const CEmitterRotate& a, const CEmitterRotate& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
CEmitterRotate operator-(const CEmitterRotate& a, const CEmitterRotate& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
CEmitterRotate operator*(const CEmitterRotate& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// ---------------------------------------------------------------------------
// Tracks

namespace {

float Frame(std::int32_t frame) { return static_cast<float>(frame); }

// Frames apart, wide enough for any two int32 frames.
std::int64_t Gap(std::int32_t from, std::int32_t to) { return std::int64_t(to) - from; }

// The straight walk: the key at or before x whose next key lies after x
// (segment), or the one key that decides alone (single).
struct CWalk {
    std::size_t key = 0;
    bool segment = false;
};

template <class Key>
CWalk WalkStraight(const std::vector<Key>& keys, float x)
{
    // With keys at 0, 10 and 20, x = 12 passes key 0 because key 1 is also due, and stops at key 1
    // as a segment. x = 25 ends on key 2 alone, and x = -5 skips every key and falls through to
    // key 0 alone. An empty track would also answer key 0, so callers test for that first.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (Frame(keys[i].frame) > x)
            continue;
        if (i + 1 == keys.size())
            return {i, false};
        // Of several keys on one frame the last wins: with frames 0, 10, 10, 20 and x = 10 the
        // walk goes on to the third key.
        if (Frame(keys[i + 1].frame) <= x)
            continue;
        // SegmentWeight divides by this gap, so a segment is reported only when it is positive.
        return {i, Gap(keys[i].frame, keys[i + 1].frame) > 0};
    }
    return {0, false};
}

// The segment's blend weight: 0 for a key that holds.
template <class Key>
float SegmentWeight(const Key& from, const Key& to, float x)
{
    if (from.mode != 1 && from.mode != 2)
        return 0;
    // Keys at 10 and 20 with x = 12.5 give 0.25. The gap is taken in 64 bits because the
    // difference of two int32 frames can overflow.
    return (x - Frame(from.frame)) / static_cast<float>(Gap(from.frame, to.frame));
}

float Power(float base, int exponent)
{
    if (exponent < 0)
        return 1.0f / Power(base, -exponent);
    float result = 1;
    // Multiplies in one squared base per set bit: exponent 5 (binary 101) takes base and base^4.
    // Exponent 0 skips the loop and gives 1 even for base 0, which BernsteinWeight relies on at s
    // = 0 and s = 1.
    while (exponent != 0) {
        if (exponent & 1)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

int Factorial(int n)
{
    // 12! is the largest factorial a 32-bit int holds. The Bezier segments in this code have at
    // most four keys and need no more than 3!.
    int result = 1;
    for (int i = 2; i <= n; ++i)
        result *= i;
    return result;
}

// The weighted sums of m keys' values and frames at the parameter s.
template <class Value, class Key>
void SumBezier(const Key* keys, int m, float s, Value& point, float& frame)
{
    // The sum starts from Value(), so the result is the plain weighted sum only for a type whose
    // default is zero in each component.
    point = Value();
    frame = 0;
    for (int j = 0; j < m; ++j) {
        const float w = BernsteinWeight(m - 1, j, s);
        point = point + keys[j].value * w;
        frame += Frame(keys[j].frame) * w;
    }
}

// The curve of m (3 or 4) keys at frame x: its parameter found by eight
// halvings of the weighted frame, then the line between the two ends.
template <class Value, class Key>
Value EvaluateBezierSegment(const Key* keys, int m, float x)
{
    // The search needs a weighted frame that rises with the parameter, and eight halvings narrow
    // it to 1/256. With three keys at 0, 10 and 20 the frame is 20s: for x = 5, the middle 0.5
    // gives 10 and becomes hi, then 0.25 gives 5 and becomes lo, where the answer stays.
    float lo = 0, hi = 1;
    Value pointLo, pointHi;
    float frameLo = 0, frameHi = 0;
    SumBezier(keys, m, lo, pointLo, frameLo);
    SumBezier(keys, m, hi, pointHi, frameHi);
    for (int i = 0; i < 8; ++i) {
        const float mid = (lo + hi) * 0.5f;
        Value point;
        float frame = 0;
        SumBezier(keys, m, mid, point, frame);
        if (frame > x) {
            hi = mid;
            pointHi = point;
            frameHi = frame;
        } else {
            lo = mid;
            pointLo = point;
            frameLo = frame;
        }
    }
    // Keys that share a frame can leave both ends equal; the line between them would then divide
    // by zero.
    if (frameHi != frameLo)
        return pointLo + (pointHi - pointLo) * ((x - frameLo) / (frameHi - frameLo));
    return pointLo;
}

// The Bezier rule over a chain of keys; needs at least one key.
template <class Value, class Key>
Value EvaluateBezierTrack(const std::vector<Key>& keys, float x)
{
    const std::size_t n = keys.size();
    std::size_t i = 0;
    for (;;) {
        // Each step forward below lands on a key that is at or before x, so this can hold only for
        // the first key: x lies before the track and the first value is held.
        if (Frame(keys[i].frame) > x)
            return keys[0].value;
        if (i + 1 == n)
            return keys[i].value;
        // A mode 0 key holds its value up to the next key and takes part in no curve that starts
        // at it; the chain begins anew one key on.
        if (keys[i].mode == 0) {
            if (x < Frame(keys[i + 1].frame))
                return keys[i].value;
            ++i;
            continue;
        }
        // The number of keys left picks the shape: a line for two, a quadratic for three, a cubic
        // for four or more. Only the mode of a segment's first key is looked at.
        const std::size_t left = n - i;
        if (left == 2) {
            if (!(x < Frame(keys[i + 1].frame)))
                return keys[i + 1].value;
            if (Gap(keys[i].frame, keys[i + 1].frame) <= 0)
                return keys[i].value;
            return keys[i].value +
                (keys[i + 1].value - keys[i].value) *
                ((x - Frame(keys[i].frame)) / static_cast<float>(Gap(keys[i].frame, keys[i + 1].frame)));
        }
        if (left == 3) {
            if (!(x < Frame(keys[i + 2].frame)))
                return keys[i + 2].value;
            return EvaluateBezierSegment<Value>(&keys[i], 3, x);
        }
        // Neighbouring curves share their end key, hence a step of 3 and not 4: six keys without a
        // hold form a cubic over keys 0 to 3, then a quadratic over keys 3 to 5.
        if (!(x < Frame(keys[i + 3].frame))) {
            i += 3;
            continue;
        }
        return EvaluateBezierSegment<Value>(&keys[i], 4, x);
    }
}

math::Quaternion RotationOf(const CEmitterRotate& r) { return math::QuaternionFromMatrix(r.ToMatrix()); }

constexpr math::Quaternion kIdentity{0, 0, 0, 1};

} // namespace

float BernsteinWeight(int n, int j, float s)
{
    // The division is exact, as this is a binomial coefficient: n = 3, j = 1 gives 6 / (1 * 2) =
    // 3, and at s = 0.5 the weight is 3 * 0.5 * 0.25 = 0.375.
    const int coefficient = Factorial(n) / (Factorial(j) * Factorial(n - j));
    return static_cast<float>(coefficient) * Power(s, j) * Power(1.0f - s, n - j);
}

float EvaluateSizeTrack(const std::vector<CEmitterSizeKey>& keys, float x)
{
    // A track without keys leaves the size at 1, not 0, so a product with it changes nothing.
    if (keys.empty())
        return 1.0f;
    const CWalk walk = WalkStraight(keys, x);
    const CEmitterSizeKey& from = keys[walk.key];
    if (!walk.segment)
        return from.value.value;
    const CEmitterSizeKey& to = keys[walk.key + 1];
    return CEmitterSize::Interpolate(from.mode, from.value, to.value, SegmentWeight(from, to, x)).value;
}

math::Quaternion EvaluateRotationTrackLinear(const std::vector<CEmitterRotateKey>& keys, float x)
{
    if (keys.empty())
        return kIdentity;
    const CWalk walk = WalkStraight(keys, x);
    const CEmitterRotateKey& from = keys[walk.key];
    if (!walk.segment)
        return RotationOf(from.value);
    const CEmitterRotateKey& to = keys[walk.key + 1];
    return CEmitterRotate::Interpolate(from.mode, from.value, to.value, SegmentWeight(from, to, x));
}

math::Quaternion EvaluateRotationTrackBezier(const std::vector<CEmitterRotateKey>& keys, float x)
{
    if (keys.empty())
        return kIdentity;
    // The curve runs through the angles, and only its result becomes a quaternion; no slerp takes
    // place here, whatever the key modes are.
    return RotationOf(EvaluateBezierTrack<CEmitterRotate>(keys, x));
}

math::Quaternion EvaluateRotationTrack(MoveType moveType, const std::vector<CEmitterRotateKey>& keys, float x)
{
    switch (moveType) {
    case MoveType::kStraight: return EvaluateRotationTrackLinear(keys, x);
    case MoveType::kBezier: return EvaluateRotationTrackBezier(keys, x);
    }
    // Reached only when moveType holds a value other than the two enumerators.
    return kIdentity;
}

// ---------------------------------------------------------------------------
// Emitters

CEmitter::CEmitter()
    : textures(kTextureSlots),
      damage{0, 0},
      targetIndex{0},
      revolutionAngleX{0, 0},
      revolutionDistanceX{0, 0},
      revolutionAngleY{0, 0},
      revolutionDistanceY{0, 0},
      revolutionAngleZ{0, 0},
      revolutionDistanceZ{0, 0}
{}

CEmitter::~CEmitter() = default;
CEmitter::CEmitter(const CEmitter&) = default;
CEmitter& CEmitter::operator=(const CEmitter&) = default;

// Slot 0 takes the base name without looking for a file. Slots from 1 on take the names with _01,
// _02 and so forth, stored without extension, as long as a matching file exists in the folder. The
// first gap ends the search: with fire_01.png and fire_03.png present, only slot 1 is filled.
void CEmitter::SetTexture(const std::string& baseName, const std::string& folder)
{
    textures.assign(kTextureSlots, std::string());
    textures[0] = baseName;
    const std::string prefix = folder.empty() || common::EndsWithBackslash(folder) ? folder : folder + "\\";
    for (int n = 1; n < kTextureSlots; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "_%02d", n);
        const std::string numbered = baseName + number;
        for (const char* extension : {".png", ".bmp", ".tga"}) {
            filesystem::CFindFile find;
            std::string found;
            if (find.FindFirst(prefix + numbered + extension, found) && !find.IsDirectory())
                textures[std::size_t(n)] = numbered;
        }
        if (textures[std::size_t(n)].empty())
            break;
    }
}

std::string CEmitter::GetTextureName(int slot) const
{
    // The sign is tested before the cast, which would turn a negative slot into a huge index.
    if (slot < 0 || std::size_t(slot) >= textures.size())
        return std::string();
    return textures[std::size_t(slot)];
}

CEmitterPos CEmitter::GetPosition(float frame) const
{
    if (positionKeys.empty())
        return CEmitterPos();
    switch (moveType) {
    case MoveType::kStraight: {
        const CWalk walk = WalkStraight(positionKeys, frame);
        const CEmitterPosKey& from = positionKeys[walk.key];
        if (!walk.segment)
            return from.value;
        const CEmitterPosKey& to = positionKeys[walk.key + 1];
        return CEmitterPos::Interpolate(from.mode, from.value, to.value, SegmentWeight(from, to, frame));
    }
    case MoveType::kBezier: return EvaluateBezierTrack<CEmitterPos>(positionKeys, frame);
    }
    return CEmitterPos();
}

math::Vector3 CEmitter::GetMoveDirection(float frame) const
{
    // The direction is the difference of two positions 0.2 frames apart, centred on frame, so it
    // also works for Bezier tracks without a derivative.
    const CEmitterPos a = GetPosition(frame - 0.1f);
    const CEmitterPos b = GetPosition(frame + 0.1f);
    math::Vector3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // An emitter at rest, or a frame well outside the keys, gives a zero vector; callers cannot
    // count on unit length.
    if (length == 0)
        return d;
    return {d.x / length, d.y / length, d.z / length};
}

void CEmitter::GetFrameRange(std::int32_t& first, std::int32_t& last) const
{
    first = positionKeys.empty() ? 0 : positionKeys.front().frame;
    const std::int32_t lastKey = positionKeys.empty() ? 0 : positionKeys.back().frame;
    // Sums held to int32: frames and child frames come from the file.
    auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // For position keys from 0 to 30 and childFrames 20, the last frame is 30 with count 0,
    // max(20, 30) = 30 with count 1, and 30 + 20 = 50 with a larger count.
    if (count <= 0)
        last = std::max(first, lastKey);
    else if (count == 1)
        last = std::max(clamp(std::int64_t(first) + childFrames), lastKey);
    else
        last = clamp(std::int64_t(lastKey) + childFrames);
}

std::int32_t ParticleTextureIndex(float age, float textureFrames, int textureCount)
{
    // -1 means no texture applies; it also keeps zero away from the division and the remainder
    // below. Age 25 with textureFrames 10 and two textures gives 2 whole cycles, so index 0.
    if (textureCount <= 0 || textureFrames == 0)
        return -1;
    const float cycles = (age > 0 ? age : 0.0f) / textureFrames;
    // Negative frames, NaN and values past int32 would index outside the textures.
    std::int64_t whole = 0;
    // As a float, 2147483647 rounds up to 2^31, so whatever passes to the cast below fits in
    // int32.
    if (cycles >= 2147483647.0f)
        whole = INT32_MAX;
    else if (cycles > 0)
        whole = static_cast<std::int64_t>(cycles);
    return static_cast<std::int32_t>(whole % textureCount);
}

std::uint8_t ParticleAlphaByte(float alpha)
{
    const float a = alpha * 255.0f;
    // Written as a negation so that NaN also gives 0. The cast at the end truncates: alpha 0.5 is
    // 127.5 and becomes 127.
    if (!(a > 0))
        return 0;
    if (a >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(a);
}

// ---------------------------------------------------------------------------
// The effect

CParticleEffect::CParticleEffect(const std::string& name, const std::string& fileName)
    : name_(name),
      fileName_(fileName)
{}

CParticleEffect::~CParticleEffect() { Clear(); }

// Empties the content but keeps name_ and fileName_, so the object still knows which file it
// belongs to. Both loop frames go back to -1.
void CParticleEffect::Clear()
{
    sound_.Reset();
    soundPath_.clear();
    emitters_.clear();
    loopStartFrame_ = -1;
    loopEndFrame_ = -1;
}

void CParticleEffect::SetSource(IMemory* sound, const std::string& soundName)
{
    sound_ = RefPtr<IMemory>::Share(sound);
    soundPath_ = soundName;
}

// The pointer leads into emitters_, so it is dead after Clear; an index out of range answers null.
const CEmitter* CParticleEffect::GetEmitter(int index) const
{
    if (index < 0 || std::size_t(index) >= emitters_.size())
        return nullptr;
    return &emitters_[std::size_t(index)];
}

CEmitter* CParticleEffect::GetEmitter(int index)
{
    // Casting const away is legal here because this overload is called on a non-const object.
    return const_cast<CEmitter*>(static_cast<const CParticleEffect&>(*this).GetEmitter(index));
}

int CParticleEffect::FindEmitter(std::string_view name) const
{
    for (std::size_t i = 0; i < emitters_.size(); ++i)
        if (emitters_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool CParticleEffect::Save(const CParticleEffect& effect)
{
    std::string text;
    // The text is built in full first, so a failure here returns before the file is touched.
    if (!MakeText(effect, text))
        return false;
    const std::vector<unsigned char> bytes(text.begin(), text.end());
    return filesystem::WriteBufferToFile(bytes, effect.fileName_);
}

void ComputeParticleBounds(const CParticleEffect& effect, int& first, int& last)
{
    const auto& emitters = effect.GetEmitters();
    if (emitters.empty()) {
        first = 0;
        last = 0;
        return;
    }
    // Starts from the first emitter's range, not from 0, so an effect that runs from 10 to 40 does
    // not get its start pulled down to 0.
    emitters.front().GetFrameRange(first, last);
    for (const auto& e : emitters) {
        std::int32_t a = 0, b = 0;
        e.GetFrameRange(a, b);
        first = std::min(first, a);
        last = std::max(last, b);
    }
}

CParticleEffect* ReadParticleEffect(CResourceManager& resources, const std::string& name)
{
    const std::string fileName = CResourceManager::MakeEffectFileName(name);
    RefPtr<IMemory> bytes;
    // An empty file is an effect without emitters.
    if (!resources.ReadFileToMemory(fileName, bytes) || !bytes)
        return nullptr;
    // The RefPtr owns the new effect from here on, so each early return below also frees it.
    auto effect = RefPtr<CParticleEffect>::Adopt(new CParticleEffect(name, fileName));
    if (!effect->Load(bytes->GetData(), bytes->GetSize()))
        return nullptr;
    bytes.Reset();
    const std::string soundName = common::ChangeExtension(fileName, ".wav");
    // A failed read drops the whole effect, while a successful one with no bytes just leaves it
    // without sound.
    if (!resources.ReadFileToMemory(soundName, bytes))
        return nullptr;
    if (bytes && bytes->GetSize() > 0)
        effect->SetSource(bytes.Get(), soundName);
    // Gives the one reference to the caller, who must release it.
    return effect.Release();
}

} // namespace sealengine
