/*
 * Plays one particle effect inside a scene view. Initialize makes a particle for each copy of each
 * emitter and loads the sound, PrepareResources readies them for the device, and until that has
 * succeeded Build and Update return true without doing anything. Per frame, Update evaluates the
 * emitters' tracks once into values_, where a particle finds its entry by emitter index;
 * billboards gather in drawer_ and polygon particles in drawList_, and Draw sends both out by
 * pass. Build is the separate camera step, writing the record from the camera emitter that rules
 * at the frame. Sound and path lines come last in Update.
 */
#include "engine3d/render3d/particle_effect_view.h"

#include <algorithm>
#include <cmath>

#include "base/interfaces/effect_sound.h"
#include "base/math/m_rand.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/sound_manager.h"

// Sections:
//   [set-up]   initialisation, resources, clearing
//   [frame]    the emitters' values, the camera build and the update
//   [draw]     the draw step and the passes
//   [sound]    the effect's sound
//   [paths]    the path lines

namespace sealengine {

namespace {

using math::Vector3;

math::Color ToColor(float r, float g, float b, float a) { return {r, g, b, a}; }

// The order of the arguments sets the sign: x cross y gives z, y cross x gives -z.
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

// [set-up]

CParticleEffectView::CParticleEffectView(CSoundManager* sounds) : sounds_(sounds) {}

// Clear gives the sound's number back through sounds_, a plain pointer, so the sound manager has
// to outlive a view that has a sound.
CParticleEffectView::~CParticleEffectView() { Clear(); }

// The managers and the path switch survive. drawList_ is emptied together with objects_ because it
// holds bare pointers to polygon objects that the particles keep alive.
void CParticleEffectView::Clear()
{
    ReleaseSound();
    pathLines_.reset();
    name_.clear();
    loadCount_ = -1;
    objects_.clear();
    hasCamera_ = false;
    drawer_.List().clear();
    drawList_.clear();
    drawer_.ReleaseVertexBuffer();
    prepared_ = false;
}

// The name and load count are written last, so an attempt that fails halfway keeps the cleared
// values and is not taken for a view of this effect.
bool CParticleEffectView::Initialize(const CParticleEffect* effect, CSurfaceTextureManager* surfaces)
{
    Clear();
    drawer_.ReleaseVertexBuffer();
    if (!effect)
        return false;
    const std::vector<CEmitter>& emitters = effect->GetEmitters();
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        // Every emitter starts the same sequence: an effect plays the same
        // way every time, in every view.
        math::CMRand random;
        random.Seed(0);
        const int n = emitters[i].count;
        // The copies of one emitter share the generator, so what copy 3 draws depends on how many
        // words copies 0 to 2 have read. Another emitter has its own generator and is not
        // affected.
        for (int j = 0; j < n; ++j) {
            auto particle = std::make_unique<CParticleObjectView>();
            // Both managers must be set before Setup, which hands the textures to the billboard
            // and fetches the polygon model through the resources.
            particle->SetGameTextureManager(gameTextures_);
            particle->SetResourceManager(resources_);
            if (!particle->Setup(*effect, int(i), j, n, random, surfaces))
                return false;
            objects_.push_back(std::move(particle));
        }
    }
    // Remembered so that Build can skip the whole evaluation for an effect without a camera.
    hasCamera_ = std::any_of(objects_.begin(), objects_.end(),
                             [](const auto& particle) { return particle->GetEmitter().kind == EmitterKind::kCamera; });
    if (!SetupSound(*effect))
        return false;
    name_ = effect->GetName();
    loadCount_ = effect->GetLoadCount();
    return true;
}

// The name alone does not decide: the same name with another load count counts as a different
// source and makes the owner rebuild.
bool CParticleEffectView::MatchesSource(const std::string& name, std::int32_t loadCount) const
{
    return loadCount_ == loadCount && name_ == name;
}

bool CParticleEffectView::PrepareResources(IGraphEngine* engine)
{
    // Stops at the first failure with prepared_ untouched; another call starts again from the
    // first particle.
    for (const auto& particle : objects_)
        if (!particle->PrepareResources(engine))
            return false;
    prepared_ = true;
    return true;
}

// [frame]

void CParticleEffectView::EvaluateEmitters(const CParticleEffect& effect, float frame, const Vector3& camera)
{
    const std::vector<CEmitter>& emitters = effect.GetEmitters();
    // Sized by the effect's current definition, not by the one the particles were made from. This
    // is why the loops over the particles check their emitter index against it.
    values_.resize(emitters.size());
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        const CEmitter& e = emitters[i];
        EmitterFrameValues& v = values_[i];
        v.position = e.GetPosition(frame);
        v.size = EvaluateSizeTrack(e.sizeKeys, frame);
        v.sizeX = EvaluateSizeTrack(e.sizeXKeys, frame);
        v.sizeY = EvaluateSizeTrack(e.sizeYKeys, frame);
        v.rotation = EvaluateRotationTrackLinear(e.rotationKeys, frame);
        v.alpha = GetFrameMulAlphaAt(e.alphaKeys, frame).a;
        const CFrameMulColor mul = GetFrameMulColorAt(e.mulColorKeys, frame);
        v.multiply = ToColor(mul.r, mul.g, mul.b, mul.a);
        const CFrameAddColor add = GetFrameAddColorAt(e.addColorKeys, frame);
        v.add = ToColor(add.r, add.g, add.b, add.a);
        const float dx = v.position.x - camera.x, dy = v.position.y - camera.y, dz = v.position.z - camera.z;
        // The square of the distance, without the root: an offset of (3, 4, 0) gives 25. It is
        // measured from the emitter, so its copies share one value.
        v.cameraDistance = dx * dx + dy * dy + dz * dz;
    }
}

