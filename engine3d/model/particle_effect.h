#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/memory.h"
#include "base/math/m_rand.h"
#include "base/math/vector_math.h"
#include "engine3d/model/key_track.h"

// A particle effect's definition: the in-memory form of a ".3de" file (its
// loop range, its companion sound and its emitters), with the evaluation of
// the emitters' tracks that the running effect calls. Nothing here changes
// once the definition is handed to the object that plays it.
namespace sealengine {

class CResourceManager;

// The words of each enumeration in the file are given with the reader.
enum class EmitterKind : std::int32_t { kBillboard = 0, kPolygonObject = 1, kCamera = 2, kCameraShake = 3 };
enum class MoveType : std::int32_t { kStraight = 0, kBezier = 1 };
enum class SpawnPositionType : std::int32_t { kStandard = 0, kSphere = 1, kHorizontalPlane = 2 };
enum class InterpolationType : std::int32_t { kNone = 0, kLinear = 1, kSphericalLinear = 2 };
enum class BlendType : std::int32_t { kStandard = 0, kAdditive = 1 };
enum class FrameReference : std::int32_t { kEffect = 0, kTarget = 1 };
enum class DirectionType : std::int32_t {
    kRandom = 0,
    kGiven = 1,
    kEmitter = 2,
    kEmitterOpposite = 3,
    kEmitterAxes = 4,
    kPlane = 5,
    kSpawn = 6,
};
enum class AttitudeType : std::int32_t {
    kNone = 0,
    kCamera = 1,
    kMoveDirection = 2,
    kMoveAndFlight = 3,
    kTarget = 4,
    kFlightAndEmitterMove = 5,
};

// A value and the width of its random spread: the running effect draws
// value + range × (u − 0.5), u in [0, 1), and value alone when range is 0.
class CParamWithRandRange {
public:
    CParamWithRandRange() = default;
    CParamWithRandRange(float value, float range) : value(value), range(range) {}
    virtual ~CParamWithRandRange() = default;
    CParamWithRandRange(const CParamWithRandRange&) = default;
    CParamWithRandRange& operator=(const CParamWithRandRange&) = default;

    // value with no draw when range is 0, else value + range × (u − 0.5)
    // from one draw of the generator.
    float GetRandomValue(math::CMRand& random) const;

    float value = 0;
    float range = 0;
};

// A position key's value: the position, and the radius (w1) and angle in
// degrees (w2) of a particle's horizontal birth offset.
class CEmitterPos {
public:
    CEmitterPos() = default;
    CEmitterPos(float x, float y, float z, float w1, float w2) : x(x), y(y), z(z), w1(w1), w2(w2) {}
    virtual ~CEmitterPos() = default;
    CEmitterPos(const CEmitterPos&) = default;
    CEmitterPos& operator=(const CEmitterPos&) = default;

    // Modes 1 and 2: from + (to − from) × t on all five components; any
    // other mode: from.
    static CEmitterPos Interpolate(std::int32_t mode, const CEmitterPos& from, const CEmitterPos& to, float t);

    float x = 0, y = 0, z = 0, w1 = 0, w2 = 0;
};

class CEmitterSize {
public:
    CEmitterSize() = default;
    explicit CEmitterSize(float value) : value(value) {}
    virtual ~CEmitterSize() = default;
    CEmitterSize(const CEmitterSize&) = default;
    CEmitterSize& operator=(const CEmitterSize&) = default;

    static CEmitterSize Interpolate(std::int32_t mode, const CEmitterSize& from, const CEmitterSize& to, float t);

    float value = 0;
};

// Three angles in degrees.
class CEmitterRotate {
public:
    CEmitterRotate() = default;
    CEmitterRotate(float x, float y, float z) : x(x), y(y), z(z) {}
    virtual ~CEmitterRotate() = default;
    CEmitterRotate(const CEmitterRotate&) = default;
    CEmitterRotate& operator=(const CEmitterRotate&) = default;

    // RotY(y) × RotX(x) × RotZ(z), rows first.
    math::Matrix4 ToMatrix() const;
    // Mode 1: the angles blended, then made a rotation; mode 2: the slerp
    // of the two ends' rotations; any other: from's rotation.
    static math::Quaternion Interpolate(std::int32_t mode, const CEmitterRotate& from, const CEmitterRotate& to,
                                        float t);

