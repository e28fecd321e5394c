#include "engine3d/model/bone_dynamics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math/matrix_quaternion.h"
#include "engine3d/model/skeleton.h"

namespace sealengine {

namespace {

constexpr math::Vector3 kGravity{0.0f, -9.8f, 0.0f};
constexpr int kMovePasses = 5;
constexpr float kCloseEnough = 1e-5f;

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
math::Vector3 Add(const math::Vector3& a, const math::Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
math::Vector3 Scale(const math::Vector3& v, float k) { return {v.x * k, v.y * k, v.z * k}; }
float Length(const math::Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// World directions in the frame of a bone's own orientation: the inverse of
// its world rotation, which for a rotation is the transpose. Directions carry
// no translation, so only the rotation applies.
class CBoneFrame {
public:
    explicit CBoneFrame(const CBone& bone) { math::QuaternionToMatrix4(r_, bone.world.real); }
    math::Vector3 Into(const math::Vector3& direction) const
    {
        math::Vector3 local{direction.x * r_(0, 0) + direction.y * r_(0, 1) + direction.z * r_(0, 2),
                            direction.x * r_(1, 0) + direction.y * r_(1, 1) + direction.z * r_(1, 2),
                            direction.x * r_(2, 0) + direction.y * r_(2, 1) + direction.z * r_(2, 2)};
        math::NormalizeVector3(local);
        return local;
    }

private:
    math::Matrix4 r_;
};

float Limit(float angle, float minimum, float maximum)
{
    if (angle < minimum)
        return minimum;
    if (angle > maximum)
        return maximum;
    return angle;
}

} // namespace

void ApplyGravity(CBoneList& bones)
{
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        bone.force = Scale(kGravity, bone.mass);
    }
}

void ApplyDamping(CBoneList& bones)
{
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        bone.force = Sub(bone.force, Scale(bone.velocity, bone.damping));
    }
}

void ComputeAcceleration(CBoneList& bones)
{
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        bone.acceleration = bone.mass == 0.0f ? math::Vector3{0, 0, 0} : Scale(bone.force, 1.0f / bone.mass);
    }
}

bool QuaternionRotationBetween(const math::Vector3& a, const math::Vector3& b, math::Quaternion& out)
{
    const float s = std::sqrt(2.0f * (1.0f + a.x * b.x + a.y * b.y + a.z * b.z));
    // Opposite vectors give 0; rounding can give the root of a tiny negative.
    if (!(s > 0.0f))
        return false;
    out = {(b.y * a.z - b.z * a.y) / s, (b.z * a.x - b.x * a.z) / s, (b.x * a.y - b.y * a.x) / s, s * 0.5f};
    return true;
}

bool CSkeleton::UpdateDynamics(const std::vector<CSQT>& pose, float dt)
{
    ApplyPoseToStaticBones(pose);
    if (!dynamicsOn)
        return false;
    ApplyGravity(bones);
    ApplyDamping(bones);
    ComputeAcceleration(bones);
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        bone.velocity = Add(bone.velocity, Scale(bone.acceleration, dt));
    }
    // The positions below are those of this frame's pose; the moves leave
    // the world transforms following the locals.
    MoveDynamicBones(dt);
    PushShapesApart(true);
    // A paused or reversed frame implies no velocity: dividing by its time
    // would give an infinity or turn the bones' motion round.
    if (dt > 0.0f)
        UpdateVelocities(dt);
    StorePreviousPositions();
    return true;
}

void CSkeleton::ApplyPoseToStaticBones(const std::vector<CSQT>& pose)
{
    if (pose.size() != static_cast<std::size_t>(bones.Count()))
        return;
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        if (!bone.dynamic) {
            bone.local.rotation = pose[static_cast<std::size_t>(i)].rotation;
            bone.local.translation = pose[static_cast<std::size_t>(i)].translation;
        }
    }
}

void CSkeleton::MoveDynamicBones(float dt)
{
    // Each turn updates the bones below the joint: one update first is all
    // that the moves need.
    bones.UpdateWorldTransforms();
    for (std::int32_t i = 0; i < bones.Count(); ++i)
        if (bones.Bone(i).dynamic)
            MoveBoneFromCurrentWorld(i, Scale(bones.Bone(i).velocity, dt));
}

void CSkeleton::ResolveShapeCollisions() { PushShapesApart(false); }

void CSkeleton::PushShapesApart(bool worldCurrent)
{
    for (std::int32_t i = 0; i < bones.Count(); ++i)
        bones.Bone(i).collided = false;
    const auto valid = [this](std::int32_t index) { return index >= 0 && index < bones.Count(); };
    for (std::int32_t i = 0; i + 1 < shapes.Count(); ++i) {
        const CBoneCollisionShape& b = shapes.shapes[static_cast<std::size_t>(i)];
        const CBoneCollisionShape& a = shapes.shapes[static_cast<std::size_t>(i) + 1];
        math::Vector3 push{0, 0, 0};
        if (!CBoneCollisionShape::Collide(a, b, bones, push))
            continue;
        if (valid(b.bone))
            bones.Bone(b.bone).collided = true;
        if (valid(a.bone))
            bones.Bone(a.bone).collided = true;
        if (worldCurrent)
            MoveBoneFromCurrentWorld(b.bone, push);
        else
            MoveBone(b.bone, push);
        // A bone out of range or not dynamic moved nothing.
        worldCurrent = worldCurrent || (valid(b.bone) && bones.Bone(b.bone).dynamic);
    }
}

