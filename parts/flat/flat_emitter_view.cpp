// CFlatEmitterView, the particles of one emitter layer: each birth frame's
// particles drawn once from a generator seeded by that frame and kept, and
// every frame placing the live ones from what they keep and their age.
//
// Sections, each opened by its marker line "// [name]":
//   [helpers]         numbers, vectors, a picture's alpha, the distance flown
//   [cone test]       the quick test of directions and the words drawn ahead for it
//   [view]            data, clearing, the pool's sprites, hit tests, texture reloads
//   [spawns and keys] births per spawn frame, the particle's picture, the kept keys
//   [update]          one frame: births made or dropped, the live particles drawn
//   [birth]           one birth frame's particles drawn from its generator
//   [draw]            one birth's particles placed on the pool's sprites
#include "parts/flat/flat_emitter_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/interfaces/surface.h"
#include "base/math/vector_math.h"
#include "base/math/m_rand.h"
#include "parts/flat/bezier_table.h"
#include "parts/flat/flat.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/flat/flat_sprite_view.h"
#include "render/sprites/sprite.h"
#include "parts/sprites/geometry.h"

namespace partsengine {

// [helpers] Numbers, vectors, a picture's alpha, the distance flown.
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDegree = 0.0055555557f; // 1 / 180
constexpr float kGravity = 9.80665f;
// Parents walked up from an emitter at most; the chain ends at the stage long before.
constexpr int kMaxChain = 1024;

// Truncation of a computed value: NaN reads 0, values past int's range stop at its ends.
int TruncInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

float Lerp(float a, float b, float t) { return (b - a) * t + a; }

math::Vector3 Normalized(math::Vector3 v)
{
    math::NormalizeVector3(v);
    return v;
}

math::Vector3 Scaled(const math::Vector3& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

RefPtr<CFlatKeyDataGraphic> NewKey() { return RefPtr<CFlatKeyDataGraphic>::Adopt(new CFlatKeyDataGraphic); }

// The alpha of a picture's pixel: its alpha plane, else the fourth byte of 32-bit pixels; others are opaque.
int AlphaAt(ISurface& s, int x, int y)
{
    if (const unsigned char* a = s.GetAlphaAddress(x, y))
        return *a;
    if (s.GetBitsPerPixel() == 32)
        if (const unsigned char* p = s.GetPixelAddress(x, y))
            return p[3];
    return 255;
}

// The distance flown after tau frames (the speed, acceleration and easing
// curve scaled by the particle's speed factor), metres.
float TravelDistance(const CFlatEmitterData& e, float speedFactor, float tau, float frameTime)
{
    float time = frameTime * tau;
    const float sp = e.speed * speedFactor, acc = e.acceleration * speedFactor;
    const float ce = e.curveDistance * speedFactor, pw = e.curveExponent * speedFactor;
    const float x = tau * e.lifeFramesReciprocal;
    if (acc < 0 && time > -(sp / acc))
        time = -(sp / acc);
    const float dist = acc * time * time * 0.5f + sp * time;
    if (ce == 0)
        return dist;
    if (pw > 1)
        return std::pow(x, pw) * ce + dist;
    if (pw < -1)
        return (1 - std::pow(1 - x, -pw)) * ce + dist;
    return ce * x + dist;
}

float ToFloat(std::uint32_t word) { return float(math::CMRand::ToDouble(word)); }

// [cone test] The quick test of directions and the words drawn ahead for it.
// Marks each of `run` tries (six centred words each) that may lie within
// the cone of cosine `sure` about `axis`; the others surely do not. Within
// 1e-5 of the exact vector's direction (each word within 128 of its float, a
// difference within 512 of a length over 1e8) and without divisions or
// branches, so that the tries go through in vectors; a vector too short to
// tell its direction is marked for the exact test.
void MaybeInCone(const float* __restrict f, int run, const math::Vector3& axis, float sure,
                 unsigned char* __restrict maybe)
{
    // 1e-3 of the unit vector's length squared, in words squared.
    constexpr float kShort = 1e-3f * 4294967296.0f * 4294967296.0f;
    const float dx = axis.x, dy = axis.y, dz = axis.z, sure2 = sure * sure;
    for (int i = 0; i < run; ++i) {
        const float* g = f + 6 * i;
        const float ax = g[0] - g[1], ay = g[2] - g[3], az = g[4] - g[5];
        const float length2 = ax * ax + ay * ay + az * az;
        const float along = dx * ax + dy * ay + dz * az;
        maybe[i] = !((length2 > kShort) & ((along <= 0) | (along * along < sure2 * length2)));
    }
}

// The words of one birth frame's generator, drawn ahead in blocks and taken
// in the same order, so that a run of tries can be looked at in place. Each
// word is kept also as a float less 2^31 for the quick test of directions.
class CWordsAhead {
public:
    static constexpr int kSize = 1536;
    explicit CWordsAhead(math::CMRand& rng) : rng_(rng) {}

    std::uint32_t Next()
    {
        if (pos_ == end_)
            Refill(1);
        return words_[pos_++];
    }
    // At least n (at most kSize) words from the next one on, in a row.
    const std::uint32_t* Ahead(int n)
    {
        if (end_ - pos_ < n)
            Refill(n);
        return words_ + pos_;
    }
    const float* CentredAhead() const { return centred_ + pos_; }
    void Skip(int n) { pos_ += n; }

private:
    // Draws a block of words at least, so that few are drawn past a birth's last.
    void Refill(int n)
    {
        constexpr int kBlock = 384;
        const int kept = end_ - pos_;
        const int end = std::min(kSize, kept + std::max(n - kept, kBlock));
        std::copy(words_ + pos_, words_ + end_, words_);
        std::copy(centred_ + pos_, centred_ + end_, centred_);
        rng_.NextUInts(words_ + kept, end - kept);
        for (int i = kept; i < end; ++i)
            centred_[i] = float(std::int32_t(words_[i] ^ 0x80000000u));
        pos_ = 0;
        end_ = end;
    }

    math::CMRand& rng_;
    int pos_ = 0, end_ = 0;
    std::uint32_t words_[kSize];
    float centred_[kSize];
};

} // namespace

// [view] Data, clearing, the pool's sprites, hit tests, texture reloads.
int CFlatEmitterView::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

CFlatEmitterView::CFlatEmitterView(const CFlatViewContext& context) : context_(context) {}

CFlatEmitterView::~CFlatEmitterView() { Clear(); }

void CFlatEmitterView::SetData(CFlatData* data, CFlatEmitterData* emitter)
{
    if (!data || !emitter)
        return;
    Clear();
    data->AddRef();
    data_.Reset(data);
    emitter->AddRef();
    emitter_.Reset(emitter);
}

void CFlatEmitterView::Clear()
{
    lastFrame_ = -1;
    pool_.clear();
    poolSprites_.clear();
    history_.clear();
    ForgetBirths();
    emitter_.Reset();
    data_.Reset();
}

void CFlatEmitterView::ForgetBirths()
{
    births_.clear();
    birthLayer_ = nullptr;
    madeFrom_ = 0;
    madeTo_ = -1;
}

void CFlatEmitterView::Hide(std::size_t from)
{
    for (std::size_t i = from; i < pool_.size(); ++i)
        if (chipmunk::CSprite* s = poolSprites_[i])
            s->show = 0;
        else
            pool_[i]->HideAll();
}

void CFlatEmitterView::FindPoolSprites()
{
    poolSprites_.resize(pool_.size());
    for (std::size_t i = 0; i < pool_.size(); ++i)
        poolSprites_[i] = pool_[i]->GetSingleSprite();
}

void CFlatEmitterView::AssignZ(int& z)
{
    for (std::size_t i = 0; i < pool_.size(); ++i)
        if (chipmunk::CSprite* s = poolSprites_[i])
            s->z = z;
        else
            pool_[i]->SetZ(z);
    ++z;
}

void CFlatEmitterView::CollectSpriteNumbers(std::vector<int>& out) const
{
    for (std::size_t i = 0; i < pool_.size(); ++i)
        if (const chipmunk::CSprite* s = poolSprites_[i])
            out.push_back(s->GetNumber());
        else
            pool_[i]->CollectSpriteNumbers(out);
}

bool CFlatEmitterView::Hit(int x, int y, bool alphaTest) const
{
    for (const auto& v : pool_) {
        CLLSprite* p = v->SelectPicture(v->GetLastFrame());
        if (p && p->GetSprite() && p->HitTest(x, y, alphaTest))
            return true;
    }
    return false;
}

bool CFlatEmitterView::HasSprites() const
{
    return std::any_of(pool_.begin(), pool_.end(), [](const auto& v) { return v->GetPictureCount() > 0; });
}

void CFlatEmitterView::ReloadTexture(const std::string& name)
{
    for (const auto& v : pool_)
        v->ReloadTexture(name);
    FindPoolSprites();
    // A replaced target picture changes where particles fly, and the draws after it.
    ForgetBirths();
}

void CFlatEmitterView::ForgetEngineSprites()
{
    for (const auto& v : pool_)
        v->ForgetEngineSprites();
    FindPoolSprites();
}

// [spawns and keys] Births per spawn frame, the particle's picture, the kept keys.
int CFlatEmitterView::SpawnCount(std::int64_t index, std::int64_t frames, int total)
{
    // No particles asked for: none on any frame.
    if (total < 1 || frames < 1 || index < 0 || index >= frames)
        return 0;
    if (frames == 1)
        return total;
    if (frames == total)
        return 1;
    if (frames > total) {
        if (index == 0)
            return 1;
        const float s = float(total - 1) / float(frames - 1);
        return TruncInt(float(index) * s) - TruncInt(float(index - 1) * s);
    }
    const float s = float(total) / float(frames);
    return TruncInt(float(index + 1) * s) - TruncInt(float(index) * s);
}

ISurface* CFlatEmitterView::SurfaceOf(const std::string& name) const
{
    ISurface* proxy = context_.proxies ? context_.proxies->GetTextureProxySurface(name) : nullptr;
    return proxy ? proxy : data_->GetTexture(name);
}

CFlatEmitterView::Picture CFlatEmitterView::ParticlePicture() const
{
    Picture p;
    const CFlatEmitterData& e = *emitter_.Get();
    if (const CFlatStopMotionData* series = data_->GetStopMotion(e.pictureName)) {
        p.loopMode = series->loopMode;
        p.name = series->firstPictureName;
        p.framesPerPicture = series->framesPerPicture;
    } else {
        p.name = e.pictureName;
    }
    // A picture found nowhere has the size 0 x 0, so its origin is (0, 0).
    int w = 0, h = 0;
    if (ISurface* proxy = context_.proxies ? context_.proxies->GetTextureProxySurface(e.pictureName) : nullptr) {
        w = proxy->GetWidth();
        h = proxy->GetHeight();
    } else {
        data_->GetTextureSize(e.pictureName, w, h);
    }
    if (e.pictureOrigin >= 1 && e.pictureOrigin <= 9) {
        const int column = (e.pictureOrigin - 1) % 3, row = (e.pictureOrigin - 1) / 3;
        p.originX = float(column == 0 ? 0 : column == 1 ? w / 2 : w);
        p.originY = float(row == 0 ? 0 : row == 1 ? h / 2 : h);
    }
    return p;
}

bool CFlatEmitterView::RecordKeys()
{
    const CFlatEmitterData& e = *emitter_.Get();
    if (e.keyFollowMode == 1)
        history_.clear();
    else if (!history_.empty() && std::int64_t(history_.size()) >= e.lifeFrames)
        history_.pop_front();
    std::vector<CFlatKeyDataGraphic*>& keys = chainKeys_;
    keys.clear();
    IFlatGraphicLayer* layer = followed_;
    for (int depth = 0; layer && depth < kMaxChain; ++depth, layer = layer->GetParent()) {
        CFlatKeyDataGraphic* key = layer->GetKey(layer->GetCurrentFrame());
        if (!key)
            return false;
        keys.push_back(key);
    }
    Chain chain;
    if (e.keyFollowMode == 1 || e.keyFollowMode == 2) {
        for (CFlatKeyDataGraphic* k : keys) {
            k->AddRef();
            chain.push_back(RefPtr<CFlatKeyDataGraphic>::Adopt(k));
        }
        history_.push_back(std::move(chain));
        return true;
    }
    for (const CFlatKeyDataGraphic* k : keys) {
        RefPtr<CFlatKeyDataGraphic> n = NewKey();
        if (e.inheritPosition != 0) {
            n->posX = k->posX;
            n->posY = k->posY;
        }
        if (e.inheritScale != 0) {
            n->scaleX = k->scaleX;
            n->scaleY = k->scaleY;
        }
        if (e.inheritRotation != 0) {
            n->rotX = k->rotX;
            n->rotY = k->rotY;
            n->rotZ = k->rotZ;
        }
        n->flipH = e.inheritFlipX != 0 && k->flipH;
        n->flipV = e.inheritFlipY != 0 && k->flipV;
        for (int c = 0; c < 3; ++c) {
            n->addColor[c] = e.inheritAddColor != 0 ? k->addColor[c] : 0;
            n->mulColor[c] = e.inheritMulColor != 0 ? k->mulColor[c] : 255;
        }
        n->blend = e.inheritBlend != 0 ? k->blend : 0;
        n->textureOption = k->textureOption;
        n->alpha = e.inheritAlpha != 0 ? k->alpha : 255;
        chain.push_back(std::move(n));
    }
    // Properties inherited as 1 follow the emitter: older chains take the new values.
    for (Chain& old : history_) {
        for (std::size_t i = 0; i < old.size() && i < chain.size(); ++i) {
            CFlatKeyDataGraphic& o = *old[i].Get();
            const CFlatKeyDataGraphic& n = *chain[i].Get();
            if (e.inheritPosition == 1) {
                o.posX = n.posX;
                o.posY = n.posY;
            }
            if (e.inheritScale == 1) {
                o.scaleX = n.scaleX;
                o.scaleY = n.scaleY;
            }
            if (e.inheritRotation == 1) {
                o.rotX = n.rotX;
                o.rotY = n.rotY;
                o.rotZ = n.rotZ;
            }
            if (e.inheritFlipX == 1)
                o.flipH = n.flipH;
            if (e.inheritFlipY == 1)
                o.flipV = n.flipV;
            for (int c = 0; c < 3; ++c) {
                if (e.inheritAddColor == 1)
                    o.addColor[c] = n.addColor[c];
                if (e.inheritMulColor == 1)
                    o.mulColor[c] = n.mulColor[c];
            }
            if (e.inheritBlend == 1)
                o.blend = n.blend;
            if (e.inheritAlpha == 1)
                o.alpha = n.alpha;
            o.pivotX = o.pivotY = 0;
            o.srcX = o.srcY = o.srcWidth = o.srcHeight = 0;
            o.originMode = 1;
        }
    }
    history_.push_back(std::move(chain));
    return true;
}

// [update] One frame.
struct CFlatEmitterView::FrameSettings {
    std::int64_t frame;
    IFlatGraphicLayer* layer;
    const CFlatKeyDataGraphic* current;
    Picture picture;
    bool shown;
    int alphaClipper;
    // Every particle of the frame has the same pivot.
    float pivotPlane[2] = {0, 0};
};

void CFlatEmitterView::Update(int a, IFlatGraphicLayer* layer, bool shown, int alphaClipper, bool hasMatrix)
{
    if (!emitter_ || !data_ || !layer)
        return;
    if (!shown) {
        Hide();
        return;
    }
    if (a < layer->GetStartFrame())
        return;
    followed_ = layer;
    if (a == lastFrame_)
        return;
    lastFrame_ = a;
    // The projection may have changed since the last frame.
    quad_ = {};
    if (!RecordKeys() || !hasMatrix)
        return;
    const CFlatEmitterData& e = *emitter_.Get();
    const std::int64_t life = e.lifeFrames;
    const std::int64_t s0 = layer->GetStartFrame();
    const std::int64_t f = layer->GetFrameCount();
    const std::int64_t spawnFrames = std::max<std::int64_t>(f + 1 - life, 0);
    if (spawnFrames == 0)
        return;
    const std::int64_t lastSpawn = s0 + f - life;
    FrameSettings frame{a, layer, layer->GetKey(a), ParticlePicture(), shown, alphaClipper};
    if (context_.projection) {
        const math::Matrix4 pivot =
            MakeProjectedSpriteMatrix(context_.projection, -float(TruncInt(frame.picture.originX)),
                                      -float(TruncInt(frame.picture.originY)), 1, 1, 0, 0, 0);
        frame.pivotPlane[0] = pivot(3, 0);
        frame.pivotPlane[1] = pivot(3, 1);
    }
    const std::int64_t firstBirth = std::max<std::int64_t>(s0, std::int64_t(a) - life + 1);
    const std::int64_t lastBirth = std::min<std::int64_t>(a, lastSpawn);

    // Births that died are dropped; going back before the kept ones starts anew.
    if (layer != birthLayer_ || firstBirth < madeFrom_ || firstBirth > madeTo_ + 1) {
        ForgetBirths();
        birthLayer_ = layer;
        madeTo_ = firstBirth - 1;
    }
    madeFrom_ = firstBirth;
    while (!births_.empty() && births_.front().frame < firstBirth)
        births_.pop_front();
    while (!births_.empty() && births_.back().frame > lastBirth)
        births_.pop_back();
    madeTo_ = std::min(madeTo_, lastBirth);

    // Every pool view drawn sets its sprites' show; the others are hidden after.
    std::size_t poolIndex = 0;
    for (Birth& b : births_) {
        if (poolIndex >= std::size_t(kMaxParticles))
            break;
        DrawBirth(b, frame, poolIndex);
    }
    // New births are made only as far as particles are drawn.
    while (madeTo_ < lastBirth && poolIndex < std::size_t(kMaxParticles)) {
        ++madeTo_;
        if (Birth* b = MakeBirth(madeTo_, *layer, spawnFrames))
            DrawBirth(*b, frame, poolIndex);
    }
    Hide(poolIndex);
}

// [birth] One birth frame's particles drawn from its generator.
CFlatEmitterView::Birth* CFlatEmitterView::MakeBirth(std::int64_t birthFrame, IFlatGraphicLayer& layer,
                                                     std::int64_t spawnFrames)
{
    const CFlatEmitterData& e = *emitter_.Get();
    const int birth = int(birthFrame);
    const CFlatKeyDataGraphic* key = layer.GetKey(birth);
    if (!key)
        return nullptr;
    const float S = data_->pixelsPerMetre;
    const std::int64_t s0 = layer.GetStartFrame();

    math::Vector3 emitDir{0, 0, 0};
    if (const CFlatKeyDataGraphic* prev = birth > INT_MIN ? layer.GetKey(birth - 1) : nullptr)
        emitDir = {key->posX - prev->posX, key->posY - prev->posY, 0};
    else if (const CFlatKeyDataGraphic* next = birth < INT_MAX ? layer.GetKey(birth + 1) : nullptr)
        emitDir = {next->posX - key->posX, next->posY - key->posY, 0};
    emitDir = Normalized(emitDir);

    const int n = SpawnCount(birth - s0, spawnFrames, e.particleCount);
    if (n <= 0)
        return nullptr;

    math::CMRand rng;
    rng.Seed(std::int32_t(std::uint32_t(e.randomSeed) * std::uint32_t(birth - s0 + 1)));
    CWordsAhead words(rng);
    auto u = [&] { return ToFloat(words.Next()); };

    Birth made{birthFrame, key->posX, key->posY, {}};
    // A frame never draws more of one birth than the pool holds.
    made.particles.resize(std::size_t(std::min(n, kMaxParticles)));
    for (Particle& p : made.particles) {
        // Scale.
        float d[6];
        const float scaleRandom[6] = {e.scaleStartRandom, e.scaleEndRandom,    e.scaleXStartRandom,
                                      e.scaleXEndRandom,  e.scaleYStartRandom, e.scaleYEndRandom};
        for (int i = 0; i < 6; ++i)
            d[i] = scaleRandom[i] * (u() - 0.5f);
        if (e.scaleSameRandom)
            d[1] = d[0], d[3] = d[2], d[5] = d[4];
        p.scaleFrom[0] = e.scaleStart + d[0];
        p.scaleTo[0] = e.scaleEnd + d[1];
        p.scaleFrom[1] = e.scaleXStart + d[2];
        p.scaleTo[1] = e.scaleXEnd + d[3];
        p.scaleFrom[2] = e.scaleYStart + d[4];
        p.scaleTo[2] = e.scaleYEnd + d[5];

        // Birth offset, metres.
        math::Vector3 b{0, 0, 0};
        if (e.emitShape == 3) {
            const float bx = e.shapeSizeA * (u() - 0.5f);
            const float by = e.shapeSizeB * (u() - 0.5f);
            b = {bx, by, 0};
        } else if (e.emitShape == 1 || e.emitShape == 2) {
            math::Vector3 v{u() - 0.5f, u() - 0.5f, 0};
            if (e.emitShape == 1)
                v.z = u() - 0.5f;
            v = Normalized(v);
            const float r = e.shapeSizeB + u() * (e.shapeSizeA - e.shapeSizeB);
            b = Scaled(v, r);
        } else {
            u();
        }
        p.birth = b;

        // Rotation, degrees.
        const float rotRandom[6] = {e.rotationXStartRandom, e.rotationXEndRandom,   e.rotationYStartRandom,
                                    e.rotationYEndRandom,   e.rotationZStartRandom, e.rotationZEndRandom};
        for (int i = 0; i < 6; ++i)
            d[i] = rotRandom[i] * (u() - 0.5f);
        if (e.rotationSameRandom)
            d[1] = d[0], d[3] = d[2], d[5] = d[4];
        p.rotationFrom[0] = e.rotationXStart + d[0];
        p.rotationTo[0] = e.rotationXEnd + d[1];
        p.rotationFrom[1] = e.rotationYStart + d[2];
        p.rotationTo[1] = e.rotationYEnd + d[3];
        p.rotationFrom[2] = e.rotationZStart + d[4];
        p.rotationTo[2] = e.rotationZEnd + d[5];

        // Direction.
        math::Vector3 dir{0, 0, 0};
        switch (e.directionMode) {
        case 0: {
            const float x = u() - 0.5f, y = u() - 0.5f, z = u() - 0.5f;
            dir = {x, y, z};
            break;
        }
        case 1: dir = {e.directionX, e.directionY, e.directionZ}; break;
        case 2: dir = emitDir; break;
        case 3: dir = {-emitDir.x, -emitDir.y, -emitDir.z}; break;
        case 4: {
            const math::Vector3 axis{e.directionX, e.directionY, e.directionZ};
            const math::Vector3 w{axis.y * (axis.z + 10) - axis.z * (axis.y + 10),
                                  axis.z * (axis.x + 10) - axis.x * (axis.z + 10),
                                  axis.x * (axis.y + 10) - axis.y * (axis.x + 10)};
            const float angle = float(words.Next() % 360) * kPi * kDegree;
            math::Quaternion q{};
            math::QuaternionFromAxisAngle(q, axis, angle);
            math::Matrix4 m{};
            math::QuaternionToMatrix4(m, q);
            dir = math::TransformCoord(m, w);
            break;
        }
        case 5: dir = b; break;
        default: break;
        }
        if (e.directionMode != 0 && e.directionMode != 5) {
            // Rejection: the random vectors are not spread evenly over the
            // sphere, so no direct draw gives the same directions, and every
            // later draw depends on how many this one took.
            dir = Normalized(dir);
            const float half = e.spreadAngle * u() * kPi * kDegree * 0.5f;
            if (half > 0) {
                const float c = std::cos(half);
                // Below it a vector is surely outside the cone: the exact
                // test below differs from the quick one by rounding alone.
                const float sure = c - 1e-4f;
                // A run of tries is looked at in place; the words of the tries
                // looked at are then taken, up to the one that hit.
                constexpr int kRun = 32;
                const math::Vector3 axis = dir;
                bool hit = false;
                for (int tries = 0; tries < 1000 && !hit;) {
                    const int run = std::min(kRun, 1000 - tries);
                    const std::uint32_t* w = words.Ahead(6 * run);
                    // Eight flags a word: the tries marked are found a word at a time.
                    unsigned char maybe[kRun + 8] = {};
                    if (sure > 0)
                        MaybeInCone(words.CentredAhead(), run, axis, sure, maybe);
                    else
                        std::fill_n(maybe, run, 1);
                    int i = 0;
                    for (; i < run; ++i) {
                        if (!maybe[i]) {
                            std::uint64_t eight;
                            std::memcpy(&eight, maybe + i, sizeof eight);
                            if (eight == 0) {
                                i += 7;
                                continue;
                            }
                            i += (std::endian::native == std::endian::little ? std::countr_zero(eight)
                                                                             : std::countl_zero(eight)) /
                                8;
                            if (i >= run)
                                break;
                        }
                        const std::uint32_t* v = w + 6 * i;
                        const float q1 = ToFloat(v[0]), q2 = ToFloat(v[1]);
                        const float q3 = ToFloat(v[2]), q4 = ToFloat(v[3]);
                        const float q5 = ToFloat(v[4]), q6 = ToFloat(v[5]);
                        const math::Vector3 q = Normalized({q1 - q2, q3 - q4, q5 - q6});
                        if (axis.x * q.x + axis.y * q.y + axis.z * q.z >= c) {
                            dir = q;
                            hit = true;
                            ++i;
                            break;
                        }
                    }
                    // A word of flags past the last try looked at ends the run.
                    i = std::min(i, run);
                    words.Skip(6 * i);
                    tries += i;
                }
            }
        }
        dir = Normalized(dir);
        p.direction = dir;
        p.turns = e.alignToDirection && (dir.x != 0 || dir.y != 0 || dir.z != 0);
        p.turn = p.turns ? std::atan2(dir.y, dir.x) * 180.0f * 0.31830987f + 90.0f : 0.0f;

        p.speedFactor = 1 - (e.speedRandomPercent * (u() - 0.5f)) * 0.01f;

        p.flight = p.target = {0, 0, 0};
        if (e.pathMode != 0) {
            p.flight = Scaled(dir, TravelDistance(e, p.speedFactor, float(e.lifeFrames), data_->frameTime));
            math::Vector3 g{e.targetX, e.targetY, e.targetZ};
            if (e.pathMode == 2)
                if (ISurface* target = SurfaceOf(e.targetPictureName)) {
                    const int w = target->GetWidth(), ht = target->GetHeight();
                    for (int tries = 0; w > 0 && ht > 0 && tries < 100; ++tries) {
                        // A draw of exactly 1 reads the last column or row.
                        const int px = std::min(TruncInt(u() * float(w)), w - 1);
                        const int py = std::min(TruncInt(u() * float(ht)), ht - 1);
                        if (AlphaAt(*target, px, py) != 0) {
                            g.x += float(px) * (1 / S);
                            g.y += float(py) * (1 / S);
                            break;
                        }
                    }
                }
            p.target = g;
        }
    }
    births_.push_back(std::move(made));
    return &births_.back();
}

// [draw] One birth's particles placed on the pool's sprites.
void CFlatEmitterView::DrawBirth(Birth& birth, const FrameSettings& frame, std::size_t& poolIndex)
{
    const CFlatEmitterData& e = *emitter_.Get();
    const float S = data_->pixelsPerMetre;
    const float Tf = data_->frameTime;
    const int age = int(frame.frame - birth.frame);

    int fade = 255;
    if (age < e.fadeInFrames)
        fade = TruncInt(float(age) * 255.0f * e.fadeInFramesReciprocal);
    else if (std::int64_t(age) > std::int64_t(e.lifeFrames) - e.fadeOutFrames)
        fade = TruncInt(float(std::int64_t(e.lifeFrames) - age) * 255.0f * e.fadeOutFramesReciprocal);

    float gy = 0;
    if (e.gravityOn) {
        const float t = Tf * float(age);
        if (e.mass == 0 || e.airResistance == 0)
            gy = t * t * kGravity * 0.5f;
        else
            gy = (t - (1 - std::exp(-e.massReciprocal * e.airResistance * t)) * (e.airResistanceReciprocal * e.mass)) *
                (e.mass * kGravity * e.airResistanceReciprocal);
    }

    if (!particleKey_)
        particleKey_ = NewKey();
    CFlatKeyDataGraphic& particle = *particleKey_.Get();
    CFlatKeyDataGraphicMatrix base(context_.projection);
    {
        particle.posX = 0;
        particle.posY = gy * S;
        particle.scaleX = particle.scaleY = 1;
        particle.rotX = particle.rotY = particle.rotZ = 0;
        particle.pivotX = particle.pivotY = 0;
        particle.blend = 0;
        particle.alpha = 255;
        base.ComposeQuick(particle, &chainTurn_);
    }
    const std::int64_t h = std::int64_t(history_.size());
    const std::int64_t j = std::max<std::int64_t>(h - 1 - age, 0);
    if (j < h)
        for (auto it = history_[std::size_t(j)].rbegin(); it != history_[std::size_t(j)].rend(); ++it)
            base.ComposeQuick(*it->Get(), &chainTurn_);

    math::Vector3 k{0, 0, 0};
    if (e.inheritPosition == 1 && frame.current)
        k = {frame.current->posX, frame.current->posY, 0};
    else if (e.inheritPosition == 2)
        k = {birth.keyX, birth.keyY, 0};

    // Colours, alpha, blend and pivot are the same for every particle of a birth.
    particle.pivotX = TruncInt(frame.picture.originX);
    particle.pivotY = TruncInt(frame.picture.originY);
    particle.blend = e.blendMode;
    particle.alpha = fade;
    CFlatKeyDataGraphicMatrix shared = base;
    shared.ComposeAttributes(particle);

    // The attributes stay those of `shared` while the matrix alone is composed.
    CFlatKeyDataGraphicMatrix m = shared;
    bool full = false;
    const float t = float(age) * e.lifeFramesReciprocal;
    const float lifeRecip = e.lifeFramesReciprocal;
    // What the particles' sprites show besides their corners: the same for all of a birth.
    CFlatSpriteView::SingleLook look;
    constexpr std::size_t kAhead = 4;
    for (Particle& p : birth.particles) {
        if (poolIndex >= std::size_t(kMaxParticles))
            return;
        const float s = Lerp(p.scaleFrom[0], p.scaleTo[0], t);
        const float scaleX = Lerp(p.scaleFrom[1], p.scaleTo[1], t) * s;
        const float scaleY = Lerp(p.scaleFrom[2], p.scaleTo[2], t) * s;
        const float rx = Lerp(p.rotationFrom[0], p.rotationTo[0], t);
        const float ry = Lerp(p.rotationFrom[1], p.rotationTo[1], t);
        float rz = Lerp(p.rotationFrom[2], p.rotationTo[2], t);
        if (p.turns)
            rz += p.turn;

        // Offset from the birth point, metres.
        math::Vector3 offset{0, 0, 0};
        if (e.pathMode == 0) {
            offset = Scaled(p.direction, TravelDistance(e, p.speedFactor, float(age), Tf));
        } else {
            const float acc = e.acceleration * p.speedFactor;
            const float T = float(e.lifeFrames) * Tf, tt = float(age) * Tf;
            float q = float(age) * lifeRecip;
            if (acc > 0)
                q = (tt * tt * acc * 0.5f) / (T * T * acc * 0.5f);
            else if (acc < 0)
                q = 1 - ((T - tt) * (T - tt) * acc * 0.5f) / (T * T * acc * 0.5f);
            const math::Vector3 bs = Scaled(p.birth, S), vs = Scaled(p.flight, S);
            const math::Vector3& g = p.target;
            const CBezierPoint p0{k.x + bs.x, k.y + bs.y, k.z + bs.z};
            const CBezierPoint p1{p0.x + vs.x, p0.y + vs.y, p0.z + vs.z};
            CBezierPoint p2{g.x, g.y, g.z};
            if (e.inheritPosition == 1)
                p2 = {g.x + k.x, g.y + k.y, g.z + k.z};
            const int index = std::clamp(TruncInt(q * 1024.0f), 0, 1025);
            // The curve moves only with the current key (position inherited as 1).
            if (!p.walk.Follows(p0, p1, p2))
                p.walk.Reset(p0, p1, p2);
            const CBezierPoint r = p.walk.Sample(index);
            offset = Scaled({r.x - bs.x - k.x, r.y - bs.y - k.y, r.z - bs.z - k.z}, 1 / S);
        }

        particle.posX = (p.birth.x + offset.x) * S;
        particle.posY = (p.birth.y + offset.y) * S;
        particle.scaleX = scaleX;
        particle.scaleY = scaleY;
        particle.rotX = rx;
        particle.rotY = ry;
        particle.rotZ = rz;
        particle.pivotX = TruncInt(frame.picture.originX);
        particle.pivotY = TruncInt(frame.picture.originY);
        particle.blend = e.blendMode;
        particle.alpha = fade;

        if (poolIndex >= pool_.size()) {
            auto view = RefPtr<CFlatSpriteView>::Adopt(new CFlatSpriteView(
                context_.sprites, context_.factory, context_.graph, context_.projection, context_.proxies));
            view->SetUp(frame.picture.loopMode, data_.Get(), frame.picture.name, frame.picture.framesPerPicture);
            poolSprites_.push_back(view->GetSingleSprite());
            pool_.push_back(std::move(view));
        }
        if (m.CanComposeFlat(particle)) {
            m.ComposeFlatMatrix(particle, frame.pivotPlane, base.matrix, &turn_);
        } else {
            m = base;
            m.Compose(particle);
            full = true;
        }
        chipmunk::CSprite* sprite = poolSprites_[poolIndex];
        // The sprites drawn next are fetched while this one is placed.
        if (poolIndex + kAhead < poolSprites_.size())
            if (const chipmunk::CSprite* next = poolSprites_[poolIndex + kAhead])
                for (std::size_t line = 0; line < sizeof(chipmunk::CSprite); line += 64)
                    __builtin_prefetch(reinterpret_cast<const char*>(next) + line, 1);
        if (sprite && context_.projection) {
            if (look.width < 0)
                look.Prepare(sprite->GetWidth(), sprite->GetHeight(), frame.shown, frame.alphaClipper, m);
            CFlatSpriteView::DrawSingle(*sprite, *context_.projection, look, m, quad_);
        } else
            pool_[poolIndex]->SetFrame(age, frame.shown, frame.alphaClipper, m, &quad_);
        if (full) {
            m = shared;
            full = false;
        }
        ++poolIndex;
    }
}

} // namespace partsengine
