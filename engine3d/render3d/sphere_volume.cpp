/*
 * Encloses a list of spheres in one sphere in two passes: the first finds the middle of the
 * centres, the second the radius needed from there.
 */
#include "engine3d/render3d/sphere_volume.h"

#include <algorithm>
#include <cmath>

namespace sealengine {

CSphereVolume CSphereVolumeList::GetBoundingSphere() const
{
    if (spheres_.empty())
        return {};
    math::Vector3 low = spheres_.front().centre, high = low;
    for (const CSphereVolume& s : spheres_) {
        low = {std::min(low.x, s.centre.x), std::min(low.y, s.centre.y), std::min(low.z, s.centre.z)};
        high = {std::max(high.x, s.centre.x), std::max(high.y, s.centre.y), std::max(high.z, s.centre.z)};
    }
    CSphereVolume bound;
    bound.centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    for (const CSphereVolume& s : spheres_) {
        const float dx = s.centre.x - bound.centre.x, dy = s.centre.y - bound.centre.y,
                    dz = s.centre.z - bound.centre.z;
        // Each sphere's own radius is added to its distance: spheres of radius 1 at x = 0 and x =
        // 4 give centre 2 and radius 2 + 1 = 3.
        bound.radius = std::max(bound.radius, std::sqrt(dx * dx + dy * dy + dz * dz) + s.radius);
    }
    return bound;
}

} // namespace sealengine
