#include "tools/slkpack/slk_writer.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/bytes/byte_writer.h"
#include "base/zlib/deflate.h"
#include "engine3d/render3d/shader_header.h"
#include "platform/gfx/gfx.h"

namespace slkpack {

namespace {

bool ReadWhole(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

constexpr char kInclude[] = "#include";

// The name of an include line (#include "name", nothing else on it), or empty
// for a line that is none; malformed is set for one that starts like one.
std::string IncludedName(const std::string& line, bool& malformed)
{
    malformed = false;
    if (line.rfind(kInclude, 0) != 0)
        return {};
    const std::size_t open = sizeof kInclude; // one space after the word
    malformed = line.size() < open + 2 || line[open - 1] != ' ' || line[open] != '"' || line.back() != '"';
    if (malformed)
        return {};
    std::string name = line.substr(open + 1, line.size() - open - 2);
    malformed = name.empty() || name.find_first_of("/\\\"") != std::string::npos || name == "." || name == "..";
    return malformed ? std::string() : name;
}

// Appends source (read from path) to text with its include lines expanded;
// an included file (nested) may include nothing.
bool Expand(const std::string& source, const std::string& path, bool nested, std::string& text, std::string& error)
{
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t end = std::min(source.find('\n', at), source.size());
        const std::string line = source.substr(at, end - at);
        const std::size_t next = end < source.size() ? end + 1 : end;
        bool malformed = false;
        const std::string name = IncludedName(line, malformed);
        if (malformed)
            return error = path + ": a malformed include: " + line, false;
        if (name.empty()) {
            text.append(source, at, next - at);
            at = next;
            continue;
        }
        if (nested)
            return error = path + " includes " + name + "; an included file includes nothing", false;
        std::string included;
        if (!ReadWhole(folder + name, included))
            return error = "cannot read " + folder + name + ", included by " + path, false;
        if (!Expand(included, folder + name, true, text, error))
            return false;
        if (next > end && !included.empty() && included.back() != '\n')
            text += '\n';
        at = next;
    }
    return true;
}

} // namespace

bool ReadShaderSource(const std::string& path, std::string& text, std::string& error)
{
    std::string source;
    if (!ReadWhole(path, source))
        return error = "cannot read " + path, false;
    std::string expanded;
    if (!Expand(source, path, false, expanded, error))
        return false;
    text = std::move(expanded);
    return true;
}

std::vector<unsigned char> WriteArchive(const std::vector<Entry>& entries, std::uint32_t version)
{
    std::vector<std::vector<unsigned char>> stored;
    std::vector<bool> packed; // an entry that did not deflate is stored, and marked, raw
    for (const Entry& e : entries) {
        std::vector<unsigned char> bytes;
        const bool deflated = e.packed && nutria::Deflate(e.data.data(), e.data.size(), 9, bytes);
        if (!deflated)
            bytes = e.data;
        stored.push_back(std::move(bytes));
        packed.push_back(deflated);
    }
    const std::uint32_t tableSize = 4 + 20 * static_cast<std::uint32_t>(entries.size());
    std::uint32_t offset = 12 + tableSize;
    bytes::CByteWriter w;
    w.WriteBytes("SLK", 4);
    w.WriteU32(version);
    w.WriteU32(tableSize);
    w.WriteU32(static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        w.WriteU32((entries[i].variant ? 2 : 0) + (packed[i] ? 1 : 0));
        w.WriteU32(offset);
        w.WriteU32(static_cast<std::uint32_t>(stored[i].size()));
        w.WriteU32(static_cast<std::uint32_t>(entries[i].data.size()));
        w.WriteU32(static_cast<std::uint32_t>(entries[i].id));
        offset += static_cast<std::uint32_t>(stored[i].size());
    }
    for (const auto& bytes : stored)
        w.WriteBytes(bytes.data(), bytes.size());
    return w.GetBuffer();
}

std::string SpritePixelDefines(int id)
{
    const int stages = id >= 256 ? 2 << ((id - 256) >> 6) : 1;
    if (stages > 1)
        id &= 63;
    std::string s = "#define SPRITE_DRAW_TYPE " + std::to_string(id & 3) + "\n";
    s += "#define SPRITE_CONST_ALPHA " + std::to_string((id >> 2) & 1) + "\n";
    s += "#define SPRITE_TEXTURE_ALPHA " + std::to_string((id >> 3) & 1) + "\n";
    s += "#define SPRITE_ADD " + std::to_string((id >> 4) & 1) + "\n";
    s += "#define SPRITE_MULTIPLY " + std::to_string((id >> 5) & 1) + "\n";
    s += "#define SPRITE_MASK " + std::to_string((id >> 6) & 1) + "\n";
    if (stages > 1)
        s += "#define SPRITE_STAGES " + std::to_string(stages) + "\n";
    return s;
}

std::string SpriteVertexDefines(int id)
{
    if (id == 132)
        return "#define SPRITE_TRANSFORMED 1\n#define SPRITE_MASK 0\n#define SPRITE_STAGES 1\n";
    const int bits = id - 128;
    return "#define SPRITE_TRANSFORMED " + std::to_string(bits & 1) + "\n#define SPRITE_MASK " +
        std::to_string((bits >> 1) & 1) + "\n";
}

std::vector<Entry> SpriteShaderEntries(const std::string& vertexSource, const std::string& pixelSource)
{
    namespace gfx = platform::gfx;
    std::vector<Entry> entries;
    for (int id = 0; id < 128; ++id)
        entries.push_back({id, gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, SpritePixelDefines(id) + pixelSource)});
    for (int id = 128; id <= 132; ++id)
        entries.push_back({id, gfx::MakeShaderBlob(gfx::ShaderStage::Vertex, SpriteVertexDefines(id) + vertexSource)});
    for (int id = 256; id < 512; ++id)
        entries.push_back({id, gfx::MakeShaderBlob(gfx::ShaderStage::Pixel, SpritePixelDefines(id) + pixelSource)});
    return entries;
}

