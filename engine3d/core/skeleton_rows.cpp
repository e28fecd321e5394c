/*
 * Answers the script calls that read and change a skeleton's bones and collision shapes. Argument
 * 1 picks the object, argument 2 the bone or shape where one is needed, and values or references
 * start at argument 3. Each row resolves its target through Skeleton, Bone or Shape, which give
 * null on failure, and small templates then copy one member in or out. Return is called only once
 * the target is resolved, so a null leaves the result word as it was.
 */
#include "engine3d/core/skeleton_rows.h"

#include "engine3d/core/seal_engine_library.h"
#include "engine3d/model/skeleton.h"
#include "engine3d/scene/instance.h"
#include "engine3d/scene/seal_model.h"

namespace sealengine::skeleton_rows {
namespace {

// The skeleton of the object the row's checks found in argument 1; null
// while a polygon-data load may be rebuilding it on the worker, and for a
// call that did not come through the dispatcher.
CSkeleton* Skeleton(const CSealCall& c)
{
    CSealModel* scene = c.Scene();
    CInstance* object = scene ? scene->instances.Get(c.Int(1)) : nullptr;
    // An object that is still loading is treated like a missing one, so reads and writes both fail
    // until the load ends.
    if (!object || object->IsPolyDataLoading())
        return nullptr;
    return &object->skeleton;
}

// The bone of argument 2, or null for a number outside the bones.
CBone* Bone(const CSealCall& c)
{
    CSkeleton* skeleton = Skeleton(c);
    const std::int32_t index = c.Int(2);
    // The null test must come first, since the count is read through the pointer. With 3 bones, 0
    // to 2 pass, while -1 and 3 give null.
    if (!skeleton || index < 0 || index >= skeleton->bones.Count())
        return nullptr;
    return &skeleton->bones.Bone(index);
}

// The shape of argument 2, or null for a number outside the shapes.
CBoneCollisionShape* Shape(const CSealCall& c)
{
    CSkeleton* skeleton = Skeleton(c);
    const std::int32_t index = c.Int(2);
    if (!skeleton || index < 0 || index >= skeleton->shapes.Count())
        return nullptr;
    return &skeleton->shapes.shapes[std::size_t(index)];
}

// Three floats from arguments 3 to 5 into a vector; true.
template <class Target>
void StoreVector(CSealCall& c, Target* target, math::Vector3 Target::*member)
{
    if (target) {
        target->*member = {c.Float(3), c.Float(4), c.Float(5)};
        c.Return(true);
    }
}

// A vector into the references of arguments 3 to 5; true.
template <class Target>
void WriteVector(CSealCall& c, Target* target, math::Vector3 Target::*member)
{
    float* x = c.args.FloatRef(3);
    float* y = c.args.FloatRef(4);
    float* z = c.args.FloatRef(5);
    // All three references are tested before the first write, so one null among them leaves the
    // other two variables untouched as well.
    if (target && x && y && z) {
        const math::Vector3& v = target->*member;
        *x = v.x, *y = v.y, *z = v.z;
        c.Return(true);
    }
}

// The member is a template argument, so one body serves mass, damping and collision factor. The
// float is stored as given, without a range check.
template <auto member>
void StoreBoneFloat(CSealCall& c)
{
    if (CBone* bone = Bone(c)) {
        bone->*member = c.Float(3);
        c.Return(true);
    }
}

template <auto member>
void AnswerBone(CSealCall& c)
{
    if (CBone* bone = Bone(c))
        c.Return(bone->*member);
}

template <auto member>
void AnswerShape(CSealCall& c)
{
    if (CBoneCollisionShape* shape = Shape(c))
        c.Return(shape->*member);
}

// The caller reads the value with Int or Float to suit the member. It is stored as given: neither
// a shape's type nor its bone number is checked here.
template <auto member, class Value>
void StoreShape(CSealCall& c, Value value)
{
    if (CBoneCollisionShape* shape = Shape(c)) {
        shape->*member = value;
        c.Return(true);
    }
}

} // namespace

// The save's own answer becomes the result, so finding the skeleton does not by itself mean
// success.
void SaveBoneFile(CSealCall& c)
{
    if (CSkeleton* skeleton = Skeleton(c))
        c.Return(skeleton->SaveBoneFile());
}

void IsBoneDynamic(CSealCall& c) { AnswerBone<&CBone::dynamic>(c); }

// The flag only: whether the dynamics step runs is settled when the ".bone"
// file is read.
void SetBoneDynamic(CSealCall& c)
{
    if (CBone* bone = Bone(c)) {
        bone->dynamic = c.Bool(3);
        c.Return(true);
    }
}

void GetBoneRotation(CSealCall& c)
{
    CSkeleton* skeleton = Skeleton(c);
    float* x = c.args.FloatRef(3);
    float* y = c.args.FloatRef(4);
    float* z = c.args.FloatRef(5);
    // The angles go into locals first, so the script's variables change only when
    // GetBoneRotationAngles succeeds. The bone number is passed on to it without going through
    // Bone.
    float ax = 0, ay = 0, az = 0;
    if (skeleton && x && y && z && GetBoneRotationAngles(skeleton->bones, c.Int(2), ax, ay, az)) {
        *x = ax, *y = ay, *z = az;
        c.Return(true);
    }
}

// Bone may give null here; WriteVector and StoreVector test for it, so these rows need no check of
// their own.
void GetBoneAngleMin(CSealCall& c) { WriteVector(c, Bone(c), &CBone::angleMinimum); }
void GetBoneAngleMax(CSealCall& c) { WriteVector(c, Bone(c), &CBone::angleMaximum); }
void SetBoneAngleMin(CSealCall& c) { StoreVector(c, Bone(c), &CBone::angleMinimum); }
void SetBoneAngleMax(CSealCall& c) { StoreVector(c, Bone(c), &CBone::angleMaximum); }
void SetBoneMass(CSealCall& c) { StoreBoneFloat<&CBone::mass>(c); }
void SetBoneDamping(CSealCall& c) { StoreBoneFloat<&CBone::damping>(c); }
void SetBoneCollisionFactor(CSealCall& c) { StoreBoneFloat<&CBone::collisionFactor>(c); }
void GetBoneMass(CSealCall& c) { AnswerBone<&CBone::mass>(c); }
void GetBoneDamping(CSealCall& c) { AnswerBone<&CBone::damping>(c); }
void GetBoneCollisionFactor(CSealCall& c) { AnswerBone<&CBone::collisionFactor>(c); }

void GetNumofCollisionShape(CSealCall& c)
{
    if (CSkeleton* skeleton = Skeleton(c))
        c.Return(skeleton->shapes.Count());
}

void GetCollisionShapeType(CSealCall& c) { AnswerShape<&CBoneCollisionShape::type>(c); }
void GetCollisionShapePointP(CSealCall& c) { WriteVector(c, Shape(c), &CBoneCollisionShape::P); }
void GetCollisionShapePointQ(CSealCall& c) { WriteVector(c, Shape(c), &CBoneCollisionShape::Q); }
void GetCollisionShapeRadius(CSealCall& c) { AnswerShape<&CBoneCollisionShape::radius>(c); }
void GetCollisionShapeBone(CSealCall& c) { AnswerShape<&CBoneCollisionShape::bone>(c); }
void SetCollisionShapeType(CSealCall& c) { StoreShape<&CBoneCollisionShape::type>(c, c.Int(3)); }
void SetCollisionShapePointP(CSealCall& c) { StoreVector(c, Shape(c), &CBoneCollisionShape::P); }
void SetCollisionShapePointQ(CSealCall& c) { StoreVector(c, Shape(c), &CBoneCollisionShape::Q); }
void SetCollisionShapeRadius(CSealCall& c) { StoreShape<&CBoneCollisionShape::radius>(c, c.Float(3)); }
void SetCollisionShapeBone(CSealCall& c) { StoreShape<&CBoneCollisionShape::bone>(c, c.Int(3)); }

void AddCollisionShape(CSealCall& c)
{
    if (CSkeleton* skeleton = Skeleton(c)) {
        // The new shape starts with the default values of CBoneCollisionShape; the script sets its
        // type, points, radius and bone through the setters above.
        skeleton->shapes.Append(CBoneCollisionShape{});
        c.Return(true);
    }
}

// Shape is not used here: argument 2 goes straight to Remove, whose answer becomes the result.
void RemoveCollisionShape(CSealCall& c)
{
    if (CSkeleton* skeleton = Skeleton(c))
        c.Return(skeleton->shapes.Remove(c.Int(2)));
}

} // namespace sealengine::skeleton_rows
