#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes "SLK" shader archives: a header, the entry table and the entry data.
namespace slkpack {

struct Entry {
    std::int32_t id = 0;
    std::vector<unsigned char> data; // the unpacked bytes
    bool packed = true;              // zlib-packed (kind 1) or stored (kind 0)
};

std::vector<unsigned char> WriteArchive(const std::vector<Entry>& entries, std::uint32_t version = 2);

// The sprite shader set: pixel shaders 0–127 from the pixel source and vertex shaders 128–131 from
// the vertex source, each with the defines of its id before the source.
std::vector<Entry> SpriteShaderEntries(const std::string& vertexSource, const std::string& pixelSource);
std::string SpritePixelDefines(int id);
std::string SpriteVertexDefines(int id);

// C++ source registering the archive as the module's "SLK" resource 143 and, when given, the bicubic
// pixel shader's source as the "PSO" resource 106 (a shader program blob).
std::string RegistrationSource(const std::vector<unsigned char>& archive, const std::string& bicubicSource = {});

} // namespace slkpack
