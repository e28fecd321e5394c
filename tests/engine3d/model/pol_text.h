#pragma once
// Pieces of model text for the model writer's fixtures.
#include <string>

namespace sealengine::poltext {

// An upright quad facing -z (a pane) of the material, its bottom edge on
// y = 0 from -halfWidth to halfWidth at depth z, on the root bone.
inline std::string Pane(const std::string& name, int material, float halfWidth, float height, float z)
{
    const auto corner = [&](float x, float y) {
        return "  vertex " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + " 0 1\n";
    };
    return "object \"" + name + "\" " + std::to_string(material) + "\n" + corner(-halfWidth, 0) +
        corner(halfWidth, 0) + corner(-halfWidth, height) + corner(halfWidth, height) +
        "  uv1 0 0\n  uv1 1 0\n  uv1 1 -1\n  uv1 0 -1\n  colour 0xFFFFFFFF\n"
        "  face v 0 1 3 uv1 0 1 2 normals 0 0 -1 0 0 -1 0 0 -1\n"
        "  face v 0 3 2 uv1 0 2 3 normals 0 0 -1 0 0 -1 0 0 -1\nend\n";
}

} // namespace sealengine::poltext
