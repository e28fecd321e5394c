/*
 * Picks, loads and binds the shaders that draw sprites, with their constants and blend mode.
 * LoadFromResource opens the archive; after that, Set and SetStages turn the drawing arguments
 * into shader ids, and Load creates each shader the first time its id is asked for. The same
 * arguments decide the pixel shader's id, the constants it is sent and the blend mode, so the
 * three must change together.
 */
#include "render/graphics/sprite_shader.h"

#include <utility>
#include <vector>

#include "platform/module/resources.h"
#include "render/graphics/graph_engine.h"

namespace graphengine {

namespace {

constexpr int kResourceNumber = 143;
constexpr float kInverse255 = 1.0f / 255.0f; // the single-precision value

// Takes eight bits from `shift` up and scales them to 0–1: 0x80 becomes 128 / 255, about 0.502.
float Channel(std::uint32_t color, int shift) { return static_cast<float>((color >> shift) & 0xFF) * kInverse255; }

} // namespace

CSpriteShader::~CSpriteShader() { Clear(); }

void CSpriteShader::Clear()
{
    // Vertex shaders first, each map in id order.
    for (auto& [id, shader] : vertexShaders_)
        shader.Reset();
    for (auto& [id, shader] : pixelShaders_)
        shader.Reset();
    vertexShaders_.clear();
    pixelShaders_.clear();
    archive_.Clear();
    engine_ = nullptr;
}

// Starts from an empty state, and engine_ is set last. After a failure it is null, so Load returns
// null and no sprite shader is set.
bool CSpriteShader::LoadFromResource(InstanceHandle module, CGraphEngine* engine)
{
    Clear();
    platform::module::Resource resource;
    if (!platform::module::FindResource(module, "SLK", kResourceNumber, resource) || !resource.data ||
        resource.size == 0)
        return false;
    const std::vector<unsigned char> copy(resource.data, resource.data + resource.size);
    if (copy.empty() || !archive_.OpenMemory(copy))
        return false;
    engine_ = engine;
    return true;
}

// Each flag adds its own bit above the draw type, so for types 0 to 3 no two combinations share an
// id. Type 1 with colour 0x80FFFFFF, texture alpha, no added colour and a mask gives 1 + 4 + 8 +
// 64 = 77.
int CSpriteShader::PixelShaderId(int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor,
                                 bool masked)
{
    int id = drawType;
    if ((color >> 24) != 255)
        id += 4;
    if (textureAlpha)
        id += 8;
    if (addColor & 0xFFFFFF)
        id += 16;
    if ((color & 0xFFFFFF) != 0xFFFFFF)
        id += 32;
    if (masked)
        id += 64;
    return id;
}

int CSpriteShader::BlendModeOf(int drawType, bool textureAlpha, std::uint32_t color, bool masked)
{
    // One source of transparency is enough to leave the opaque modes: texture alpha, a colour
    // alpha below 255, or a mask. Draw type 1 gives mode 2 when opaque and 3 otherwise; types 2
    // and 3 ignore this.
    const bool opaque = !textureAlpha && (color >> 24) == 255 && !masked;
    switch (drawType) {
    case 0: return opaque ? 0 : 1;
    case 1: return opaque ? 2 : 3;
    case 2: return 5;
    default: return 4;
    }
}

namespace {

// A shader of the archive, created on first use and kept in the map.
template <class Shader>
Shader* Load(std::map<int, RefPtr<Shader>>& made, int id, shaderarchive::CShaderArchive& archive, CGraphEngine* engine,
             Shader* (CGraphEngine::*create)())
{
    const auto found = made.find(id);
    if (found != made.end())
        return found->second.Get();
    std::vector<unsigned char> code;
    // Failures are not stored in the map, so a later call with the same id tries again.
    if (!engine || !archive.ReadEntry(id, code))
        return nullptr;
    auto shader = RefPtr<Shader>::Adopt((engine->*create)());
    if (!shader || !shader->Create(code.data(), static_cast<int>(code.size())))
        return nullptr;
    // The map keeps the reference; the returned pointer is borrowed and must not be used after
    // Clear.
    return (made[id] = std::move(shader)).Get();
}

} // namespace

IVertexShader* CSpriteShader::Vertex(int id)
{
    return Load(vertexShaders_, id, archive_, engine_, &CGraphEngine::CreateVertexShader);
}

IPixelShader* CSpriteShader::Pixel(int id)
{
    return Load(pixelShaders_, id, archive_, engine_, &CGraphEngine::CreatePixelShader);
}

// SetShader comes first because it empties the constant cache. The colour is sent under the
// conditions that add 4 or 32 to the id, and the added colour under the one that adds 16, so a
// plain white opaque sprite sends neither.
IPixelShader* CSpriteShader::SetPixel(int id, std::uint32_t color, std::uint32_t addColor)
{
    IPixelShader* ps = Pixel(id);
    if (!ps || !ps->SetShader())
        return nullptr;
    if (((color & 0xFFFFFF) != 0xFFFFFF || (color >> 24) != 255) &&
        !ps->SetVector(0, Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24)))
        return nullptr;
    if ((addColor & 0xFFFFFF) &&
        !ps->SetVector(1, Channel(addColor, 16), Channel(addColor, 8), Channel(addColor, 0), 0.0f))
        return nullptr;
    return ps;
}