bool CParticleEffectView::Build(CInstance* object, ParticleCameraRecord& camera)
{
    if (!prepared_)
        return true;
    const CParticleEffect* effect = object ? object->GetParticleEffect() : nullptr;
    // Tested before hasCamera_, so a prepared view whose object has no effect fails even if it
    // holds no camera particle.
    if (!effect)
        return false;
    if (!hasCamera_)
        return true;
    const float frame = object->motionState.frame;
    // The camera point only feeds cameraDistance, which the camera step does not read; Update
    // evaluates the values again with the real camera.
    EvaluateEmitters(*effect, frame, {0, 0, 0});
    const math::Matrix4 world = object->GetWorldMatrix();
    for (const auto& particle : objects_) {
        // A particle of an emitter the current definition no longer has
        // (an edited file of the same name) is left out.
        const std::size_t i = std::size_t(particle->GetEmitterIndex());
        if (i >= values_.size())
            continue;
        if (!particle->UpdatePosition(object, frame, values_[i].position, values_[i].rotation, world))
            return false;
    }
    const CParticleObjectView* active = FindActiveCamera(frame);
    // Before the first camera emitter begins there is nothing to drive, and the record keeps what
    // the caller put in it.
    if (!active)
        return true;
    const std::size_t i = std::size_t(active->GetEmitterIndex());
    if (i >= values_.size())
        return true;
    // The cast only undoes the const of the lookup; the particle belongs to this view, which is
    // not const here.
    return const_cast<CParticleObjectView*>(active)->UpdateCamera(object, values_[i].position, values_[i].rotation,
                                                                  camera);
}

// A camera emitter rules from its first position key up to, but not including, its last; the first
// one in order whose span holds the frame wins at once. Between and after spans the camera that
// ended last holds on. With spans 0 to 30 and 40 to 60, frame 35 gives the first camera, frame 45
// the second and frame 80 still the second.
const CParticleObjectView* CParticleEffectView::FindActiveCamera(float frame) const
{
    const CParticleObjectView* best = nullptr;
    float bestFirst = 0, bestLast = 0;
    for (const auto& particle : objects_) {
        const CEmitter& e = particle->GetEmitter();
        if (e.kind != EmitterKind::kCamera)
            continue;
        // An emitter without position keys has the empty span 0 to 0, so from frame 0 on it can
        // only serve as an ended camera.
        const float first = e.positionKeys.empty() ? 0.0f : float(e.positionKeys.front().frame);
        const float last = e.positionKeys.empty() ? 0.0f : float(e.positionKeys.back().frame);
        if (frame < first)
            continue;
        if (frame < last)
            return particle.get();
        // Among ended cameras the later end wins, then the later start; on a full tie the earlier
        // particle stays.
        if (!best || last > bestLast || (last == bestLast && first > bestFirst)) {
            best = particle.get();
            bestFirst = first;
            bestLast = last;
        }
    }
    return best;
}

