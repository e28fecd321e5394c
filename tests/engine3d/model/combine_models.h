#pragma once
// Models for texture-combining tests: quads with UVs inside the texture over
// materials naming single pictures, written by the model file writer.
#include <string>
#include <vector>

#include "tools/polc/pol_writer.h"

namespace sealengine::combinemodels {

// First-UV corners of the quad in engine terms (the file stores v - 1).
inline constexpr float kInside[8] = {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};

// One object of a quad (two faces) over the material, its UVs given as the
// engine reads them.
inline polfile::Slot Quad(const std::string& name, std::int32_t material, const float (&uv)[8] = kInside)
{
    polfile::Slot slot;
    polfile::Object& o = slot.object;
    o.name = name;
    o.material = material;
    for (int i = 0; i < 4; ++i) {
        o.vertices.push_back({float(i & 1), float(i >> 1), 0, {}});
        o.uv1.push_back(uv[2 * i]);
        o.uv1.push_back(uv[2 * i + 1] - 1.0f);
    }
    o.colours.emplace_back();
    o.faces.resize(2);
    const int corners[2][3] = {{0, 1, 2}, {1, 3, 2}};
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
            o.faces[f].v[c] = o.faces[f].uv1[c] = corners[f][c];
    return slot;
}

inline polfile::Material Textured(const std::string& name, std::vector<polfile::Texture> textures)
{
    polfile::Material m;
    m.name = name;
    m.textures = std::move(textures);
    return m;
}

// Materials over a.png and b.png and one quad over each.
inline polfile::Model TwoTextured()
{
    polfile::Model model;
    model.materials = {Textured("ma", {{"a.png"}}), Textured("mb", {{"b.png"}})};
    model.slots = {Quad("a", 0), Quad("b", 1)};
    return model;
}

} // namespace sealengine::combinemodels
