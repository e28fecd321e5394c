#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine3d/model/detect_polygon.h"
#include "engine3d/model/poly_data.h"
#include "tools/polc/pol_writer.h"

// Floors for the detection tests: quads added as triangles, and polygon data
// with collision meshes written by the model writer.
namespace floorfixture {

using sealengine::CDetectPolygonList;
using V = math::Vector3;

// The square [x0, x1] x [z0, z1] at height y as two upward triangles
// sharing the diagonal.
inline void AddQuad(CDetectPolygonList& list, float x0, float z0, float x1, float z1, float y = 0)
{
    list.AddTriangle({x0, y, z0}, {x0, y, z1}, {x1, y, z0});
    list.AddTriangle({x1, y, z0}, {x0, y, z1}, {x1, y, z1});
}

struct PolyRelease {
    void operator()(sealengine::CPolyData* data) const { data->Release(); }
};
using PolyPtr = std::unique_ptr<sealengine::CPolyData, PolyRelease>;

// The writer's stacked 10 x 10 floors (0.254 m across once read), in one
// object of the given name, without materials.
inline PolyPtr FloorData(int count, const std::string& objectName = "collision")
{
    polfile::Model model = polfile::Floors(5, count);
    model.materials.clear();
    model.slots[0].object.name = objectName;
    const std::vector<unsigned char> pol = polfile::Write(model);
    PolyPtr data(new sealengine::CPolyData("Model\\Floor", nullptr, nullptr));
    if (!data->Build(0, pol.data(), pol.size(), nullptr, "Model\\Floor\\Floor.pol", nullptr, nullptr))
        return nullptr;
    return data;
}

constexpr float kFloorHalf = 5 * 0.0254f;
constexpr float kFloorStep = 2.5f * 0.0254f;

} // namespace floorfixture
