#pragma once
#include <cstdint>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/material.h"
#include "engine3d/render3d/mesh.h"

class IGraphEngine;
class IIndexBuffer;
class IVertexBuffer;

namespace sealengine {

class CPolyData;
class CRenderer;
class CResourceManager;
class CSurfaceTextureManager;

// What a shadow pass draws casters into: before each caster's draw it takes
// the caster's world matrix (and, for skinned casters, the bone matrices and
// the mesh's palette) and sets the caster shader's constants. Simplified
// casters draw its own unit disc under their world matrix instead.
class IShadowCasterTarget {
public:
    virtual ~IShadowCasterTarget() = default;
    virtual bool RenderCaster(const math::Matrix4& world, bool blended, const std::vector<math::Matrix4>* boneMatrices,
                              const std::vector<std::uint32_t>* palette) = 0;
    virtual bool DrawCaster(const math::Matrix4& world) = 0;
};

// The drawable of a polygon model that is not skinned: its meshes share one
// vertex buffer and one index buffer made from the shared polygon data.
// Shared with the worker thread, so its count is the shared one.
class CPolyObject : public CDrawInstance, public CSharedRefCounted<IInterface> {
public:
    CPolyObject();
    CPolyObject(const CPolyObject&) = delete;
    CPolyObject& operator=(const CPolyObject&) = delete;

    // Draws every mesh of the pass; in the transparent passes first their
    // depth with colour writes off.
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override;
    float GetDepth() override { return depth; }
    // The first non-zero key among the meshes.
    std::uintptr_t GetSortKey(bool indexed) override;

    // Builds the materials and meshes from the data and takes a reference
    // to it; may run on the worker thread. The lists keep what was made when
    // it fails.
    bool Create(CPolyData* data, bool bounds, CSurfaceTextureManager* textures);
    void Clear();
    // The vertex buffer's element kinds, in the vertex writer's layout.
    std::vector<std::int32_t> GetVertexElements() const;

    // Makes and fills both device buffers; the object is ready after it.
    bool CreateDeviceObjects(IGraphEngine* engine);
    bool CreateVertexBuffer(IGraphEngine* engine);
    bool CreateIndexBuffer(IGraphEngine* engine);
    bool FillVertexBuffer();
    bool FillIndexBuffer();

    // Refills buffers whose contents the device lost, then turns the
    // position, rotation and scale into the world matrix and the depths.
    bool UpdateTransform(const math::Matrix4& view, float elapsedMilliseconds);
    math::Matrix4 ComputeWorldMatrix() const;
    void SetMeshDrawParams(bool depthPass);
    // The meshes with faces, once the object, its materials and its buffers are ready.
    void AddToDrawList(CDrawInstanceList& list);
    // Into the shadow pass's caster target, in its states; a null target fails.
    bool DrawShadow(IShadowCasterTarget* caster);
    // Both buffers set on the device.
    bool IsBound();

    bool IsReady() const { return ready; }
    CPolyData* GetPolyData() const { return polyData.Get(); }
    IVertexBuffer* GetVertexBuffer() const { return vertexBuffer.Get(); }
    IIndexBuffer* GetIndexBuffer() const { return indexBuffer.Get(); }

    float position[3] = {0.0f, 0.0f, 0.0f};
    math::Matrix4 rotation;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float multiplyColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float addColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float alphaValue = 1.0f;
    bool shadow = false;
    bool shadowCasting = false;
    bool edge = false;
    CResourceManager* resourceManager = nullptr; // not owned; not used here

    CMaterialList materials;
    CMeshList meshes;

protected:
    ~CPolyObject() override;

private:
    // Every mesh that casts a shadow, drawn through the caster target.
    bool DrawShadowCasters(IShadowCasterTarget& caster);
    bool BuffersFilled();

    bool ready = false;
    RefPtr<CPolyData> polyData;
    float depth = 0.0f;
    RefPtr<IVertexBuffer> vertexBuffer;
    RefPtr<IIndexBuffer> indexBuffer;
    math::Matrix4 world;
    bool secondUV = false;
    bool normalMap = false;
    bool secondMaterial = false;
};

} // namespace sealengine
