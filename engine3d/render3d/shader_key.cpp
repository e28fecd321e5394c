#include "engine3d/render3d/shader_key.h"

#include <map>

namespace sealengine {
namespace {

struct PostEffectFile {
    int number;
    const char* name;
};

constexpr PostEffectFile kPostEffectFiles[] = {
    {1, "ps_brightness.fx"},   {2, "ps_pcf3x3.fx"},       {3, "ps_shadeoff3.fx"},   {4, "ps_shadeoff5.fx"},
    {5, "ps_shadeoff7.fx"},    {6, "ps_shadeoff9.fx"},    {7, "ps_shadeoff11.fx"},  {8, "ps_shadeoff.fx"},
    {9, "ps_ssao.fx"},         {10, "ps_dof.fx"},         {11, "ps_shadeoff3w.fx"}, {12, "ps_shadeoff5w.fx"},
    {13, "ps_shadeoff11w.fx"}, {14, "ps_shadeoff15w.fx"}, {15, "ps_shadeoff5g.fx"},
};

unsigned Bits(ShaderKey key, int low, int count) { return (key >> low) & ((1u << count) - 1); }

} // namespace

ShaderKey CShaderNumber::GetKey(const std::string& name, int shaderModel) const
{
    std::map<std::string, int> table;
    for (const PostEffectFile& file : kPostEffectFiles)
        table.emplace(file.name, file.number);
    const auto found = table.find(name);
    if (found == table.end())
        return 0;
    const ShaderKey model = shaderModel == 30 ? 1 : 0;
    return ((static_cast<ShaderKey>(found->second) * 2 + model) * 8) + kPostEffectKind;
}

std::string CShaderNumber::GetName(ShaderKey key) const
{
    if ((key & 3) != 1)
        return {};
    const int number = static_cast<int>(Bits(key, 4, 4));
    for (const PostEffectFile& file : kPostEffectFiles)
        if (file.number == number)
            return file.name;
    return {};
}

std::string BuildShaderKeyHeader(ShaderKey key)
{
    struct Line {
        const char* declaration;
        int value;
    };
    const Line lines[] = {
        {"const int nShaderModel\t\t= ", Bits(key, 3, 1) ? 30 : 20},
        {"const int nShadowMode\t\t= ", int(Bits(key, 20, 1))},
        {"const int nBumpMode\t\t= ", int(Bits(key, 17, 2))},
        {"const int nSpecularMode\t= ", int(Bits(key, 22, 1))},
        {"const int nFog\t\t\t\t= ", int(Bits(key, 13, 1))},
        {"const int nLightMap\t\t= ", int(Bits(key, 12, 1))},
        {"const int nZ\t\t\t\t= ", int(Bits(key, 9, 1))},
        {"const int nLighting\t\t= ", int(Bits(key, 7, 1))},
        {"const int nSoftFogEdge\t\t= ", int(Bits(key, 16, 1))},
        {"const int TextureLapping\t= ", int(Bits(key, 5, 2))},
        {"const int nTexture\t\t\t= ", int(Bits(key, 4, 1))},
        {"const int nDebug\t\t\t= ", int(Bits(key, 10, 2))},
        {"const int nVertexOperation\t= ", int(Bits(key, 14, 1))},
        {"const int nEnvMapping\t\t= ", int(Bits(key, 8, 1))},
        {"const int SkyDome\t\t\t= ", int(Bits(key, 15, 1))},
        {"const int ZOffset\t\t\t= ", int(Bits(key, 19, 1))},
        {"const int Grayscale\t\t\t= ", int(Bits(key, 21, 1))},
        {"const int Edge\t\t\t\t= ", int(Bits(key, 23, 1))},
    };
    std::string header;
    for (const Line& line : lines)
        header.append(line.declaration).append(std::to_string(line.value)).append(";\r\n");
    if (Bits(key, 16, 1))
        header += "\r\n#define SOFTFOGEDGE\r\n";
    return header;
}

} // namespace sealengine