bool CParticleEffectView::Update(CInstance* object, std::int32_t mode, float frame, const Vector3& cameraPosition,
                                 const Vector3& up, const Vector3& right, const math::Matrix4& view,
                                 const math::Matrix4& projection, std::int32_t elapsed, IGraphEngine* engine)
{
    if (!prepared_)
        return true;
    // Emptied before the effect is looked up, so an object that has lost its effect does not leave
    // the last frame's entries in the lists.
    drawer_.List().clear();
    drawList_.clear();
    const CParticleEffect* effect = object ? object->GetParticleEffect() : nullptr;
    if (!effect)
        return false;
    EvaluateEmitters(*effect, frame, cameraPosition);
    const std::vector<CEmitter>& emitters = effect->GetEmitters();
    const math::Matrix4 world = object->GetWorldMatrix();
    // Both loops leave out particles of emitters the current definition no
    // longer has (an edited file of the same name keeps the view).
    for (const auto& particle : objects_) {
        const std::size_t i = std::size_t(particle->GetEmitterIndex());
        if (i >= values_.size())
            continue;
        if (!particle->UpdatePosition(object, frame, values_[i].position, values_[i].rotation, world))
            return false;
    }
    // Up cross right, in this order: up (0, 1, 0) and right (1, 0, 0) give (0, 0, -1).
    Vector3 normal = Cross(up, right);
    math::NormalizeVector3(normal);

    ParticleFrame f;
    f.object = object;
    f.frame = frame;
    f.cameraPosition = cameraPosition;
    f.up = up;
    f.right = right;
    f.normal = normal;
    f.view = view;
    f.projection = projection;
    // The turn alone is for directions, which must not pick up the object's position; points go
    // through the world matrix.
    f.turn = object->GetRotationMatrix();
    f.world = world;
    f.elapsed = elapsed;
    f.drawer = &drawer_;
    f.drawList = &drawList_;
    for (const auto& particle : objects_) {
        const std::size_t i = std::size_t(particle->GetEmitterIndex());
        if (i >= emitters.size())
            continue;
        // Needs the position set by the loop above. The two switches come from the current
        // definition instead of the particle's own copy, so changing them takes effect without a
        // new view.
        if (!particle->Update(emitters[i].enabled, emitters[i].softFogEdge, values_[i], f))
            return false;
    }
    if (!drawer_.List().empty())
        drawer_.Sort();
    if (!drawer_.PrepareVertexBuffer(engine) || !drawer_.FillVertexBuffer())
        return false;
    // Largest depth first: depths 5, 2 and 9 are drawn as 9, 5, 2. Particles of equal depth may
    // come in either order, as std::sort is not stable.
    if (!drawList_.empty())
        std::sort(drawList_.begin(), drawList_.end(),
                  [](CDrawInstance* a, CDrawInstance* b) { return a->GetDepth() > b->GetDepth(); });
    // Reached only when the particles of this frame were built, so a failed frame does not start
    // the sound.
    SyncSound(mode, frame);
    return UpdatePathLines(object, engine, frame);
}

// [draw]

void CParticleEffectView::Draw()
{
    // Walks the particles and not drawList_, so inactive ones are prepared too. A polygon particle
    // without a model has no polygon object and is passed over.
    for (const auto& particle : objects_)
        if (particle->GetEmitter().kind == EmitterKind::kPolygonObject && particle->GetPolyObject())
            particle->GetPolyObject()->SetMeshDrawParams(true);
}

bool CParticleEffectView::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    if (pass == kPassDepthOnly)
        return true;
    // The billboards belong to the transparent pass alone and go before the polygon particles,
    // while those and the path lines are offered every pass but the depth-only one.
    if (pass == kPassTransparent && !drawer_.Draw(renderer, engine))
        return false;
    for (CDrawInstance* drawable : drawList_)
        if (!drawable->Draw(pass, renderer, engine))
            return false;
    if (pathLines_ && !pathLines_->Draw(pass, renderer, engine))
        return false;
    return true;
}

// [sound]

bool CParticleEffectView::SetupSound(const CParticleEffect& effect)
{
    ReleaseSound();
    IMemory* sound = effect.GetSound();
    if (!sound)
        return true;
    // An effect with a sound cannot be set up without a manager, and Initialize fails with it; an
    // effect without a sound has already succeeded above.
    if (!sounds_)
        return false;
    // The number stays the view's, even when the load fails, until released.
    soundNumber_ = sounds_->NewHandle();
    IEffectSoundChannels* channels = sounds_->GetChannels();
    // A negative size is raised to 0 first, since converted directly to std::size_t it would turn
    // into a huge length.
    if (!channels ||
        !channels->LoadFromMemory(soundNumber_, sound->GetData(), std::size_t(std::max(sound->GetSize(), 0))))
        return false;
    soundName_ = effect.GetSoundName();
    return true;
}

