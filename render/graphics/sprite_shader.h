#pragma once
#include <cstdint>
#include <map>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/shaderarchive/shader_archive.h"

namespace graphengine {

class CGraphEngine;

// The sprite shaders of the built-in archive ("SLK" resource 143): pixel
// shaders 0–127 by draw type and flags, vertex shaders 128–132, pixel shaders
// 256–511 selecting among texture stages; each is created on first use and kept.
class CSpriteShader {
public:
    CSpriteShader() = default;
    virtual ~CSpriteShader();

    bool LoadFromResource(InstanceHandle module, CGraphEngine* engine);
    void Clear(); // releases the shaders, closes the archive, forgets the engine
    bool Set(bool transformed, int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor,
             bool masked, float maskLeft, float maskTop, float maskRight, float maskBottom, float maskWidth,
             float maskHeight, int targetWidth, int targetHeight);
    // Unmasked, over 2, 4, 8 or 16 texture stages, with vertex shader 132.
    bool SetStages(int stages, int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor);
    static constexpr int kMostStages = 16;

    // Shader ids of the arguments.
    static int VertexShaderId(bool transformed, bool masked) { return 128 + 2 * masked + transformed; }
    static int PixelShaderId(int drawType, bool textureAlpha, std::uint32_t color, std::uint32_t addColor, bool masked);
    static int BlendModeOf(int drawType, bool textureAlpha, std::uint32_t color, bool masked);
    // The shader of `stages` stages, -1 for a count without one.
    static int StagesPixelShaderId(int stages, int drawType, bool textureAlpha, std::uint32_t color,
                                   std::uint32_t addColor);
    static constexpr int kStagesVertexShader = 132;

private:
    // Sets pixel shader `id` with the colour registers; null when it fails.
    IPixelShader* SetPixel(int id, std::uint32_t color, std::uint32_t addColor);
    IVertexShader* Vertex(int id);
    IPixelShader* Pixel(int id);

    CGraphEngine* engine_ = nullptr;
    shaderarchive::CShaderArchive archive_;
    std::map<int, RefPtr<IVertexShader>> vertexShaders_;
    std::map<int, RefPtr<IPixelShader>> pixelShaders_;
};

} // namespace graphengine