    float x = 0, y = 0, z = 0;
};

CEmitterPos operator+(const CEmitterPos& a, const CEmitterPos& b);
CEmitterPos operator-(const CEmitterPos& a, const CEmitterPos& b);
CEmitterPos operator*(const CEmitterPos& a, float s);
CEmitterSize operator+(const CEmitterSize& a, const CEmitterSize& b);
CEmitterSize operator-(const CEmitterSize& a, const CEmitterSize& b);
CEmitterSize operator*(const CEmitterSize& a, float s);
CEmitterRotate operator+(const CEmitterRotate& a, const CEmitterRotate& b);
CEmitterRotate operator-(const CEmitterRotate& a, const CEmitterRotate& b);
CEmitterRotate operator*(const CEmitterRotate& a, float s);

// Keys of the emitters' tracks (CFrameKey: frame, mode, value, flag).
using CEmitterPosKey = CFrameKey<CEmitterPos>;
using CEmitterSizeKey = CFrameKey<CEmitterSize>;
using CEmitterRotateKey = CFrameKey<CEmitterRotate>;

// One emitter of an effect, a plain value the running effect copies.
class CEmitter {
public:
    static constexpr int kTextureSlots = 32;

    CEmitter();
    virtual ~CEmitter();
    CEmitter(const CEmitter&);
    CEmitter& operator=(const CEmitter&);

    // Slot 0 takes the base name; slots 1 on the numbered frames
    // base_01, base_02, … found as loose ".png", ".bmp" or ".tga" files in
    // the folder (relative to the working folder), up to the first missing.
    void SetTexture(const std::string& baseName, const std::string& folder);
    // Empty outside 0 to 31.
    std::string GetTextureName(int slot) const;
    // The position track at a frame; all zero without keys.
    CEmitterPos GetPosition(float frame) const;
    // The unit direction of motion at a frame (zero when standing).
    math::Vector3 GetMoveDirection(float frame) const;
    // The frames the emitter's particles live in (count and child frames
    // decide the last).
    void GetFrameRange(std::int32_t& first, std::int32_t& last) const;

    EmitterKind kind = EmitterKind::kBillboard;
    std::string name;
    MoveType moveType = MoveType::kStraight;
    SpawnPositionType spawnPositionType = SpawnPositionType::kStandard;
    float spawnDistance = 0;
    std::int32_t count = 1;
    std::int32_t childFrames = 0;
    CParamWithRandRange startSize{1, 0}, endSize{1, 0};
    CParamWithRandRange startSizeX{1, 0}, endSizeX{1, 0};
    CParamWithRandRange startSizeY{1, 0}, endSizeY{1, 0};
    CParamWithRandRange offsetX, offsetY, offsetZ;
    DirectionType directionType = DirectionType::kRandom;
    math::Vector3 direction{0, 0, 0};
    float directionAngle = 0;
    AttitudeType attitudeType = AttitudeType::kCamera;
    std::string targetName;
    std::int32_t emitterLinkType = 0;
    CParamWithRandRange speed, acceleration, moveDistance;
    CParamWithRandRange moveCurve{1, 0};
    bool freeFall = false;
    float mass = 0;
    float airResistance = 0;
    CParamWithRandRange startRotationX, endRotationX;
    CParamWithRandRange startRotationY, endRotationY;
    CParamWithRandRange startRotationZ, endRotationZ;
    CParamWithRandRange fadeInFrames, fadeOutFrames;
    BlendType blendType = BlendType::kAdditive;
    std::vector<std::string> textures;
    float textureAnimFrames = 1;
    std::string polygon;
    std::vector<CEmitterPosKey> positionKeys;
    std::vector<CEmitterSizeKey> sizeKeys, sizeXKeys, sizeYKeys;
    std::vector<CEmitterRotateKey> rotationKeys;
    std::vector<CMulAlphaKey> alphaKeys;
    std::vector<CMulColorKey> mulColorKeys;
    std::vector<CAddColorKey> addColorKeys;
    bool softFogEdge = true;
    bool enabled = true;
    bool showPath = false;
    std::vector<std::int32_t> damage;
    FrameReference frameReference = FrameReference::kEffect;
    std::vector<std::int32_t> targetIndex;
    std::vector<float> revolutionAngleX, revolutionDistanceX;
    std::vector<float> revolutionAngleY, revolutionDistanceY;
    std::vector<float> revolutionAngleZ, revolutionDistanceZ;
};

// Track evaluation at a time in frames (compared with the keys' integer
// frames). Size: 1 without keys; rotations: the identity without keys.
float EvaluateSizeTrack(const std::vector<CEmitterSizeKey>& keys, float x);
math::Quaternion EvaluateRotationTrackLinear(const std::vector<CEmitterRotateKey>& keys, float x);
math::Quaternion EvaluateRotationTrackBezier(const std::vector<CEmitterRotateKey>& keys, float x);
// By move type: straight the linear rule, Bezier the curve, any other the identity.
math::Quaternion EvaluateRotationTrack(MoveType moveType, const std::vector<CEmitterRotateKey>& keys, float x);
// The Bernstein weight n! / (j! (n − j)!) × s^j × (1 − s)^(n − j).
float BernsteinWeight(int n, int j, float s);

// The conversions of a particle's values to integers, held to their ranges
// with NaN giving the low end: the texture shown at an age (the textures
// cycle every textureFrames from birth; -1 with no textures or 0 frames) and
// an alpha as a byte (× 255, truncated).
std::int32_t ParticleTextureIndex(float age, float textureFrames, int textureCount);
std::uint8_t ParticleAlphaByte(float alpha);

// A particle-effect definition as the scene objects and the resource manager
// use it: its emitters in file order, its loop frames and its sound.
class CParticleEffect : public CSharedRefCounted<IInterface> {
public:
    // Above this "個数" an object fails to load: every particle of an
    // emitter is made when the effect starts.
    static constexpr std::int32_t kMaxCount = 100000;