std::vector<unsigned char> VariantRecord(int stage, std::int32_t sourceId, const std::string& header)
{
    bytes::CByteWriter w;
    const unsigned char tag[4] = {static_cast<unsigned char>(stage), 0, 0, 0};
    w.WriteBytes(tag, 4);
    w.WriteU32(static_cast<std::uint32_t>(sourceId));
    w.WriteBytes(header.data(), header.size());
    return w.GetBuffer();
}

// Every material key the draw state can form: the fields as the shader parameters set them, the
// exclusions applied in their order, then the shader model chosen and packed with kind 3.
std::vector<std::uint32_t> MaterialShaderKeys()
{
    std::vector<bool> seen(1u << 24);
    std::vector<std::uint32_t> keys;
    for (std::uint32_t flags = 0; flags < (1u << 15); ++flags) {
        const auto bit = [flags](int i) { return static_cast<std::uint32_t>((flags >> i) & 1); };
        for (std::uint32_t inBump = 0; inBump < 4; ++inBump)
            for (std::uint32_t inLapping = 0; inLapping < 4; ++inLapping)
                for (std::uint32_t debug = 0; debug < 4; ++debug) {
                    std::uint32_t shadow = bit(0), fog = bit(1), lightMap = bit(2), z = bit(3), lighting = bit(4),
                                  softFog = bit(5), texture = bit(6), vertexOp = bit(7), env = bit(8), sky = bit(9),
                                  zOffset = bit(10), specular = bit(11), gray = bit(12), edge = bit(13), bump = inBump,
                                  lapping = inLapping;
                    const bool model3Available = bit(14);
                    if (sky)
                        lighting = texture = 0;
                    if (softFog)
                        bump = 0;
                    if (edge)
                        lighting = texture = 0;
                    if (debug == 2)
                        bump = fog = texture = softFog = 0;
                    if (debug == 3)
                        fog = lightMap = env = softFog = 0;
                    if (!lighting)
                        fog = specular = bump = 0;
                    if (!texture)
                        lightMap = lapping = env = bump = 0;
                    const std::uint32_t model3 = model3Available && (bump >= 1 || specular || softFog);
                    if (!model3)
                        bump = specular = softFog = 0;
                    const std::uint32_t key = edge << 23 | specular << 22 | gray << 21 | shadow << 20 | zOffset << 19 |
                        bump << 17 | softFog << 16 | sky << 15 | vertexOp << 14 | fog << 13 | lightMap << 12 |
                        debug << 10 | z << 9 | env << 8 | lighting << 7 | lapping << 5 | texture << 4 | model3 << 3 | 3;
                    if (!seen[key]) {
                        seen[key] = true;
                        keys.push_back(key);
                    }
                }
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<Entry> MaterialShaderEntries(const std::string& vertexSource, const std::string& pixelSource)
{
    std::vector<Entry> entries;
    entries.push_back({kMaterialVertexSource, {vertexSource.begin(), vertexSource.end()}});
    entries.push_back({kMaterialPixelSource, {pixelSource.begin(), pixelSource.end()}});
    for (const std::uint32_t key : MaterialShaderKeys()) {
        const std::string header = sealengine::BuildShaderHeader(key);
        entries.push_back(
            {static_cast<std::int32_t>(key), VariantRecord(0, kMaterialVertexSource, header), true, true});
        entries.push_back(
            {static_cast<std::int32_t>(key | 4), VariantRecord(1, kMaterialPixelSource, header), true, true});
    }
    return entries;
}

const std::vector<BlurVariant>& BlurVariants()
{
    static const std::vector<BlurVariant> blurs = {
        {"ps_shadeoff5g.fx", 15, 5, false},
        {"ps_shadeoff11w.fx", 13, 11, true},
        {"ps_shadeoff3w.fx", 11, 3, true},
    };
    return blurs;
}

std::uint32_t BlurKey(const BlurVariant& blur) { return static_cast<std::uint32_t>(blur.number) * 2 * 8 + 5; }

std::string BlurHeader(int taps, bool weighted)
{
    return "const int nTaps\t\t\t\t= " + std::to_string(taps) +
        ";\r\nconst int nWeighted\t\t\t= " + std::to_string(weighted ? 1 : 0) + ";\r\n";
}

std::vector<Entry> ShadowShaderEntries(const std::string& casterSource, const std::string& shadowSource,
                                       const std::string& blurSource)
{
    std::vector<Entry> entries;
    entries.push_back({kShadowCasterVertexSource, {casterSource.begin(), casterSource.end()}});
    entries.push_back({kShadowPixelSource, {shadowSource.begin(), shadowSource.end()}});
    entries.push_back({kBlurPixelSource, {blurSource.begin(), blurSource.end()}});
    for (const std::uint32_t key : {2u, 2u | 1u << 14})
        entries.push_back({static_cast<std::int32_t>(key),
                           VariantRecord(0, kShadowCasterVertexSource, sealengine::BuildShaderHeader(key)), true,
                           true});
    entries.push_back({6, VariantRecord(1, kShadowPixelSource, sealengine::BuildShaderHeader(6)), true, true});
    for (const BlurVariant& blur : BlurVariants())
        entries.push_back({static_cast<std::int32_t>(BlurKey(blur)),
                           VariantRecord(1, kBlurPixelSource, BlurHeader(blur.taps, blur.weighted)), true, true});
    return entries;
}

std::uint32_t PostEffectKey(int number, bool model3)
{
    return static_cast<std::uint32_t>(number) << 4 | (model3 ? 8u : 0u) | 5u;
}

std::vector<Entry> PostEffectEntries(const std::string& dofSource, const std::string& ssaoSource)
{
    std::vector<Entry> entries;
    entries.push_back({kDofPixelSource, {dofSource.begin(), dofSource.end()}});
    entries.push_back({kSsaoPixelSource, {ssaoSource.begin(), ssaoSource.end()}});
    // The numbers of "ps_dof.fx" and "ps_ssao.fx"; the sources need no header of their own.
    entries.push_back({static_cast<std::int32_t>(PostEffectKey(10, false)),
                       VariantRecord(1, kDofPixelSource, "// ps_dof.fx\r\n"), true, true});
    entries.push_back({static_cast<std::int32_t>(PostEffectKey(9, true)),
                       VariantRecord(1, kSsaoPixelSource, "// ps_ssao.fx\r\n"), true, true});
    return entries;
}

namespace {

void AppendBytes(std::string& s, const char* name, const std::vector<unsigned char>& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    s += "const unsigned char ";
    s += name;
    s += "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        s += i % 16 == 0 ? "\n    " : " ";
        s += "0x";
        s += kHex[bytes[i] >> 4];
        s += kHex[bytes[i] & 15];
        s += ',';
    }
    s += "\n};\n";
}

} // namespace

std::string RegistrationSource(const std::vector<unsigned char>& archive, const std::string& bicubicSource)
{
    std::string s = "// Generated by tools/slkpack from the shader sources; do not edit.\n"
                    "#include \"platform/module/resources.h\"\n"
                    "#include \"render/graphics/builtin_shaders.h\"\n\n"
                    "namespace {\n";
    AppendBytes(s, "kArchive", archive);
    if (!bicubicSource.empty())
        AppendBytes(s, "kBicubic", platform::gfx::MakeShaderBlob(platform::gfx::ShaderStage::Pixel, bicubicSource));
    s += "} // namespace\n\nnamespace graphengine {\n\nvoid RegisterBuiltInShaderArchive()\n{\n"
         "    platform::module::RegisterResource(\"SLK\", 143, kArchive, sizeof kArchive);\n";
    if (!bicubicSource.empty())
        s += "    platform::module::RegisterResource(\"PSO\", 106, kBicubic, sizeof kBicubic);\n";
    s += "}\n\n} // namespace graphengine\n";
    return s;
}

} // namespace slkpack
