#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine3d/foundation/model_cache.h"
#include "engine3d/model/bone.h"
#include "engine3d/model/height_detection.h"
#include "engine3d/model/poly_material.h"
#include "engine3d/model/poly_mesh.h"

namespace sealengine {

class CCombineSurfaceList;
class CPOLData;
class CResourceManager;

// A bone of the model: name, parent index (-1 for none) and local transform.
struct PolyBoneRecord {
    std::string name;
    std::int32_t parentIndex = -1;
    CSQT local;
};

// A shared normal. Two corners share one only when all six values are equal.
struct PolyNormalRecord {
    float normal[3] = {};
    std::int32_t vertexIndex = 0;
    std::int32_t objectIndex = 0;
    std::int32_t subMaterialId = 0;
};

// The engine's model, built once from a ".pol" image and its ".opr" property
// text and then shared read-only through the resource manager's model cache.
class CPolyData : public CCachedResource<CPolyData> {
public:
    static constexpr std::int32_t kBoneLimit = 112;
    static constexpr std::int32_t kCombinedMaterialBase = 1000;

    // One reference, the creator's.
    CPolyData(const std::string& name, CGameTextureManager* textures, Cache* owner);

    // The model cache's build: the model built from the source's files with
    // the manager's game texture manager (one reference, the caller's), or
    // null with the failure reported.
    static CPolyData* FromSource(const CModelSource& source, Cache* owner);

    // The ".opr" text may be null or empty. False when the model, a material
    // image or an index fails; a bad ".opr" is reported and loads anyway.
    bool Build(std::size_t oprLength, const void* pol, std::size_t polSize, const char* opr,
               const std::string& modelPath, ISurfaceFactory* factory, IGraph* graph);

    // Parses the property text and writes it into the meshes; false when it
    // does not parse or a definition stops it (what was written stays).
    bool ApplyProperties(const char* text, std::size_t length);

    bool HasCollisionMesh() const;
    std::int32_t FindRootBone() const;
    std::vector<std::int32_t> GetParentlessBones() const;
    std::string GetStatisticsText() const;
    std::int32_t CountFaces() const;

    // Draw-call reduction, run by Build after the properties. Texture
    // combining packs the single small textures of simple meshes into shared
    // atlases under materials 1000 and up; false when an atlas image or its
    // texture cannot be made. Sorting puts meshes of one material together;
    // merging joins meshes whose settings are all equal.
    bool CombineTextures(ISurfaceFactory* factory, IGraph* graph);
    void SortMeshes();
    void MergeMeshes();

    std::int32_t boneLimit = kBoneLimit;
    CPolyMaterialList materials;
    std::int32_t combinedMaterialBase = kCombinedMaterialBase;
    std::vector<PolyBoneRecord> bones;
    std::vector<CPolyMesh*> meshes; // owned
    std::vector<PolyVertexRecord> vertices;
    std::vector<PolyNormalRecord> normals;
    std::string modelPath;
    std::int32_t faceCount = 0;
    CGameTextureManager* gameTextures;          // not owned
    std::vector<std::array<float, 3>> tangents; // empty, or one per vertex
    // Built only when a mesh asks for height detection.
    CHeightDetection heightDetection;

protected:
    ~CPolyData() override;

private:
    void Clear();
    bool LoadPOL(const void* image, std::size_t size);
    bool CreateMaterials(const CPOLData& pol);
    void CreateBones(const CPOLData& pol);
    bool CreateMeshes(const CPOLData& pol);
    bool BuildObject(const CPOLData& pol, int object);
    bool BuildFaces(const CPOLData& pol, int object, std::int32_t vertexBase, bool hasSubMaterials, bool doubleSided,
                    std::map<std::int32_t, std::vector<CPolyFace>>& faces);
    bool MakeMeshes(const std::string& name, std::int32_t materialIndex, std::int32_t subMaterialId, bool secondUV,
                    bool secondMaterial, std::vector<CPolyFace>& faces); // takes the faces
    std::int32_t FindOrAddNormal(const PolyNormalRecord& record);
    CPolyMaterial* CombineCandidate(const CPolyMesh& mesh) const;
    bool CreateCombinedMaterials(const CCombineSurfaceList& atlases, ISurfaceFactory* factory, IGraph* graph,
                                 std::vector<bool>& stored);
    void RebuildNormalIndex(std::size_t slots); // a power of two
    void IndexNormal(std::int32_t record);
    void ComputeTangents();
    bool BuildHeightDetection();

    // Open-addressed index of the normal records: each slot holds a record's
    // index or -1; at most half the slots are used.
    std::vector<std::int32_t> normalSlots_;
};

using CPolyDataCache = CModelCache<CPolyData>;

// The model of that name from the manager's model cache, read and built
// there on first use: a reference of the caller's, or null.
RefPtr<CPolyData> FetchPolyData(CResourceManager& resources, const std::string& name);

} // namespace sealengine
