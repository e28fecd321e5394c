#pragma once
#include <cstdint>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/render3d/render_state.h"

class IGraphEngine;
class ITexture;

namespace sealengine {

// The per-view renderer that every drawable draws through; it selects the
// shader for a draw from a CDrawParam.
class CRenderer;

// Pass numbers handed to CDrawInstance::Draw, in the order the scene view runs them.
enum DrawPass : int {
    kPassOpaque = 0,      // opaque geometry
    kPassEdge = 1,        // outlines of opaque geometry, front faces culled
    kPassDepthOnly = 2,   // depth of transparent geometry that writes depth, colour writes off
    kPassZMap = 3,        // opaque geometry into the Z-map target
    kPassTransparent = 4, // alpha-blended transparent geometry
    kPassAdditive = 5,    // additively blended transparent geometry
    kPassCount = 6,
};

// Anything the scene view draws in a frame. The interface holds no data and
// no reference count: drawables shared with the worker thread count their own
// references, and the draw list never does.
class CDrawInstance {
public:
    // The drawable's share of one pass: true also when it has nothing to draw
    // there; false only on a failure, which stops the pass.
    virtual bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) = 0;
    virtual bool IsTransparent() = 0;
    // View depth; orders transparent drawables back to front.
    virtual float GetDepth() = 0;
    // false: the default key (texture of the default material); true: the
    // indexed key (texture of the material currently selected). 0 for none.
    virtual std::uintptr_t GetSortKey(bool indexed) = 0;
    virtual ~CDrawInstance() = default;
};

// The drawables of one draw of the scene view, in the order they were added
// until sorted. Holds pointers only: every drawable must outlive the draw.
class CDrawInstanceList {
public:
    virtual ~CDrawInstanceList() = default;

    // A null drawable is not added, so no pass or sort ever meets one.
    void Add(CDrawInstance* drawable);
    void Clear() { drawables_.clear(); }
    bool IsEmpty() const { return drawables_.empty(); }
    int GetCount() const { return static_cast<int>(drawables_.size()); }
    CDrawInstance* Get(int index) const;

    // Draws every element in list order; false at the first element that fails.
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine);

    std::vector<CDrawInstance*>& Items() { return drawables_; }

private:
    std::vector<CDrawInstance*> drawables_;
};

// A bone palette entry whose matrix is the identity: an influence of a bone
// the model does not have leaves the vertex in place.
inline constexpr std::uint32_t kIdentityBone = 0xFFFFFFFFu;

// The matrix of one palette entry: the identity for kIdentityBone, else the
// bone's matrix in the set; null for a bone the set does not hold.
const math::Matrix4* PaletteMatrix(const std::vector<math::Matrix4>& boneMatrices, std::uint32_t entry);

// The state of one draw, from which the renderer sets the device's states
// and selects and feeds the shader. Built on the stack by each draw; the
// pointers are borrowed for that draw.
class CDrawParam {
public:
    CDrawParam();
    virtual ~CDrawParam() = default;

    // What the draw needs of the device beyond its pass's record (its
    // material's blending and alpha test, depth writes, the samplers of its
    // textures): the renderer applies it over the pass's.
    CRenderState state;
    math::Matrix4 worldMatrix;
    const std::vector<math::Matrix4>* boneMatrices = nullptr; // skinned draws
    const std::vector<std::uint32_t>* bonePalette = nullptr;  // palette slot -> bone number or kIdentityBone
    std::uint8_t vertexOperation = 0;                         // vertex blending kind
    std::uint8_t lighting = 1;
    std::uint8_t shadowReceive = 0;
    std::uint8_t zOutput = 0; // set for the Z-map pass
    float multiplyColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float addColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float factor = 1.0f;
    std::uint8_t skyDome = 0;
    ITexture* texture = nullptr; // base texture; non-null selects texturing
    ITexture* secondLayerTexture = nullptr;
    ITexture* normalMapTexture = nullptr;
    ITexture* secondLayerNormalMap = nullptr;
    std::int32_t words[2] = {0, 0};
    ITexture* lightMapTexture = nullptr;
    std::uint8_t normalMap = 0;
    float twoFactors[2] = {0.1f, 0.1f};
    std::uint8_t environmentMapping = 0;
    float uvScroll[2] = {0.0f, 0.0f};
    float sevenFactors[7] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float specularFourth = 0.0f;
    float specularPower = 0.0f;
    std::uint8_t softFogEdge = 0;
    std::uint8_t edge = 0;
    std::uint8_t zOffset = 0;
    float grayscale = 0.0f;
};

} // namespace sealengine
