/*
 * Tests spheres carried by bones for overlap and gives the push that parts them, grows
 * axis-aligned bounds point by point, and finds where two segments come closest. The sphere test
 * places each centre through its bone's world transform, so its result holds only for the pose at
 * the time of the call.
 */
#include "engine3d/model/collision_shape.h"

#include <algorithm>
#include <cmath>

#include "engine3d/model/bone.h"

namespace sealengine {

namespace {

math::Vector3 Sub(const math::Vector3& a, const math::Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const math::Vector3& a, const math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
math::Vector3 AddScaled(const math::Vector3& p, const math::Vector3& d, float k)
{
    return {p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
}
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

math::Vector3 Centre(const CBoneCollisionShape& shape, const CBoneList& bones)
{
    return math::TransformCoord(CDualQuaternion::ToMatrix(bones.GetWorldDualQuaternion(shape.bone)), shape.P);
}

} // namespace

void CBoneCollisionShape::AddBoneIndex(std::int32_t value)
{
    // The binary search relies on ascending order: adding 7 to {2, 5, 9} gives {2, 5, 7, 9}, and
    // adding 5 changes nothing.
    const auto at = std::lower_bound(indices.begin(), indices.end(), value);
    if (at == indices.end() || *at != value)
        indices.insert(at, value);
}

bool CBoneCollisionShape::Collide(const CBoneCollisionShape& a, const CBoneCollisionShape& b, const CBoneList& bones,
                                  math::Vector3& push)
{
    if (a.type != 0 || b.type != 0)
        return false;
    const math::Vector3 between = Sub(Centre(b, bones), Centre(a, bones));
    const float d = std::sqrt(Dot(between, between));
    const float reach = a.radius + b.radius;
    // Spheres that just touch count as a hit with a push of length 0; a NaN distance counts as a
    // miss. On a miss push keeps its old value.
    if (!(d <= reach))
        return false;
    math::NormalizeVector(push, between);
    // Radii 2 and 1 with centres 2.5 apart give a push of length 0.5.
    push = {push.x * (reach - d), push.y * (reach - d), push.z * (reach - d)};
    return true;
}

bool CBoneCollisionShapeList::Remove(std::int32_t index)
{
    if (index < 0 || index >= Count())
        return false;
    // Erasing keeps the order, so the two neighbours of the removed shape become a pair that the
    // dynamics test.
    shapes.erase(shapes.begin() + index);
    return true;
}

void CClipBox::Extend(const math::Vector3& point)
{
    minimumX = std::min(minimumX, point.x), maximumX = std::max(maximumX, point.x);
    minimumY = std::min(minimumY, point.y), maximumY = std::max(maximumY, point.y);
    minimumZ = std::min(minimumZ, point.z), maximumZ = std::max(maximumZ, point.z);
}

math::Vector3 CClipBox::Centre() const
{
    return {(minimumX + maximumX) * 0.5f, (minimumY + maximumY) * 0.5f, (minimumZ + maximumZ) * 0.5f};
}

float ClosestPointsSegmentSegment(const math::Vector3& p1, const math::Vector3& q1, const math::Vector3& p2,
                                  const math::Vector3& q2, float& s, float& t, math::Vector3& c1, math::Vector3& c2)
{
    constexpr float kEpsilon = 1.1920929e-7f;
    const math::Vector3 d1 = Sub(q1, p1), d2 = Sub(q2, p2), r = Sub(p1, p2);
    // a and e are squared lengths, so the cut at kEpsilon falls at a length of about 0.00035.
    const float a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    if (a <= kEpsilon && e <= kEpsilon) {
        s = t = 0.0f;
    } else if (a <= kEpsilon) {
        s = 0.0f;
        t = Clamp01(f / e);
    } else {
        const float c = Dot(d1, r);
        if (e <= kEpsilon) {
            t = 0.0f;
            s = Clamp01(-c / a);
        } else {
            const float b = Dot(d1, d2);
            const float denominator = a * e - b * b;
            // Parallel segments have no single closest pair; s = 0 is taken and t follows from it.
            s = denominator != 0.0f ? Clamp01((b * f - c * e) / denominator) : 0.0f;
            // The best t for this s. If it falls outside the segment it is held at that end, and s
            // is worked out again for the fixed end point.
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Clamp01((b - c) / a);
            }
        }
    }
    c1 = AddScaled(p1, d1, s);
    c2 = AddScaled(p2, d2, t);
    const math::Vector3 gap = Sub(c1, c2);
    return Dot(gap, gap);
}

} // namespace sealengine
