#pragma once
// Polygon data for the drawable-side model tests: ".pol" images from the
// model writer with their pictures in the 3D archive, built as a drawable's
// cache would, and a vertex list that merges equal corners.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/face_pack.h"
#include "tests/engine3d/model/texture_fixture.h"
#include "tests/support/seal_error_capture.h"
#include "tools/polc/pol_writer.h"

namespace sealengine::modelrig {

struct Releaser {
    void operator()(CPolyData* data) const { data->Release(); }
};
using PolyPtr = std::unique_ptr<CPolyData, Releaser>;

// The model built as "Model\\Test\\Test.pol" over the textures, with its
// properties text and the services given; null when the build fails.
inline PolyPtr BuildPoly(const polfile::Model& model, CGameTextureManager& textures, const std::string& opr = "",
                         ISurfaceFactory* factory = nullptr, IGraph* graph = nullptr)
{
    const std::vector<unsigned char> pol = polfile::Write(model);
    PolyPtr data(new CPolyData("Model\\Test", &textures, nullptr));
    if (!data->Build(opr.size(), pol.data(), pol.size(), opr.empty() ? nullptr : opr.data(), "Model\\Test\\Test.pol",
                     factory, graph))
        return nullptr;
    return data;
}

// Every text shown, apart.
inline std::string Shown(const testsupport::SealErrorCapture& boxes)
{
    std::string all;
    for (const auto& text : boxes.texts)
        all += (all.empty() ? "" : "\n--\n") + text;
    return all;
}

// One object "name" over the material: a strip of `faces` triangles over
// faces + 2 vertices along x.
inline polfile::Object Strip(const std::string& name, std::int32_t material, int faces)
{
    polfile::Object o;
    o.name = name;
    o.material = material;
    for (int i = 0; i < faces + 2; ++i)
        o.vertices.push_back({float(i), float(i & 1), 0, {}});
    o.uv1 = {0, 0, 1, 0, 0, 1};
    o.colours.emplace_back();
    o.faces.resize(static_cast<std::size_t>(faces));
    for (int f = 0; f < faces; ++f)
        for (int c = 0; c < 3; ++c) {
            o.faces[static_cast<std::size_t>(f)].v[c] = f + c;
            o.faces[static_cast<std::size_t>(f)].uv1[c] = c;
        }
    return o;
}

class ModelTest : public testing::Test {
protected:
    // Null when the build fails.
    PolyPtr Build(const polfile::Model& model) { return BuildPoly(model, textures); }
    std::string Shown() const { return modelrig::Shown(boxes); }

    testsupport::SealErrorCapture boxes;
    testtextures::Pictures pictures{{{"Model\\Test\\tex.png", {4, 4, false}},
                                     {"Model\\Test\\tex[1].png", {4, 4, false}},
                                     {"Model\\Test\\tex[2].png", {2, 2, false}},
                                     {"Model\\Test\\light.png", {4, 4, false}},
                                     {"Model\\Test\\normal.png", {4, 4, false}}}};
    CGameTextureManager& textures = *pictures.manager;
};

} // namespace sealengine::modelrig
