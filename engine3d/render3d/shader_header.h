#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace sealengine {

// The variant header of a shader key: one constant per key field, read by the
// shared GLSL sources, so every variant of a class compiles from one text.
// Header-only: the archive writer under tools/ builds the same text.
inline std::string BuildShaderHeader(std::uint32_t key)
{
    const auto bits = [key](int first, int count) { return static_cast<int>((key >> first) & ((1u << count) - 1)); };
    const struct {
        const char* format;
        int value;
    } lines[] = {
        {"const int nShaderModel\t\t= %d;\r\n", bits(3, 1) ? 30 : 20},
        {"const int nShadowMode\t\t= %d;\r\n", bits(20, 1)},
        {"const int nBumpMode\t\t= %d;\r\n", bits(17, 2)},
        {"const int nSpecularMode\t= %d;\r\n", bits(22, 1)},
        {"const int nFog\t\t\t\t= %d;\r\n", bits(13, 1)},
        {"const int nLightMap\t\t= %d;\r\n", bits(12, 1)},
        {"const int nZ\t\t\t\t= %d;\r\n", bits(9, 1)},
        {"const int nLighting\t\t= %d;\r\n", bits(7, 1)},
        {"const int nSoftFogEdge\t\t= %d;\r\n", bits(16, 1)},
        {"const int TextureLapping\t= %d;\r\n", bits(5, 2)},
        {"const int nTexture\t\t\t= %d;\r\n", bits(4, 1)},
        {"const int nDebug\t\t\t= %d;\r\n", bits(10, 2)},
        {"const int nVertexOperation\t= %d;\r\n", bits(14, 1)},
        {"const int nEnvMapping\t\t= %d;\r\n", bits(8, 1)},
        {"const int SkyDome\t\t\t= %d;\r\n", bits(15, 1)},
        {"const int ZOffset\t\t\t= %d;\r\n", bits(19, 1)},
        {"const int Grayscale\t\t\t= %d;\r\n", bits(21, 1)},
        {"const int Edge\t\t\t\t= %d;\r\n", bits(23, 1)},
    };
    std::string header;
    char line[64];
    for (const auto& l : lines) {
        std::snprintf(line, sizeof line, l.format, l.value);
        header += line;
    }
    if (bits(16, 1))
        header += "\r\n#define SOFTFOGEDGE\r\n";
    return header;
}

} // namespace sealengine
