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
    bool variant = false;            // a variant record (kinds 2 and 3), from VariantRecord
};

std::vector<unsigned char> WriteArchive(const std::vector<Entry>& entries, std::uint32_t version = 2);

// A GLSL source file's text with each line that reads #include "name" given
// the text of the file of that name beside it, as if written there: GLSL has
// no includes of its own. One level: an included file includes nothing.
// False, with the reason, for a file that cannot be read, a malformed
// include, a name that is not a plain file name, or a nested include.
bool ReadShaderSource(const std::string& path, std::string& text, std::string& error);

// The sprite shader set: pixel shaders 0–127 from the pixel source and vertex shaders 128–132 from
// the vertex source, each with the defines of its id before the source. Pixel shaders 256–511 select
// among 2, 4, 8 or 16 texture stages (256 + 64 k for 2 << k stages, plus the flags of an unmasked
// id), over vertex shader 132 (turned, passing each vertex's stage).
std::vector<Entry> SpriteShaderEntries(const std::string& vertexSource, const std::string& pixelSource);
std::string SpritePixelDefines(int id);
std::string SpriteVertexDefines(int id);

// A variant: its stage (0 vertex, 1 pixel), the id of the source entry it shares and its own header.
std::vector<unsigned char> VariantRecord(int stage, std::int32_t sourceId, const std::string& header);

// The 3D engine's material shaders as "Data\Shader.slk" holds them: the shared vertex and pixel
// sources under ids -1 and -2, and for every key the draw state can form a vertex variant (the key)
// and a pixel variant (the key with bit 2), each carrying only the key's header.
constexpr std::int32_t kMaterialVertexSource = -1;
constexpr std::int32_t kMaterialPixelSource = -2;
std::vector<std::uint32_t> MaterialShaderKeys();
std::vector<Entry> MaterialShaderEntries(const std::string& vertexSource, const std::string& pixelSource);

// The shadow map's shaders beside them: the caster vertex source (id -3) with variants for keys 2
// and 16386, the shadow pixel source (id -4) with key 6, and the blur pixel source (id -5) with
// one variant per blur the engine draws, keyed like "ps_shadeoff5g.fx" for shader model 2.0 and
// carrying nTaps and nWeighted.
constexpr std::int32_t kShadowCasterVertexSource = -3;
constexpr std::int32_t kShadowPixelSource = -4;
constexpr std::int32_t kBlurPixelSource = -5;
struct BlurVariant {
    const char* name;
    int number; // the file's post-effect number
    int taps;
    bool weighted;
};
const std::vector<BlurVariant>& BlurVariants();
std::uint32_t BlurKey(const BlurVariant& blur);
std::string BlurHeader(int taps, bool weighted);
std::vector<Entry> ShadowShaderEntries(const std::string& casterSource, const std::string& shadowSource,
                                       const std::string& blurSource);

// The screen-space effects' pixel shaders: depth of field (source id -6, one variant keyed like
// "ps_dof.fx" for shader model 2.0) and SSAO (source id -7, "ps_ssao.fx" for shader model 3.0).
constexpr std::int32_t kDofPixelSource = -6;
constexpr std::int32_t kSsaoPixelSource = -7;
// The post-effect key of a file's number: number << 4, bit 3 for shader model 3.0, kind 5.
std::uint32_t PostEffectKey(int number, bool model3);
std::vector<Entry> PostEffectEntries(const std::string& dofSource, const std::string& ssaoSource);

// C++ source registering the archive as the module's "SLK" resource 143 and, when given, the bicubic
// pixel shader's source as the "PSO" resource 106 (a shader program blob).
std::string RegistrationSource(const std::vector<unsigned char>& archive, const std::string& bicubicSource = {});

} // namespace slkpack
