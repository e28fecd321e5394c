#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/math/vector_math.h"

// Bones of a skinned model: local transforms as rotation and translation,
// world transforms as unit dual quaternions. Quaternions are (x, y, z, w) and
// multiply by the Hamilton product; matrices are for row vectors.
namespace sealengine {

namespace bonemath {

inline math::Quaternion Store(math::Lanes v) { return {v[0], v[1], v[2], v[3]}; }

// The Hamilton product on lanes, each lane the formula
//   x = pw·qx + px·qw + py·qz − pz·qy,  y = pw·qy − px·qz + py·qw + pz·qx,
//   z = pw·qz + px·qy − py·qx + pz·qw,  w = pw·qw − px·qx − py·qy − pz·qz
// term by term in that order (a − b is a + (−b) to the bit).
inline math::Lanes Hamilton(const math::Quaternion& p, const math::Quaternion& q)
{
    return p.w * math::Lanes{q.x, q.y, q.z, q.w} + p.x * math::Lanes{q.w, -q.z, q.y, -q.x} +
        p.y * math::Lanes{q.z, q.w, -q.x, -q.y} + p.z * math::Lanes{-q.y, q.x, q.w, -q.z};
}

} // namespace bonemath

// The Hamilton product p ⊗ q. Inline, as are the dual quaternions' products
// below: a swinging bone's walk chains them, and they stay in registers.
inline math::Quaternion MultiplyQuaternion(const math::Quaternion& p, const math::Quaternion& q)
{
    return bonemath::Store(bonemath::Hamilton(p, q));
}

class CSQT {
public:
    virtual ~CSQT() = default;

    // from at t = 0, to at t = 1 (the rotation up to sign): translation
    // linear, rotation by QuaternionSlerp the shorter way.
    static CSQT Interpolate(const CSQT& to, const CSQT& from, float t);

    math::Quaternion rotation{0, 0, 0, 1};
    math::Vector3 translation{0, 0, 0};
};

class CDualQuaternion {
public:
    virtual ~CDualQuaternion() = default;

    // real = rotation, dual = ½ · (t, 0) ⊗ rotation.
    static inline CDualQuaternion FromSQT(const CSQT& sqt);
    // a ⊗ b: b applies first, then a.
    static inline CDualQuaternion Multiply(const CDualQuaternion& a, const CDualQuaternion& b);
    // The rotation block of the real part and the translation
    // 2 · dual ⊗ conjugate(real) in the fourth row; not normalised.
    static math::Matrix4 ToMatrix(const CDualQuaternion& dq);
    // That fourth row alone, for the many reads of bone positions.
    static inline math::Vector3 Translation(const CDualQuaternion& dq);

    math::Quaternion real{0, 0, 0, 1};
    math::Quaternion dual{0, 0, 0, 0};
};

inline CDualQuaternion CDualQuaternion::FromSQT(const CSQT& sqt)
{
    CDualQuaternion out;
    out.real = sqt.rotation;
    const math::Quaternion t{sqt.translation.x, sqt.translation.y, sqt.translation.z, 0};
    out.dual = bonemath::Store(0.5f * bonemath::Hamilton(t, sqt.rotation));
    return out;
}

inline CDualQuaternion CDualQuaternion::Multiply(const CDualQuaternion& a, const CDualQuaternion& b)
{
    CDualQuaternion out;
    out.real = MultiplyQuaternion(a.real, b.real);
    out.dual = bonemath::Store(bonemath::Hamilton(a.real, b.dual) + bonemath::Hamilton(a.dual, b.real));
    return out;
}

inline math::Vector3 CDualQuaternion::Translation(const CDualQuaternion& dq)
{
    const float x = dq.real.x, y = dq.real.y, z = dq.real.z, w = dq.real.w;
    const float dx = dq.dual.x, dy = dq.dual.y, dz = dq.dual.z, dw = dq.dual.w;
    return {2 * (dx * w - dw * x - dy * z + dz * y), 2 * (dy * w - dw * y - dz * x + dx * z),
            2 * (dz * w - dw * z - dx * y + dy * x)};
}

class CBone {
public:
    virtual ~CBone() = default;

    std::int32_t index = 0;
    std::int32_t parent = -1;
    CSQT local;
    CDualQuaternion world;
    // Bone dynamics.
    bool dynamic = false;
    math::Vector3 angleMinimum{-180, -180, -180};
    math::Vector3 angleMaximum{180, 180, 180};
    math::Vector3 force{0, 0, 0};
    float damping = 0.5f;
    math::Vector3 acceleration{0, 0, 0};
    float mass = 1.0f;
    math::Vector3 velocity{0, 0, 0};
    bool collided = false;
    float collisionFactor = 0.2f;
    math::Vector3 previousPosition{0, 0, 0};
};

class CBoneList {
public:
    CBoneList() = default;
    virtual ~CBoneList() = default;
    // The order points into the bones: a copy would point into another list.
    CBoneList(const CBoneList&) = delete;
    CBoneList& operator=(const CBoneList&) = delete;

    // One bone per parent index, ordered parents first. A parent index other
    // than -1 or another bone's, or a parent chain that loops, leaves the
    // list empty and answers false: ordering such bones would never end.
    bool Build(const std::vector<std::int32_t>& parents);
    // Every bone's world transform from the locals, parents first.
    void UpdateWorldTransforms();
    // The same for one bone and the bones below it, all that a turn of that
    // bone's local changes; the others keep their world transforms.
    void UpdateWorldTransforms(std::int32_t root);
    // Only the bones from root down to one bone below it, all that reading
    // that bone's transform needs after a turn of root; the rest of root's
    // subtree waits for UpdateWorldTransforms(root). A bone that is not
    // below root updates the whole subtree.
    void UpdateWorldTransformsAlong(std::int32_t root, std::int32_t bone);
    // The rest of root's subtree after UpdateWorldTransformsAlong: every bone
    // below root but those from root down to the bone, which are current.
    void UpdateWorldTransformsBeside(std::int32_t root, std::int32_t bone);
    // A copy of the bone's world transform; the identity out of range.
    CDualQuaternion GetWorldDualQuaternion(std::int32_t index) const;
    // The bone's joint in model space; the origin out of range.
    math::Vector3 GetBonePosition(std::int32_t index) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(bones_.size()); }

    CBone& Bone(std::int32_t index) { return bones_[static_cast<std::size_t>(index)]; }
    const CBone& Bone(std::int32_t index) const { return bones_[static_cast<std::size_t>(index)]; }
    // Parents before children.
    const std::vector<CBone*>& Order() const { return order_; }

private:
    void UpdateWorld(CBone& bone);

    std::vector<CBone> bones_;
    std::vector<CBone*> order_;
    // The bones depth first from the roots: every bone's subtree is the run
    // from its own place (first_) to its end (end_), parents first.
    std::vector<std::int32_t> depthFirst_;
    std::vector<std::int32_t> first_, end_;
};

} // namespace sealengine