// sounds_ needs no test inside, because a number other than -1 can only have come from it. The
// channel is deleted before its number is given back, so the number cannot be handed out again
// while the channel still uses it. A second call finds -1 and does nothing more.
void CParticleEffectView::ReleaseSound()
{
    if (soundNumber_ != -1) {
        if (IEffectSoundChannels* channels = sounds_->GetChannels())
            channels->DeleteChannel(soundNumber_);
        sounds_->FreeHandle(soundNumber_);
        soundNumber_ = -1;
    }
    soundName_.clear();
}

void CParticleEffectView::SyncSound(std::int32_t mode, float frame)
{
    if (soundNumber_ == -1 || mode == 0 || !sounds_)
        return;
    IEffectSoundChannels* channels = sounds_->GetChannels();
    // A sound that is already playing is left to run; its position is not corrected to the frame.
    if (channels && channels->IsPlaying(soundNumber_))
        return;
    const std::int64_t length = channels ? channels->GetLength(soundNumber_) : 0;
    // Frames at 30 a second, in milliseconds; a frame that is not a number
    // has no time to play at, and one past int holds at its ends.
    const float ms = frame * 1000.0f * 0.033333335f;
    if (std::isnan(ms))
        return;
    // As a float the upper bound is 2147483648, so a value that reaches the conversion fits the
    // integer; converting one outside its range would be undefined. Frame 90 comes to about 3000
    // ms.
    const std::int32_t t = ms >= 2147483647.0f ? INT32_MAX : ms <= -2147483648.0f ? INT32_MIN : std::int32_t(ms);
    // The last 20 ms are not worth a start: with a length of 5000, time 4979 may still play and
    // 4980 may not.
    if (t >= length - 20)
        return;
    if (!sounds_->NeedsSync(t, std::int32_t(length), soundName_))
        return;
    if (channels) {
        channels->Seek(soundNumber_, t);
        channels->Play(soundNumber_);
    }
    if (sounds_->GetTimer())
        sounds_->MarkStarted(soundName_, t);
}

// [paths]

bool CParticleEffectView::ShowsPath(const CEmitter& emitter) const { return showPaths_ || emitter.showPath; }

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kCyan = 0xFF00CCCCu, kYellow = 0xFFFFFF00u;

// The 12 edges of a box of half-sizes (x, y, z) turned by the matrix and
// moved to the point.
void AddBox(std::vector<CLine>& lines, const math::Matrix4& turn, const Vector3& at, float hx, float hy, float hz,
            std::uint32_t colour)
{
    // The bits of the index choose the signs: 1 for x, 2 for y, 4 for z. Corner 5 is (+hx, -hy,
    // +hz) before the turn.
    Vector3 corner[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = math::TransformCoord(turn, {i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz});
        corner[i] = {at.x + c.x, at.y + c.y, at.z + c.z};
    }
    // An edge joins two corners that differ in one bit. Starting only from the corner where the
    // bit is clear gives each edge once, 8 * 3 / 2 = 12.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) {
                const Vector3& a = corner[i];
                const Vector3& b = corner[i | bit];
                lines.emplace_back(CPoint(a.x, a.y, a.z, colour), CPoint(b.x, b.y, b.z, colour));
            }
}

// The rotation track decides unless the emitter aims at another one; then axes built towards that
// emitter replace it. If the target is not found, the track's rotation stays.
math::Quaternion MarkerRotation(const CParticleEffect& effect, const CEmitter& emitter, float frame)
{
    math::Quaternion q = EvaluateRotationTrack(emitter.moveType, emitter.rotationKeys, frame);
    if (emitter.attitudeType == AttitudeType::kTarget) {
        if (const CEmitter* target = effect.GetEmitter(effect.FindEmitter(emitter.targetName))) {
            const CEmitterPos from = emitter.GetPosition(frame), to = target->GetPosition(frame);
            Vector3 z{to.x - from.x, to.y - from.y, to.z - from.z};
            math::NormalizeVector3(z);
            // With the target straight along +z this gives x = (1, 0, 0) and y = (0, 1, 0), so no
            // turn at all. y is not normalised, being the product of two perpendicular unit
            // vectors.
            Vector3 x = Cross({0, 1, 0}, z);
            math::NormalizeVector3(x);
            const Vector3 y = Cross(z, x);
            q = math::QuaternionFromMatrix({{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1}});
        }
    }
    // Negating the vector part of a unit quaternion reverses its turn.
    if (emitter.kind == EmitterKind::kCamera)
        q = {-q.x, -q.y, -q.z, q.w};
    return q;
}

