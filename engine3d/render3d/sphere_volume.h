#pragma once
#include <vector>

#include "base/math/vector_math.h"

namespace sealengine {

// A bounding sphere in world space. Radius 0 at the origin stands for an
// empty volume.
class CSphereVolume {
public:
    CSphereVolume() = default;
    CSphereVolume(const math::Vector3& c, float r) : centre(c), radius(r) {}
    virtual ~CSphereVolume() = default;

    math::Vector3 centre{0, 0, 0};
    float radius = 0.0f;
};

// The shadow-caster spheres of one frame, in the order added.
class CSphereVolumeList {
public:
    virtual ~CSphereVolumeList() = default;

    void Add(const CSphereVolume& sphere) { spheres_.push_back(sphere); }
    void Clear() { spheres_.clear(); }
    bool IsEmpty() const { return spheres_.empty(); }
    const std::vector<CSphereVolume>& Spheres() const { return spheres_; }

    // A sphere enclosing every sphere of the list, centred on the middle of
    // the box around the centres; not the smallest such sphere. The empty
    // volume for an empty list.
    CSphereVolume GetBoundingSphere() const;

private:
    std::vector<CSphereVolume> spheres_;
};

} // namespace sealengine
