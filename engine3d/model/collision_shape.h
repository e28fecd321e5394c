#pragma once
#include <cstdint>
#include <vector>

#include "base/math/vector_math.h"

// Small geometric records shared by the skeleton, the polygon map and the
// meshes, and the tests between them.
namespace sealengine {

class CBoneList;

class CCollisionShape {
public:
    virtual ~CCollisionShape() = default;
};

// A sphere carried by a bone (type 0); any other type takes part in no test.
// Q and the index list travel with the ".bone" file and are not tested.
class CBoneCollisionShape {
public:
    virtual ~CBoneCollisionShape() = default;

    // Inserts the value unless present, keeping the list ascending.
    void AddBoneIndex(std::int32_t value);

    // Whether the spheres of a and b, each placed by its bone's world
    // transform (the identity for a bone out of range), overlap; push then
    // points from a towards b with the overlap's length.
    static bool Collide(const CBoneCollisionShape& a, const CBoneCollisionShape& b, const CBoneList& bones,
                        math::Vector3& push);

    CCollisionShape base;
    std::int32_t type = 0;
    math::Vector3 P{0, 0, 0};
    math::Vector3 Q{0, 0, 0};
    float radius = 0.0f;
    std::int32_t bone = -1;
    std::vector<std::int32_t> indices;
};

// The shapes in file order: the dynamics test each one against the next.
class CBoneCollisionShapeList {
public:
    virtual ~CBoneCollisionShapeList() = default;

    void Append(const CBoneCollisionShape& shape) { shapes.push_back(shape); }
    // False, removing nothing, when the index is not that of a shape.
    bool Remove(std::int32_t index);
    void Clear() { shapes.clear(); }
    std::int32_t Count() const { return static_cast<std::int32_t>(shapes.size()); }

    std::vector<CBoneCollisionShape> shapes;
};

// A segment with a radius.
class CCapsule {
public:
    virtual ~CCapsule() = default;

    math::Vector3 start{0, 0, 0};
    math::Vector3 end{0, 0, 0};
    float radius = 0.0f;
};

// Axis-aligned bounds. The empty box is inside out, so that extending it by
// a first point makes it that point.
class CClipBox {
public:
    virtual ~CClipBox() = default;

    void Extend(const math::Vector3& point);
    math::Vector3 Centre() const;

    float minimumX = 3.4028235e38f, maximumX = -3.4028235e38f;
    float minimumY = 3.4028235e38f, maximumY = -3.4028235e38f;
    float minimumZ = 3.4028235e38f, maximumZ = -3.4028235e38f;
};

// The closest points c1 on segment p1-q1 and c2 on p2-q2, at parameters s and
// t (0 at p, 1 at q); answers the squared distance between them. A segment
// shorter than FLT_EPSILON counts as a point.
float ClosestPointsSegmentSegment(const math::Vector3& p1, const math::Vector3& q1, const math::Vector3& p2,
                                  const math::Vector3& q2, float& s, float& t, math::Vector3& c1, math::Vector3& c2);

} // namespace sealengine
