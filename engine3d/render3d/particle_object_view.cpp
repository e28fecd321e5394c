/*
 * Computes one particle of an effect. Setup copies the emitter and draws the random start values
 * once, in a fixed order; from then on position, size, rotation and alpha follow from the frame,
 * those values and the emitter's tracks, with nothing carried over from the frame before. In a
 * frame UpdatePosition has to run before Update, which reads position_ and passes the result to
 * the billboard drawer or, through PlacePolygon, to the draw list. Camera particles draw nothing;
 * UpdateCamera writes their view into the camera record.
 */
#include "engine3d/render3d/particle_object_view.h"

#include <algorithm>
#include <cmath>

#include "base/common/path.h"
#include "base/math/m_rand.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/instance_kind_view.h"
#include "engine3d/render3d/mesh.h"
#include "engine3d/render3d/particle_effect_view.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/scene/instance.h"

// Sections:
//   [draws]     the generator's uniform numbers and random geometry
//   [set-up]    set-up, start values, the polygon model, resources
//   [frame]     time, motion, position, the frame's update and placement
//   [camera]    camera particles

namespace sealengine {

namespace {

using math::Vector3;

Vector3 Add(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Scale(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector3 Normalised(Vector3 v)
{
    math::NormalizeVector3(v);
    return v;
}
bool IsZero(const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The second factor is 1/180, so 90 degrees gives about 1.5708.
float Radians(float degrees) { return degrees * 3.1415927f * 0.0055555557f; }

float Lerp(float start, float end, float t) { return start + (end - start) * t; }

math::Matrix4 Multiply(const math::Matrix4& a, const math::Matrix4& b)
{
    math::Matrix4 out;
    math::MultiplyMatrix(b, a, out); // a then b
    return out;
}

math::Matrix4 Rows(const Vector3& x, const Vector3& y, const Vector3& z)
{
    return {{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1}};
}

// For a pure rotation the transposed matrix is also the inverse, which is what UpdateCamera uses
// it for.
math::Matrix4 Transposed(const math::Matrix4& m)
{
    math::Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out(r, c) = m(c, r);
    return out;
}

Vector3 Turned(const math::Quaternion& q, const Vector3& v)
{
    math::Matrix4 m;
    math::QuaternionToMatrix4(m, q);
    return math::TransformCoord(m, v);
}

// [draws] Every draw reads one word; u lies in [0, 1).
double Uniform(math::CMRand& random) { return random.NextUnit(); }

float Draw(const CParamWithRandRange& p, math::CMRand& random) { return p.GetRandomValue(random); }

// Takes three words, in the order x, y, z. The point is taken from a cube before it is normalised,
// so directions towards the cube's corners come up more often than those along the axes.
Vector3 RandomUnitVector(math::CMRand& random)
{
    const float a = float(Uniform(random) - 0.5);
    const float b = float(Uniform(random) - 0.5);
    const float c = float(Uniform(random) - 0.5);
    return Normalised({a, b, c});
}

Vector3 RandomPointInSphere(float radius, math::CMRand& random)
{
    for (int i = 0; i < 100; ++i) {
        const float a = float(2 * Uniform(random) - 1);
        const float b = float(2 * Uniform(random) - 1);
        const float c = float(2 * Uniform(random) - 1);
        if (a * a + b * b + c * c <= 1)
            return {radius * a, radius * b, radius * c};
    }
    return {radius, 0, 0};
}

// The same method in the plane y = 0, with two words per attempt.
Vector3 RandomPointInDisc(float radius, math::CMRand& random)
{
    for (int i = 0; i < 100; ++i) {
        const float a = float(2 * Uniform(random) - 1);
        const float b = float(2 * Uniform(random) - 1);
        if (a * a + b * b <= 1)
            return {radius * a, 0, radius * b};
    }
    return {radius, 0, 0};
}

Vector3 RandomDirectionInCone(float degrees, const Vector3& axis, math::CMRand& random)
{
    // Written this way round so that an angle that is not a number also returns the axis. No word
    // is read in this case, so changing the angle from 0 also changes the values drawn afterwards.
    if (!(degrees > 0))
        return axis;
    // Compares cosines instead of angles, which needs a unit axis: 60 degrees accepts a dot
    // product of 0.5 or more. A narrow cone may use up the 100 tries and end on the axis itself.
    const float limit = std::cos(Radians(degrees));
    for (int i = 0; i < 100; ++i) {
        const Vector3 v = RandomUnitVector(random);
        if (Dot(v, axis) >= limit)
            return v;
    }
    return axis;
}

Vector3 RandomPerpendicularDirection(const Vector3& axis, math::CMRand& random)
{
    // A cross product with the axis is perpendicular to it, whatever the random vector is.
    return Normalised(Cross(axis, RandomUnitVector(random)));
}

} // namespace

// [set-up]

CParticleObjectView::CParticleObjectView() = default;

CParticleObjectView::~CParticleObjectView() { Clear(); }

// emitter_ and start_ are not reset here; Setup overwrites them.
void CParticleObjectView::Clear()
{
    billboard_.ReleaseTextures();
    billboard_.ReleaseTextureRecords();
    polyObject_.Reset();
    polyData_.Reset();
    active_ = false;
    emitterIndex_ = 0;
    targetEmitter_ = -1;
}

bool CParticleObjectView::Setup(const CParticleEffect& effect, int emitter, int copy, int copies, math::CMRand& random,
                                CSurfaceTextureManager* surfaces)
{
    Clear();
    const CEmitter* source = effect.GetEmitter(emitter);
    if (!source)
        return false;
    emitterIndex_ = emitter;
    // A copy, so later edits of the definition do not reach this particle; the values that follow
    // the current definition are passed in per frame.
    emitter_ = *source;
    // Runs for cameras as well, before the kind is looked at, because the next copies read on from
    // where this one leaves the generator.
    InitParticle(copy, copies, random);
    // The name is resolved to an index once; the frame code then looks the target up by that
    // index.
    if (emitter_.attitudeType == AttitudeType::kTarget)
        targetEmitter_ = effect.FindEmitter(emitter_.targetName);
    // Switched on the plain number so that a kind outside the enumeration ends in the default case
    // and fails the set-up.
    switch (int(emitter_.kind)) {
    case int(EmitterKind::kBillboard):
        billboard_.SetGameTextureManager(gameTextures_);
        return billboard_.Setup(emitter, effect);
    case int(EmitterKind::kPolygonObject): return LoadPolygon(effect, surfaces);
    case int(EmitterKind::kCamera):
    case int(EmitterKind::kCameraShake): return true;
    default: return false;
    }
}

void CParticleObjectView::InitParticle(int copy, int copies, math::CMRand& random)
{
    // Spreads the births evenly over the span of the position keys, both ends included: five
    // copies over keys 0 to 40 are born at 0, 10, 20, 30 and 40. A single copy is born at the
    // first key, which also avoids dividing by zero.
    const float t = copies > 1 ? float(copy) / float(copies - 1) : 0.0f;
    const float first = emitter_.positionKeys.empty() ? 0.0f : float(emitter_.positionKeys.front().frame);
    const float last = emitter_.positionKeys.empty() ? 0.0f : float(emitter_.positionKeys.back().frame);
    start_.birth = first + (last - first) * t;
    start_.death = start_.birth + float(emitter_.childFrames);
    const CEmitterPos p = emitter_.GetPosition(start_.birth);

    // The order of the draws from here to the end is part of the result: moving, adding or leaving
    // out one changes the values after it, in this particle and in the emitter's later copies.
    start_.startSize = Draw(emitter_.startSize, random);
    start_.endSize = Draw(emitter_.endSize, random);
    start_.startSizeX = Draw(emitter_.startSizeX, random);
    start_.endSizeX = Draw(emitter_.endSizeX, random);
    start_.startSizeY = Draw(emitter_.startSizeY, random);
    start_.endSizeY = Draw(emitter_.endSizeY, random);
    start_.offsetX = Draw(emitter_.offsetX, random);
    start_.offsetY = Draw(emitter_.offsetY, random);
    start_.offsetZ = Draw(emitter_.offsetZ, random);

    const float angle = Radians(p.w2);
    // Places the point at distance p.w1 around the y axis by p.w2 degrees: 2 and 90 give about (0,
    // 0, -2).
    Vector3 o{p.w1 * std::cos(angle), 0, -p.w1 * std::sin(angle)};
    if (emitter_.spawnPositionType == SpawnPositionType::kSphere)
        o = Add(o, RandomPointInSphere(emitter_.spawnDistance, random));
    else if (emitter_.spawnPositionType == SpawnPositionType::kHorizontalPlane)
        o = Add(o, RandomPointInDisc(emitter_.spawnDistance, random));
    // Kept apart from the spawn point because UpdatePosition, depending on the link type, adds it
    // to the emitter's present position or turns it.
    start_.birthOffset = o;
    start_.spawn = Add({p.x, p.y, p.z}, o);
    start_.emitterDirection = emitter_.GetMoveDirection(start_.birth);

    const float a = emitter_.directionAngle;
    const Vector3 d = Normalised(emitter_.direction);
    // Chosen once, from the emitter's state at birth. The cases read different numbers of words,
    // kEmitterAxes and kSpawn none, so the direction type also affects the values drawn below.
    switch (emitter_.directionType) {
    case DirectionType::kGiven: start_.direction = RandomDirectionInCone(a, d, random); break;
    case DirectionType::kEmitter: start_.direction = RandomDirectionInCone(a, start_.emitterDirection, random); break;
    case DirectionType::kEmitterOpposite:
        start_.direction = RandomDirectionInCone(a, Scale(start_.emitterDirection, -1), random);
        break;
    case DirectionType::kEmitterAxes:
        start_.direction = Turned(EvaluateRotationTrack(emitter_.moveType, emitter_.rotationKeys, start_.birth), d);
        break;
    case DirectionType::kPlane: start_.direction = RandomPerpendicularDirection(d, random); break;
    case DirectionType::kSpawn: start_.direction = Normalised(o); break;
    default: start_.direction = RandomUnitVector(random); break;
    }

    start_.speed = Draw(emitter_.speed, random);
    start_.acceleration = Draw(emitter_.acceleration, random);
    start_.moveDistance = Draw(emitter_.moveDistance, random);
    start_.moveCurve = Draw(emitter_.moveCurve, random);
    start_.startRotationX = Draw(emitter_.startRotationX, random);
    start_.endRotationX = Draw(emitter_.endRotationX, random);
    start_.startRotationY = Draw(emitter_.startRotationY, random);
    start_.endRotationY = Draw(emitter_.endRotationY, random);
    start_.startRotationZ = Draw(emitter_.startRotationZ, random);
    start_.endRotationZ = Draw(emitter_.endRotationZ, random);
    // A negative length becomes 0, which GetFadeAlpha takes as no fade.
    start_.fadeIn = std::max(Draw(emitter_.fadeInFrames, random), 0.0f);
    start_.fadeOut = std::max(Draw(emitter_.fadeOutFrames, random), 0.0f);
}

bool CParticleObjectView::LoadPolygon(const CParticleEffect& effect, CSurfaceTextureManager* surfaces)
{
    polyObject_.Reset();
    polyData_.Reset();
    if (!effect.GetEmitter(emitterIndex_))
        return false;
    if (emitter_.polygon.empty())
        return true; // a polygon particle without a model draws nothing
    if (!resources_)
        return false;
    // The model lies under the effect's name as a folder: effect "fire" and model "spark" give
    // "fire\spark".
    const std::string name = common::AddBackslashIfMissing(effect.GetName()) + emitter_.polygon;
    polyData_ = FetchPolyData(*resources_, name);
    if (!polyData_)
        return false;
    // Held in a local until Create has succeeded, so a failure leaves polyObject_ empty.
    auto made = RefPtr<CPolyObject>::Adopt(new CPolyObject);
    made->resourceManager = resources_;
    if (!made->Create(polyData_.Get(), false, surfaces))
        return false;
    polyObject_ = std::move(made);
    return true;
}

bool CParticleObjectView::PrepareResources(IGraphEngine* engine)
{
    switch (int(emitter_.kind)) {
    case int(EmitterKind::kBillboard): return billboard_.PrepareTextures(engine);
    // A polygon particle without a model counts as prepared.
    case int(EmitterKind::kPolygonObject): return !polyObject_ || polyObject_->CreateDeviceObjects(engine);
    default: return true;
    }
}

// [frame]

float CParticleObjectView::TimeAt(CInstance* object, float frame) const
{
    // The particle normally runs on the effect's frame. With a target as reference it takes the
    // frame of the linked object instead, but only while its own object's mode is not 0.
    if (emitter_.frameReference != FrameReference::kTarget || !object || object->motionState.mode == 0)
        return frame;
    const int link = emitter_.targetIndex.empty() ? 0 : emitter_.targetIndex.front();
    const CInstance* target = object->GetLinkedInstance(link);
    // Without a linked object, or while that one is blending, the time stands at 0.
    if (!target || target->blendOn)
        return 0;
    return target->motionState.frame;
}

// With 40 frames of life, age 10 gives 0.25. The clamp matters because UpdatePosition also asks
// for particles not yet born or already dead. A lifetime of 0 stays at ratio 0, hence at the start
// values, and is never divided by.
float CParticleObjectView::LifeRatio(float age) const
{
    if (emitter_.childFrames < 1)
        return 0;
    return std::clamp(age / float(emitter_.childFrames), 0.0f, 1.0f);
}

Vector3 CParticleObjectView::GetMotionOffset(float x, float life) const
{
    const float s = (x - start_.birth) * 30 * 0.001f;
    const float v = start_.speed, a = start_.acceleration;
    // A slowing particle stops where its speed reaches zero instead of flying back: speed 6 and
    // acceleration -2 hold from s = 3 on, at a distance of 18 - 9 = 9.
    const float sm = a < 0 ? std::min(s, -v / a) : s;
    float h = v * sm + a * sm * sm * 0.5f;
    if (start_.moveDistance != 0) {
        // The extra distance is spread over the life by the curve. At half the life a curve of 2
        // has covered 0.25 of it, a slow start; -2 has covered 0.75, a fast start; from -1 to 1 it
        // is linear.
        const float k = start_.moveCurve;
        if (k > 1)
            h += start_.moveDistance * std::pow(life, k);
        else if (k < -1)
            h += start_.moveDistance * (1 - std::pow(1 - life, -k));
        else
            h += start_.moveDistance * life;
    }
    Vector3 m = Scale(start_.direction, h);
    // Uses s and not the capped sm, so the fall goes on after the particle has stopped along its
    // direction.
    if (emitter_.freeFall) {
        const float mass = emitter_.mass, c = emitter_.airResistance;
        // With air resistance the fall speed levels off at mass * 9.80665 / c. Without it, or
        // without mass, the formula would divide by zero, and the plain fall applies: s = 2 drops
        // 19.6133.
        if (mass != 0 && c != 0)
            m.y -= (s - (1 - std::exp(-(c / mass) * s)) * (mass / c)) * (mass * 9.80665f / c);
        else
            m.y -= s * s * 9.80665f * 0.5f;
    }
    return m;
}

float CParticleObjectView::GetFadeAlpha(float age) const
{
    const float life = float(emitter_.childFrames);
    float alpha = 1;
    // The fade-in goes first where the two overlap. With a life of 40, a fade-in of 10 and a
    // fade-out of 20, age 5 and age 30 both give 0.5.
    if (start_.fadeIn != 0 && age < start_.fadeIn)
        alpha = age / start_.fadeIn;
    else if (start_.fadeOut != 0 && age >= life - start_.fadeOut)
        alpha = (life - age) / start_.fadeOut;
    return std::clamp(alpha, 0.0f, 1.0f);
}

bool CParticleObjectView::UpdatePosition(CInstance* object, float frame, const CEmitterPos& q,
                                         const math::Quaternion& r, const math::Matrix4& world)
{
    const float x = TimeAt(object, frame);
    const Vector3 m = GetMotionOffset(x, LifeRatio(x - start_.birth));
    const Vector3 at{q.x, q.y, q.z};
    Vector3 point;
    // The type says what the particle keeps following: 0 nothing, 1 the emitter's position, 2 its
    // rotation, 3 both. Take an emitter born at the origin and now at (5, 0, 0), an offset of (1,
    // 0, 0), no motion and a rotation taking x to z: the points are (1, 0, 0), (6, 0, 0), (0, 0,
    // 1) and (5, 0, 1).
    switch (emitter_.emitterLinkType) {
    case 0: point = Add(start_.spawn, m); break;
    case 1: point = Add(Add(at, start_.birthOffset), m); break;
    case 2: point = Add(Sub(start_.spawn, start_.birthOffset), Turned(r, Add(start_.birthOffset, m))); break;
    case 3: point = Add(at, Turned(r, Add(start_.birthOffset, m))); break;
    default: return false;
    }
    // Up to here the point is in the effect's own space; position_ holds it in the scene's.
    position_ = math::TransformCoord(world, point);
    return true;
}

bool CParticleObjectView::Update(bool enabled, bool softFogEdge, const EmitterFrameValues& values,
                                 const ParticleFrame& frame)
{
    CInstance* object = frame.object;
    const float x = TimeAt(object, frame.frame);
    const float age = x - start_.birth;
    // The birth frame counts, the death frame does not: born at 10 with 20 frames, the particle
    // lives at 29 and is gone at 30. A lifetime of 0 has no end, and is also alive before the
    // birth frame.
    const bool alive =
        int(emitter_.kind) <= 3 && (emitter_.childFrames == 0 || (start_.birth <= x && x < start_.death));
    active_ = alive && enabled;
    // An inactive particle is a success that adds nothing to the drawer or the draw list.
    if (!active_)
        return true;
    const float life = LifeRatio(age);

    const math::Matrix4& turn = frame.turn;
    const Vector3 d = math::TransformCoord(turn, start_.direction);
    const Vector3& n = frame.normal;
    Vector3 right = frame.right, up = frame.up, target = frame.cameraPosition;
    bool useAxes = true;
    switch (emitter_.attitudeType) {
    case AttitudeType::kNone: useAxes = false; break;
    case AttitudeType::kCamera: break;
    case AttitudeType::kMoveDirection:
        // Without a direction there is nothing to align to, and the camera's axes stay; the cases
        // below test the same way.
        if (!IsZero(d)) {
            // Turns the particle within the view plane: a normal of (0, 0, -1) and a direction of
            // (0, 1, 0) give right (1, 0, 0) and up (0, 1, 0).
            right = Normalised(Cross(n, d));
            up = Normalised(Cross(right, n));
        }
        break;
    case AttitudeType::kMoveAndFlight:
        if (!IsZero(d)) {
            right = Normalised(Cross(Normalised(emitter_.direction), d));
            // Up is the flight direction itself and not its part in the view plane, so the
            // particle need not face the camera.
            up = d;
        }
        break;
    case AttitudeType::kTarget: {
        const CParticleEffect* effect = object ? object->GetParticleEffect() : nullptr;
        if (!effect)
            return false;
        right = {1, 0, 0};
        up = {0, 1, 0};
        // When there is no such emitter, the target remains the camera's position. Otherwise it is
        // the emitter's place at this particle's time x.
        if (const CEmitter* aim = effect->GetEmitter(targetEmitter_)) {
            const CEmitterPos p = aim->GetPosition(x);
            target = {p.x, p.y, p.z};
        }
        break;
    }
    case AttitudeType::kFlightAndEmitterMove:
        if (!IsZero(d)) {
            right = Normalised(Cross(start_.emitterDirection, d));
            up = d;
        }
        break;
    default: return false;
    }

    const float rx = Lerp(start_.startRotationX, start_.endRotationX, life);
    const float ry = Lerp(start_.startRotationY, start_.endRotationY, life);
    const float rz = Lerp(start_.startRotationZ, start_.endRotationZ, life);
    const float scaleX = object ? object->scale.x : 1.0f;
    // The particle's own drawn size times the emitter's track: from 1 to 3 at half its life is 2,
    // and a track value of 2 makes it 4 for an object of scale 1.
    const float size = Lerp(start_.startSize, start_.endSize, life) * values.size * scaleX;
    const float sizeX = Lerp(start_.startSizeX, start_.endSizeX, life) * values.sizeX;
    const float sizeY = Lerp(start_.startSizeY, start_.endSizeY, life) * values.sizeY;
    const float alpha = GetFadeAlpha(age) * values.alpha;

    switch (int(emitter_.kind)) {
    case int(EmitterKind::kBillboard): {
        if (!frame.drawer)
            return false;
        BillboardFrame quad;
        quad.age = age;
        quad.position = position_;
        quad.rotation = turn;
        quad.useAxes = useAxes;
        quad.up = up;
        quad.right = right;
        quad.normal = n;
        quad.halfWidth = sizeX * size;
        quad.halfHeight = sizeY * size;
        quad.offsetX = start_.offsetX;
        quad.offsetY = start_.offsetY;
        quad.rotationX = rx, quad.rotationY = ry, quad.rotationZ = rz;
        quad.multiply = values.multiply;
        quad.add = values.add;
        quad.alpha = alpha;
        quad.softFogEdge = softFogEdge;
        quad.cameraDistance = values.cameraDistance;
        billboard_.Update(quad, *frame.drawer);
        return true;
    }
    case int(EmitterKind::kPolygonObject):
        return PlacePolygon(frame, turn, up, right, target, rx, ry, rz, sizeX, sizeY, size, alpha, values);
    // Cameras and camera shakes have nothing to draw.
    default: return true;
    }
}

bool CParticleObjectView::PlacePolygon(const ParticleFrame& frame, const math::Matrix4& objectTurn, const Vector3& up,
                                       const Vector3& right, const Vector3& target, float rx, float ry, float rz,
                                       float sizeX, float sizeY, float size, float alpha,
                                       const EmitterFrameValues& values)
{
    CPolyObject* poly = polyObject_.Get();
    if (!poly)
        return true;
    CInstance* object = frame.object;
    poly->position[0] = position_.x, poly->position[1] = position_.y, poly->position[2] = position_.z;
    // Only this attitude uses the three angles, followed by the object's own turn; the others take
    // their whole rotation from the axes.
    if (emitter_.attitudeType == AttitudeType::kNone) {
        poly->rotation = Multiply(CEmitterRotate(rx, ry, rz).ToMatrix(), objectTurn);
    } else if (emitter_.attitudeType == AttitudeType::kFlightAndEmitterMove) {
        // The flight direction becomes the model's y axis and right its z axis, with x completing
        // the three.
        poly->rotation = Rows(Normalised(Cross(up, right)), up, right);
    } else {
        // The object's z axis points from the target point to the particle.
        const Vector3 z = Normalised(Sub(position_, target));
        // x and y are both rebuilt around z, so the axes are perpendicular even when the given up
        // vector is not perpendicular to z.
        const Vector3 x = Normalised(Cross(up, z));
        poly->rotation = Rows(x, Cross(z, x), z);
    }
    const math::Vector3 scale = object ? object->scale : math::Vector3{1, 1, 1};
    poly->scale[0] = scale.x * sizeX * size;
    poly->scale[1] = scale.y * sizeY * size;
    poly->scale[2] = scale.z * size;
    // Multiply colours combine by product and add colours by sum, so a missing object is replaced
    // by the neutral 1 and 0.
    const CInstance::Color mul = object ? object->mulColor : CInstance::Color{1, 1, 1, 1};
    const CInstance::Color add = object ? object->addColor : CInstance::Color{0, 0, 0, 0};
    poly->multiplyColour[0] = mul.r * values.multiply.r, poly->multiplyColour[1] = mul.g * values.multiply.g;
    poly->multiplyColour[2] = mul.b * values.multiply.b, poly->multiplyColour[3] = mul.a * values.multiply.a;
    poly->addColour[0] = add.r + values.add.r, poly->addColour[1] = add.g + values.add.g;
    poly->addColour[2] = add.b + values.add.b, poly->addColour[3] = add.a + values.add.a;
    poly->alphaValue = alpha;
    for (CMesh* mesh : poly->meshes.meshes)
        mesh->alphaValue = alpha;
    if (object) {
        // As the plain polygon objects take them.
        poly->shadow = object->drawFlags[0];
        poly->shadowCasting = object->drawFlags[1];
        poly->edge = CInstanceKindView::EdgeFlag(*object);
    }
    // The polygon object joins the draw list only after its transform has been updated. The list
    // takes a bare pointer; polyObject_ keeps the object alive.
    if (!poly->UpdateTransform(frame.view, float(frame.elapsed)))
        return false;
    if (frame.drawList)
        frame.drawList->push_back(poly);
    return true;
}

// [camera] The emitter's position and turn carried into the scene by the
// object's scale, turn and position. The record holds the turn from the
// scene into the camera, as the scene camera's own record does.

bool CParticleObjectView::UpdateCamera(CInstance* object, const CEmitterPos& q, const math::Quaternion& r,
                                       ParticleCameraRecord& camera)
{
    if (emitter_.kind != EmitterKind::kCamera)
        return true;
    const float x = TimeAt(object, object ? object->motionState.frame : 0.0f);
    math::Matrix4 turn = Rows({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), inverse = turn;
    Vector3 at{0, 0, 0}, scale{1, 1, 1};
    if (object) {
        turn = object->GetRotationMatrix();
        // The negated angles in the reverse order: the inverse turn.
        inverse = Multiply(Multiply(CEmitterRotate(0, 0, -object->angleZ).ToMatrix(),
                                    CEmitterRotate(-object->angleX, 0, 0).ToMatrix()),
                           CEmitterRotate(0, -object->angleY, 0).ToMatrix());
        const CInstance::Position p = object->GetPosition();
        at = {p.x, p.y, p.z};
        scale = object->scale;
    }
    const Vector3 local{q.x, q.y, q.z};
    // The x scale applies to all three axes, so the camera's path keeps its shape. A local (1, 2,
    // 3) with scale 2, no turn and an object at (10, 0, 0) comes to (12, 4, 6).
    const Vector3 position = Add(math::TransformCoord(turn, Scale(local, scale.x)), at);

    math::Matrix4 sceneToCamera;
    if (emitter_.attitudeType == AttitudeType::kTarget && targetEmitter_ >= 0) {
        const CParticleEffect* effect = object ? object->GetParticleEffect() : nullptr;
        if (!effect)
            return false;
        Vector3 aim = local;
        if (const CEmitter* target = effect->GetEmitter(targetEmitter_)) {
            const CEmitterPos p = target->GetPosition(x);
            aim = {p.x, p.y, p.z};
        }
        // Here z runs from the camera to its target, the reverse of the polygon particles. Both
        // points are in the effect's space, which is why the object's turn is applied afterwards.
        const Vector3 z = Normalised(Sub(aim, local));
        const Vector3 xAxis = Normalised(Cross({0, 1, 0}, z));
        // The camera's axes in the object's space, then in the scene's; the
        // record wants the way back.
        sceneToCamera = Transposed(Multiply(Rows(xAxis, Cross(z, xAxis), z), turn));
    } else {
        math::Matrix4 own;
        math::QuaternionToMatrix4(own, r);
        // A scene direction first goes back into the object's space and then through the emitter's
        // rotation, which already leads into the camera's axes.
        sceneToCamera = Multiply(inverse, own);
    }
    // The record is written only from here on, so a failed call leaves it as it was.
    const math::Quaternion rotation = math::QuaternionFromMatrix(sceneToCamera);
    camera.rotation[0] = rotation.x, camera.rotation[1] = rotation.y;
    camera.rotation[2] = rotation.z, camera.rotation[3] = rotation.w;
    camera.position[0] = position.x, camera.position[1] = position.y, camera.position[2] = position.z;
    return true;
}

} // namespace sealengine
