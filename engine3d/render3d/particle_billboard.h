#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/color_math.h"
#include "base/math/vector_math.h"

class IGraphEngine;
class ITexture;
class IVertexBuffer;

namespace sealengine {

class CGameTexture;
class CGameTextureManager;
class CLine;
class CParticleBillboardDrawer;
class CParticleEffect;
class CRenderer;

// One vertex of the billboards' shared buffer (position, normal, colour,
// texture coordinates: 36 bytes).
struct ParticleVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour; // ARGB, alpha in the top byte
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 36);

// What a billboard particle needs to build its quad this frame.
struct BillboardFrame {
    float age = 0;
    math::Vector3 position{0, 0, 0};
    math::Matrix4 rotation{}; // the scene object's turn, used without axes
    bool useAxes = true;      // span the quad by right and up
    math::Vector3 up{0, 1, 0};
    math::Vector3 right{1, 0, 0};
    math::Vector3 normal{0, 0, 1}; // the facing normal of the frame
    float halfWidth = 0, halfHeight = 0;
    float offsetX = 0, offsetY = 0;
    float rotationX = 0, rotationY = 0, rotationZ = 0; // degrees
    math::Color multiply{1, 1, 1, 1};
    math::Color add{0, 0, 0, 0};
    float alpha = 1;
    bool softFogEdge = true;
    float cameraDistance = 0;
};

// A billboard particle: its emitter's textures, the texture shown now, its
// blending and the six vertices of its quad, rebuilt every frame.
class CParticleBillboard {
public:
    static constexpr int kVertices = 6;

    CParticleBillboard();
    virtual ~CParticleBillboard();
    CParticleBillboard(const CParticleBillboard&) = delete;
    CParticleBillboard& operator=(const CParticleBillboard&) = delete;

    void SetGameTextureManager(CGameTextureManager* textures) { gameTextures_ = textures; }

    // Loads the emitter's textures from the effect's folder (a missing one
    // is reported and left out); false for an index outside the definition.
    bool Setup(int emitter, const CParticleEffect& effect);
    // The device textures of the records; main thread.
    bool PrepareTextures(IGraphEngine* engine);
    // The frame's step: picks the texture and, when one shows, joins the
    // drawer's list with a fresh quad.
    void Update(const BillboardFrame& frame, CParticleBillboardDrawer& drawer);
    // Sort order of the drawer's list: farther emitters first, then by
    // texture, blend type and add colour.
    static bool DrawsBefore(const CParticleBillboard& a, const CParticleBillboard& b);
    // Whether b can go into a's draw call.
    static bool SameBatch(const CParticleBillboard& a, const CParticleBillboard& b);
    // Draws triangles of the bound buffer with this billboard's texture and blending.
    bool DrawBatch(IGraphEngine* engine, CRenderer* renderer, IVertexBuffer* buffer, int firstVertex,
                   int triangles) const;
    // The quad's four edges as white lines.
    void AddOutlineLines(std::vector<CLine>& lines) const;
    void ReleaseTextures();
    void ReleaseTextureRecords();

    const std::array<ParticleVertex, kVertices>& GetVertices() const { return vertices_; }
    int GetTextureIndex() const { return textureIndex_; }
    int GetTextureCount() const { return int(records_.size()); }
    int GetBlendType() const { return blendType_; }
    // The CRC-32 of the current texture's name; 0 without one.
    std::uint32_t TextureCrc() const;
    // The vertex colour for the alpha and the multiply colour (its own alpha
    // unused): premultiplied unless the texture has an alpha plane.
    static std::uint32_t QuadColour(float alpha, const math::Color& multiply, bool hasAlpha);

private:
    void AddTexture(const std::string& path);
    void BuildQuad(const BillboardFrame& frame, bool hasAlpha);

    float textureFrames_ = 0;
    int blendType_ = 0;
    math::Color add_{0, 0, 0, 0};
    bool softFogEdge_ = true;
    std::array<ParticleVertex, kVertices> vertices_{};
    std::vector<RefPtr<CGameTexture>> records_;
    std::vector<RefPtr<ITexture>> textures_;
    int textureIndex_ = -1;
    CGameTextureManager* gameTextures_ = nullptr;
    float cameraDistance_ = 0;
};

// The frame's visible billboards of one effect view, written into one
// dynamic vertex buffer that only grows and drawn in batches of equal
// neighbours.
class CParticleBillboardDrawer {
public:
    CParticleBillboardDrawer();
    virtual ~CParticleBillboardDrawer();
    CParticleBillboardDrawer(const CParticleBillboardDrawer&) = delete;
    CParticleBillboardDrawer& operator=(const CParticleBillboardDrawer&) = delete;

    std::vector<const CParticleBillboard*>& List() { return list_; }
    // Stable sort of the list by CParticleBillboard::DrawsBefore.
    void Sort();
    // Makes or grows the buffer for the list; never shrinks it.
    bool PrepareVertexBuffer(IGraphEngine* engine);
    // Copies every listed billboard's quad, in list order, under one lock.
    bool FillVertexBuffer();
    // Draws the list in batches, in the transparent pass's states.
    bool Draw(CRenderer* renderer, IGraphEngine* engine);
    void ReleaseVertexBuffer();
    IVertexBuffer* GetVertexBuffer() const { return buffer_.Get(); }

private:
    std::vector<const CParticleBillboard*> list_;
    std::vector<std::size_t> runs_, merged_; // the sort's run starts, reused
    RefPtr<IVertexBuffer> buffer_;
};

} // namespace sealengine