void CSkeleton::UpdateVelocities(float dt)
{
    for (std::int32_t i = 0; i < bones.Count(); ++i)
        if (bones.Bone(i).dynamic)
            UpdateVelocity(bones.Bone(i), dt);
}

void CSkeleton::UpdateVelocity(CBone& bone, float dt)
{
    bone.velocity = Scale(Sub(CDualQuaternion::Translation(bone.world), bone.previousPosition), 1.0f / dt);
    if (bone.collided)
        bone.velocity = Scale(bone.velocity, bone.collisionFactor);
}

void CSkeleton::StorePreviousPositions()
{
    for (std::int32_t i = 0; i < bones.Count(); ++i) {
        CBone& bone = bones.Bone(i);
        bone.previousPosition = CDualQuaternion::Translation(bone.world);
    }
}

void CSkeleton::MoveBone(std::int32_t index, const math::Vector3& displacement)
{
    if (index < 0 || index >= bones.Count() || !bones.Bone(index).dynamic)
        return;
    // Every position read here comes from world transforms that follow the
    // locals: the walk aims each joint from where the bone now is.
    bones.UpdateWorldTransforms();
    MoveBoneFromCurrentWorld(index, displacement);
}

void CSkeleton::MoveBoneFromCurrentWorld(std::int32_t index, const math::Vector3& displacement)
{
    if (index < 0 || index >= bones.Count() || !bones.Bone(index).dynamic)
        return;
    // The walk reads only the bone and its swinging ancestors: way_[0] is the
    // bone, way_[s] the joint s steps up.
    way_.assign(1, index);
    for (std::int32_t h = bones.Bone(index).parent; h != -1 && bones.Bone(h).dynamic; h = bones.Bone(h).parent)
        way_.push_back(h);
    if (way_.size() == 1)
        return;
    // The locals as dual quaternions along the way, made again only for the
    // joint a turn changes.
    wayLocal_.resize(way_.size());
    for (std::size_t s = 0; s < way_.size(); ++s)
        wayLocal_[s] = CDualQuaternion::FromSQT(bones.Bone(way_[s]).local);
    const CBone& moved = bones.Bone(index);
    const math::Vector3 target = Add(moved.previousPosition, displacement);
    math::Vector3 end = CDualQuaternion::Translation(moved.world);
    // A turn updates the way down to the bone; the other bones below the
    // highest joint turned follow once at the end, to the same transforms.
    std::size_t highest = 0;
    for (int pass = 0; pass < kMovePasses; ++pass) {
        if (Length(Sub(end, target)) <= kCloseEnough)
            break;
        bool changed = false;
        for (std::size_t s = 1; s < way_.size(); ++s) {
            CBone& joint = bones.Bone(way_[s]);
            const math::Vector3 jointAt = CDualQuaternion::Translation(joint.world);
            math::Vector3 current = Sub(end, jointAt), wanted = Sub(target, jointAt);
            math::NormalizeVector3(current);
            math::NormalizeVector3(wanted);
            const CBoneFrame frame(joint);
            current = frame.Into(current);
            wanted = frame.Into(wanted);
            math::Quaternion turn;
            if (QuaternionRotationBetween(wanted, current, turn)) {
                const math::Quaternion turned = MultiplyQuaternion(joint.local.rotation, turn);
                const math::Vector3 angles = math::QuaternionToEulerDegrees(turned);
                const math::Quaternion limited =
                    math::QuaternionFromEulerDegrees(Limit(angles.x, joint.angleMinimum.x, joint.angleMaximum.x),
                                                     Limit(angles.y, joint.angleMinimum.y, joint.angleMaximum.y),
                                                     Limit(angles.z, joint.angleMinimum.z, joint.angleMaximum.z));
                // A joint held where it was (at its limits) moves nothing.
                if (std::memcmp(&limited, &joint.local.rotation, sizeof limited) != 0) {
                    joint.local.rotation = limited;
                    wayLocal_[s] = CDualQuaternion::FromSQT(joint.local);
                    // Down the way, each world the product of its parent's,
                    // carried in registers, and its local.
                    CDualQuaternion world = joint.parent == -1
                        ? wayLocal_[s]
                        : CDualQuaternion::Multiply(bones.Bone(joint.parent).world, wayLocal_[s]);
                    joint.world = world;
                    for (std::size_t t = s; t-- > 0;) {
                        world = CDualQuaternion::Multiply(world, wayLocal_[t]);
                        bones.Bone(way_[t]).world = world;
                    }
                    end = CDualQuaternion::Translation(world);
                    highest = std::max(highest, s);
                    changed = true;
                }
            }
            if (Length(Sub(end, target)) <= kCloseEnough)
                break;
        }
        // A pass that changed nothing leaves the state it found: the next
        // would repeat it.
        if (!changed)
            break;
    }
    if (highest != 0)
        bones.UpdateWorldTransformsBeside(way_[highest], index);
}

} // namespace sealengine
