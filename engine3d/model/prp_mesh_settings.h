#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sealengine {

// The settings of one poly mesh that its model's ".opr" property text
// writes, with the values a new mesh has.
struct CPRPMeshSettings {
    bool drawShadow = true;
    bool zWrite = true;
    float uvScroll[2] = {0.0f, 0.0f};
    float specularColor[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float specularPower = 0.0f;
    float parallaxScale = 0.1f;
    float reliefScale = 0.1f;
    bool heightDetection = false;
    std::int32_t additive = 0; // 1 for additive blending
    bool combinable = true;
    bool skyDome = false;

    bool operator==(const CPRPMeshSettings&) const = default;
};

// One mesh as the property text sees it: its name and the settings to write.
struct PRPMeshTarget {
    std::string_view name;
    CPRPMeshSettings* settings = nullptr;
};

// The meshes one definition acts on: every mesh for an empty selector,
// otherwise those whose name equals the selector (or contains it, with
// contains), compared byte for byte.
std::vector<CPRPMeshSettings*> SelectPRPMeshes(std::span<const PRPMeshTarget> meshes, std::string_view selector,
                                               bool contains);

// Parses an ".opr" text and writes its definitions, in text order, into the
// meshes. False when the text does not parse (reported; nothing written),
// when a definition's values do not fit its key (silently) or when a name is
// no key (reported); settings written before the stop stay.
bool ApplyPRPProperties(const char* text, std::size_t length, std::span<const PRPMeshTarget> meshes);

} // namespace sealengine