void AddMarker(std::vector<CLine>& lines, const math::Quaternion& rotation, const Vector3& at, bool camera,
               std::uint32_t colour)
{
    math::Matrix4 turn;
    math::QuaternionToMatrix4(turn, rotation);
    AddBox(lines, turn, at, 0.05f, 0.05f, 0.05f, colour);
    // The second box is longer along z only, which makes the direction of a camera visible.
    if (camera)
        AddBox(lines, turn, at, 0.05f, 0.05f, 0.075f, colour);
}

} // namespace

void CParticleEffectView::AddEmitterPathLines(const CParticleEffect& effect, const CEmitter& emitter, float frame,
                                              std::vector<CLine>& lines) const
{
    const std::vector<CEmitterPosKey>& keys = emitter.positionKeys;
    const bool camera = emitter.kind == EmitterKind::kCamera;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CEmitterPos& p = keys[i].value;
        std::uint32_t colour = kWhite;
        // The flag goes before the Bezier marking: with seven unflagged Bezier keys, 0, 3 and 6
        // are cyan and the others white.
        if (keys[i].flag)
            colour = kRed;
        else if (emitter.moveType == MoveType::kBezier && i % 3 == 0)
            colour = kCyan;
        AddMarker(lines, MarkerRotation(effect, emitter, float(keys[i].frame)), {p.x, p.y, p.z}, camera, colour);
        if (i > 0) {
            const CEmitterPos& q = keys[i - 1].value;
            // Joins neighbouring keys by straight lines, whatever curve the emitter follows
            // between them.
            lines.emplace_back(CPoint(q.x, q.y, q.z, kWhite), CPoint(p.x, p.y, p.z, kWhite));
        }
    }
    // The yellow marker shows the emitter at the current frame, both ends included: with keys from
    // 10 to 40 it is there at 40 and gone at 41.
    if (keys.size() >= 2 && frame >= float(keys.front().frame) && frame <= float(keys.back().frame)) {
        const CEmitterPos p = emitter.GetPosition(frame);
        AddMarker(lines, MarkerRotation(effect, emitter, frame), {p.x, p.y, p.z}, camera, kYellow);
    }
}

bool CParticleEffectView::UpdatePathLines(CInstance* object, IGraphEngine* engine, float frame)
{
    const CParticleEffect* effect = object ? object->GetParticleEffect() : nullptr;
    if (!effect) {
        pathLines_.reset();
        return true;
    }
    lines_.clear();
    bool shown = false;
    for (const CEmitter& emitter : effect->GetEmitters())
        if (ShowsPath(emitter)) {
            shown = true;
            AddEmitterPathLines(*effect, emitter, frame, lines_);
        }
    // Billboard outlines are added only when at least one path is shown. The emitter's switch is
    // read from the current definition, the kind from the particle's own copy.
    for (std::size_t i = 0; shown && i < objects_.size(); ++i) {
        const CParticleObjectView& particle = *objects_[i];
        // Left out like in the update: an edited definition may have fewer emitters.
        const CEmitter* emitter = effect->GetEmitter(particle.GetEmitterIndex());
        if (!emitter)
            continue;
        if (particle.IsActive() && particle.GetEmitter().kind == EmitterKind::kBillboard && ShowsPath(*emitter) &&
            particle.GetBillboard().GetTextureIndex() >= 0)
            particle.GetBillboard().AddOutlineLines(lines_);
    }
    // Dropping the line view leaves the draw step nothing to draw; an unchanged one would go on
    // showing the old lines.
    if (lines_.empty()) {
        pathLines_.reset();
        return true;
    }
    if (!pathLines_)
        pathLines_ = std::make_unique<CLineListView>();
    return pathLines_->UpdateVertexBuffer(engine, lines_, math::Color{1, 1, 1, 1}, true, true);
}

} // namespace sealengine
