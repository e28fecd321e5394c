#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/math/vector_math.h"
#include "engine3d/render3d/debug_draw.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/material.h"
#include "engine3d/render3d/mesh.h"
#include "engine3d/render3d/sphere_volume.h"

class IGraphEngine;
class IIndexBuffer;
class IVertexBuffer;

namespace sealengine {

class CPolyData;
class CRenderer;
class CSurfaceTextureManager;
class IShadowCasterTarget;

// The drawable of a skinned model. The model side is built on the worker
// thread (Create), the device side on the main thread (CreateDeviceObjects);
// every frame the instance view copies the object's transform, colours and
// flags in, then runs UpdateTransform and SetMeshDrawParams before drawing.
// All meshes share one vertex buffer and one 16-bit index buffer; the shader
// skins the vertices with the bone matrix set through each face pack's
// palette.
class CMotionObject : public CDrawInstance, public CSharedRefCounted<IInterface> {
public:
    // 16-bit indices name at most this many distinct vertices.
    static constexpr std::int32_t kMaxVertices = 65536;

    CMotionObject();
    ~CMotionObject() override; // Clear first
    CMotionObject(const CMotionObject&) = delete;
    CMotionObject& operator=(const CMotionObject&) = delete;

    void AddReference() { AddRef(); }
    std::int32_t GetReferenceCount() const { return GetRefCount(); }

    // The model side. False when the materials or the meshes cannot be made
    // (their own messages say why), when there is no data, or when the
    // meshes hold more distinct vertices than 16-bit indices can name.
    bool Create(CPolyData* data, bool debugNormals, CSurfaceTextureManager* manager);
    // The buffers, filled, and the normal lines when asked for; false at the
    // first step that fails.
    bool CreateDeviceObjects(IGraphEngine* engine);
    void Clear();

    // One frame: the bone matrix set from the instance's bone matrices, the
    // world matrix, the depth, the root bone position and the shadow-caster
    // sphere. True without work while the device objects are missing.
    bool UpdateTransform(const std::vector<math::Matrix4>& boneMatrices, const math::Matrix4& view,
                         float elapsedMilliseconds, float margin, std::int32_t shadowMode);
    void SetMeshDrawParams();
    // The object itself is the draw list's entry; its meshes draw through it.
    void AddToDrawList(CDrawInstanceList& list) { list.Add(this); }

    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override;
    float GetDepth() override { return depth_; }
    std::uintptr_t GetSortKey(bool indexed) override;
    // Into the shadow pass's caster target: with shadow mode above 2 the
    // casting meshes, skinned with the bone matrix set; with 2 or less a disc
    // of the shadow sphere's radius under the root bone, in the shadow pass's
    // states. A null target fails.
    bool DrawShadow(IShadowCasterTarget* caster, std::int32_t shadowMode);
    // Every mesh that casts a shadow, skinned, through the caster target.
    bool DrawShadowCasters(IShadowCasterTarget& caster);
    // Both buffers exist and bind.
    bool IsReady();

    // Element kinds of the graphics engine, in vertex order.
    static std::vector<std::int32_t> GetVertexElements(bool tangent, bool secondUV);
    // scale x rotation about Y x about X x about Z x translation, row vectors.
    static math::Matrix4 ComputeWorldMatrix(const math::Vector3& position, const float rotation[3],
                                            const math::Vector3& scale);

    // Set by the instance view each frame.
    void SetPosition(const math::Vector3& position) { position_ = position; }
    void SetRotation(float aboutY, float aboutX, float aboutZ);
    void SetScale(const math::Vector3& scale) { scale_ = scale; }
    void SetShadowFlags(bool receive, bool cast);
    void SetEdge(bool on) { edge_ = on; }
    void SetShadowSphereRadius(float radius) { shadowSphereRadius_ = radius; }
    // Once, by the instance view, from the instance's bones.
    void SetBoneBaseMatrices(std::vector<math::Matrix4> matrices) { boneBaseMatrices_ = std::move(matrices); }
    bool HasBoneBaseMatrices() const { return !boneBaseMatrices_.empty(); }

    CMeshList& GetMeshList() { return meshes_; }
    CMaterialList& GetMaterialList() { return materials_; }
    CPolyData* GetPolyData() const { return polyData_.Get(); }
    bool HasDebugNormals() const { return debugNormals_; }
    bool IsCreated() const { return created_; }
    bool CastsShadow() const { return castShadow_; }
    const math::Matrix4& GetWorldMatrix() const { return worldMatrix_; }
    const std::vector<math::Matrix4>& GetBoneMatrixSet() const { return boneMatrixSet_; }
    const math::Vector3& GetRootBonePosition() const { return rootBonePosition_; }
    std::int32_t GetRootBone() const { return rootBone_; }
    // The shadow-caster sphere of the last update; radius 0 at the origin is
    // the empty volume.
    const CSphereVolume& GetShadowCasterSphere() const { return casterSphere_; }
    const CDebugNormal& GetNormalLines() const { return normalLines_; }

    // The sphere around the world positions of the bone origins, widened by
    // scale x x margin; the empty volume for no bones.
    void ComputeBoundingSphere(const std::vector<math::Matrix4>& boneMatrices, float margin);
    // base[i] x B[i] for every bone, or all identities when the base
    // matrices do not fit.
    void ComputeBoneMatrixSet(const std::vector<math::Matrix4>& boneMatrices);

protected:
    // The shadow map's simplified caster, a disc, at the caster matrix.
    virtual bool DrawShadowCasterDisc(IShadowCasterTarget& caster, const math::Matrix4& casterMatrix);

private:
    bool CreateVertexBuffer(IGraphEngine& engine);
    bool CreateIndexBuffer(IGraphEngine& engine);
    bool FillVertexBuffer();
    bool FillIndexBuffer();
    void ReleaseBuffers();

    bool created_ = false;
    RefPtr<CPolyData> polyData_;
    CMaterialList materials_;
    CMeshList meshes_;
    math::Vector3 position_{0, 0, 0};
    float rotation_[3] = {0, 0, 0}; // degrees about Y, X, Z
    math::Vector3 scale_{1, 1, 1};
    float depth_ = 0.0f;
    RefPtr<IVertexBuffer> vertexBuffer_;
    RefPtr<IIndexBuffer> indexBuffer_;
    int vertexBufferCount_ = 0; // vertices the buffer was made for
    math::Matrix4 worldMatrix_;
    std::int32_t rootBone_ = -1;
    math::Vector3 rootBonePosition_{0, 0, 0};
    std::vector<math::Matrix4> boneBaseMatrices_;
    std::vector<math::Matrix4> boneMatrixSet_;
    bool secondUV_ = false;
    bool normalMaps_ = false;
    bool receiveShadow_ = false, castShadow_ = false;
    bool edge_ = false;
    float shadowSphereRadius_ = 0.5f;
    bool debugNormals_ = false;
    CDebugNormal normalLines_;
    CSphereVolume casterSphere_;
};

// Drops one reference; deletes the object at 0. Answers the new count; a
// null object answers 0.
std::int32_t ReleaseReference(CMotionObject* object);

} // namespace sealengine
