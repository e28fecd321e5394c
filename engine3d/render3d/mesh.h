#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/math/vector_math.h"
#include "engine3d/model/collision_shape.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/face_pack.h"
#include "engine3d/render3d/vertex_writer.h"

class IGraphEngine;
class IIndexBuffer;
class ITexture;
class IVertexBuffer;

namespace sealengine {

class CMaterial;
class CMaterialList;
class CMotionData;
class CPolyData;
class CPolyMesh;
class CRenderer;

// One poly mesh of a drawable, with its faces and draw settings; the scene
// view sorts and draws it like any other drawable.
class CMesh : public CDrawInstance {
public:
    CMesh() = default;
    ~CMesh() override = default;
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // True without drawing when the mesh is not drawn in the pass; false
    // without a renderer or engine, when a buffer is missing or cannot be
    // bound, or when the shader or the draw fails.
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine) override;
    bool IsTransparent() override { return alpha || alphaValue != 1.0f; }
    float GetDepth() override { return depth; }
    // true: the current colour frame's device texture; false: the light map's.
    std::uintptr_t GetSortKey(bool indexed) override;

    // Leaves every slot as it is when the current colour frame has no device texture.
    void SetTextures(std::int32_t pass, CDrawParam& param) const;
    void SetColours(CDrawParam& param, std::int32_t pass) const;
    // What the mesh's draw needs beyond its pass's record: its samplers, in
    // the blended passes its alpha (the texture's times the colour's, times
    // its own factor when it has one), elsewhere the alpha test of a sprite
    // (not in the Z map), and no depth writes when it writes none.
    void SetStates(std::int32_t pass, CRenderState& state, const CRenderer& renderer) const;

    bool Init(CMaterial* material, CMaterial* second, const std::vector<CPolyFace>& faces, std::int32_t indexStart,
              const CPolyData& data, bool skinned, const CPolyMesh* mesh);
    void UpdateUVScroll(float elapsedMilliseconds);
    bool IsOpaque() const { return !alpha && alphaValue == 1.0f; }
    bool IsDrawnInPass(std::int32_t pass) const;
    bool ShouldDraw(std::int32_t pass) const;

    // The pack's faces through the renderer's states and shader: the palette
    // when skinned, then the indexed draw of the pack's range.
    bool DrawFaces(CDrawParam& param, CRenderer& renderer, IGraphEngine& engine) const;

    const CPolyMesh* polyMesh = nullptr;
    std::string name;
    bool secondUV = false;
    bool normalMap = false;
    bool secondMaterialFlag = false;
    CFacePack facePack;
    bool skinned = false;
    bool lighting = true;
    bool noShadowMaking = false;
    bool environment = false;
    bool alpha = false;
    float centre[3] = {};
    float depth = 0.0f;
    bool boundsValid = false;
    CClipBox bounds;
    float multiplyColour[4] = {1, 1, 1, 1};
    float addColour[4] = {0, 0, 0, 0};
    float alphaValue = 0.0f;
    float grayscale = 0.0f;
    std::int32_t textureFrame = 0;
    bool normalMappingOn = false, shadowOn = false, edgeOn = false;
    const math::Matrix4* worldMatrix = nullptr;
    const std::vector<math::Matrix4>* boneMatrices = nullptr;
    IIndexBuffer* indexBuffer = nullptr;
    IVertexBuffer* vertexBuffer = nullptr;
    CMaterial* material = nullptr;
    CMaterial* secondMaterial = nullptr;
    float uScroll = 0.0f, vScroll = 0.0f;
    bool depthPass = false;
};

// Advances a texture scroll offset and keeps it in [0, 1].
float AdvanceScroll(float offset, float elapsedMilliseconds, float speed);

// The meshes of one drawable, one per poly mesh with faces.
class CMeshList {
public:
    CMeshList() = default;
    virtual ~CMeshList() { Clear(); }
    CMeshList(const CMeshList&) = delete;
    CMeshList& operator=(const CMeshList&) = delete;

    bool Create(const CPolyData& data, const CMaterialList& materials, bool skinned, bool bounds);
    void Clear();
    bool ComputeBounds(const CPolyData& data);
    void ComputeCentres(const CPolyData& data);
    void ComputeDepths(const math::Matrix4& matrix);
    void WriteVertices();
    // False, writing nothing, when a vertex index does not fit 16 bits.
    bool WriteIndices16(std::uint16_t* destination) const;
    void WriteIndices32(std::uint32_t* destination) const;
    std::int32_t GetIndexCount() const;
    bool HasSecondUV() const;

    void UpdateUVScroll(float elapsedMilliseconds);
    void ApplyMulDiffuse(const CMotionData* motion, float time, const float value[4]);
    void ApplyAddAmbient(const CMotionData* motion, float time, const float value[4]);
    void ApplyMulAlpha(const CMotionData* motion, float time, float value);
    void ApplyTextureAnime(const CMotionData* motion, float time);
    void SetDrawParams(bool depthPass, IVertexBuffer* vertexBuffer, bool normalMapping, bool shadow, bool edge,
                       const math::Matrix4* world, const std::vector<math::Matrix4>* boneMatrices,
                       IIndexBuffer* indexBuffer);

    bool IsAnyDrawnInPass(std::int32_t pass) const;
    // Each mesh's draw; false at the first failure.
    bool Draw(int pass, CRenderer* renderer, IGraphEngine* engine);
    bool HasShadowCaster() const;

    // Material and second material for a poly mesh; false when it has none.
    static bool ChooseMaterials(const CMaterialList& materials, std::int32_t key, std::int32_t subIndex,
                                bool secondFlag, CMaterial*& material, CMaterial*& second);

    std::vector<CMesh*> meshes; // owned
    // The distinct corners of all meshes, which the drawable writes into its vertex buffer.
    CWriteVertexList vertices;
};

} // namespace sealengine