bool CSpriteShader::Set(bool transformed, int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor,
                        bool masked, float maskLeft, float maskTop, float maskRight, float maskBottom, float maskWidth,
                        float maskHeight, int targetWidth, int targetHeight)
{
    if (drawType < 0 || drawType > 3)
        return false;
    IVertexShader* vs = Vertex(VertexShaderId(transformed, masked));
    if (!vs || !vs->SetShader())
        return false;
    const float tw = static_cast<float>(targetWidth), th = static_cast<float>(targetHeight);
    // For a 640 by 480 target this is 320, -240, 320, 240. Multiplying by the first pair and
    // adding the second takes x from -1..1 to 0..640 and y from 1..-1 to 0..480.
    if (masked && !vs->SetVector(0, tw * 0.5f, -th * 0.5f, tw * 0.5f, th * 0.5f))
        return false;
    IPixelShader* ps = SetPixel(PixelShaderId(drawType, textureAlpha, color, addColor, masked), color, addColor);
    if (!ps)
        return false;
    if (masked &&
        (!ps->SetVector(2, maskLeft, maskTop, maskRight, maskBottom) ||
         !ps->SetVector(3, 1.0f / maskWidth, 1.0f / maskHeight, 0.0f, 0.0f)))
        return false;
    return engine_->SetBlendMode(BlendModeOf(drawType, textureAlpha, color, masked));
}

int CSpriteShader::StagesPixelShaderId(int stages, int drawType, bool textureAlpha, std::uint32_t color,
                                       std::uint32_t addColor)
{
    // Finds the power of two: 2, 4, 8 and 16 stages give blocks 0 to 3, and other counts end at 4
    // and are refused. Eight stages start at 256 + 64 * 2 = 384.
    int block = 0;
    while (block < 4 && (2 << block) != stages)
        ++block;
    if (block == 4)
        return -1;
    // Without a mask the inner id is at most 3 + 4 + 8 + 16 + 32 = 63, so it stays inside its
    // block of 64 as long as the draw type is 0 to 3.
    return 256 + 64 * block + PixelShaderId(drawType, textureAlpha, color, addColor, false);
}

bool CSpriteShader::SetStages(int stages, int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor)
{
    const int id = StagesPixelShaderId(stages, drawType, textureAlpha, color, addColor);
    if (id < 0 || drawType < 0 || drawType > 3)
        return false;
    IVertexShader* vs = Vertex(kStagesVertexShader);
    if (!vs || !vs->SetShader() || !SetPixel(id, color, addColor))
        return false;
    return engine_->SetBlendMode(BlendModeOf(drawType, textureAlpha, color, false));
}

} // namespace graphengine
