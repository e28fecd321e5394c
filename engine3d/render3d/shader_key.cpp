/*
 * Maps post-effect file names to shader keys and back through one fixed table. GetKey places the
 * file's number above the model bit and the kind, and GetName reads that number out of the key
 * again, ignoring the model.
 */
#include "engine3d/render3d/shader_key.h"

#include <map>

namespace sealengine {
namespace {

struct PostEffectFile {
    int number;
    const char* name;
};

// Numbers must stay within 1-15: the key gives them four bits, and 0 is left without a file.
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
    // For example ps_ssao.fx (9) with model 30 gives (9 * 2 + 1) * 8 + 5 = 157, or 0x9D: number 9
    // in bits 4-7, bit 3 set, kind 5.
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

} // namespace sealengine