    CParticleEffect(const std::string& name, const std::string& fileName); // one reference
    ~CParticleEffect() override;
    CParticleEffect(const CParticleEffect&) = delete;
    CParticleEffect& operator=(const CParticleEffect&) = delete;

    void AddReference() { AddRef(); }
    void ReleaseReference() { Release(); }
    int GetReferenceCount() { return GetRefCount(); }

    // Clears, then reads the bytes as a ".3de" text (no terminating NUL
    // needed); true, with the load count raised, when the whole text was
    // read. Failures are reported; emitters read before a failure stay.
    bool Load(const void* bytes, int size);
    // Lets go of the sound held and the emitters, unsets both loop frames;
    // the name and the file name stay.
    void Clear();
    // Keeps a reference of the effect's sound (the one held before is
    // released) and its file name; a null buffer lets go of the sound.
    void SetSource(IMemory* sound, const std::string& soundName);
    // Writes the definition as ".3de" text to the effect's file, replacing
    // it whole; false, and the file untouched, when a value cannot be
    // written (a text holding a double quote, a float that is not finite)
    // or the write fails.
    static bool Save(const CParticleEffect& effect);
    // The text Save writes; false when a value cannot be written.
    static bool MakeText(const CParticleEffect& effect, std::string& text);

    const std::string& GetName() const { return name_; }
    const std::string& GetFileName() const { return fileName_; }
    int GetLoadCount() const { return loadCount_; }
    int GetLoopStartFrame() const { return loopStartFrame_; }
    int GetLoopEndFrame() const { return loopEndFrame_; }
    IMemory* GetSound() const { return sound_.Get(); }
    const std::string& GetSoundName() const { return soundPath_; }
    const std::vector<CEmitter>& GetEmitters() const { return emitters_; }
    // Null outside 0 to the number of emitters − 1.
    const CEmitter* GetEmitter(int index) const;
    CEmitter* GetEmitter(int index);
    // The first emitter of exactly that name, or -1.
    int FindEmitter(std::string_view name) const;

private:
    friend class CParticleEffectReader;

    std::string name_;
    std::string fileName_;
    int loadCount_ = 0;
    std::vector<CEmitter> emitters_;
    int loopStartFrame_ = -1;
    int loopEndFrame_ = -1;
    std::string soundPath_;
    RefPtr<IMemory> sound_;
};

// Over all emitters, the smallest first frame and the largest last frame;
// 0 and 0 without emitters.
void ComputeParticleBounds(const CParticleEffect& effect, int& first, int& last);

// The effect name\last.3de read through the manager, with the sound beside
// it (".wav") when there is one: one reference, the caller's, or null for a
// missing or bad definition or a sound that cannot be read.
CParticleEffect* ReadParticleEffect(CResourceManager& resources, const std::string& name);

} // namespace sealengine
