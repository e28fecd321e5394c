#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/component/ref_ptr.h"
#include "engine3d/model/game_texture.h"

namespace sealengine {

class CPOLMaterial;

// One texture of a material, copied from the model file.
class CPolyTexture {
public:
    virtual ~CPolyTexture() = default;

    std::string fileName;
    std::int32_t type = 0; // 1 texture, 6 alpha map, 7 light map, 8 normal map, 11 normal map's second image
    float param1 = 1.0f;
    float param2 = 1.0f;
};

// A material of the polygon data with its loaded images. It owns its
// sub-materials (a slot may be null) and one reference of each image.
class CPolyMaterial {
public:
    CPolyMaterial(const std::string& name, bool container, std::vector<CPolyTexture> textures);
    virtual ~CPolyMaterial();
    CPolyMaterial(const CPolyMaterial&) = delete;
    CPolyMaterial& operator=(const CPolyMaterial&) = delete;

    // Null when the model material or one of its sub-materials is null, or
    // when sub-materials nest more than 64 levels deep.
    static CPolyMaterial* Create(const CPOLMaterial* source);
    // The textures whose file name is not empty.
    static std::vector<CPolyTexture> CopyTextures(const CPOLMaterial& source);

    // Loads this material's images, then the sub-materials'; paths are the
    // model folder plus the texture's file name. The first failure answers
    // false, reported.
    bool Load(const std::string& folder, CGameTextureManager* manager);
    bool LoadTexture(const std::string& folder, CGameTextureManager* manager);
    bool LoadLightMap(const std::string& folder, CGameTextureManager* manager);
    bool LoadNormalMap(const std::string& folder, CGameTextureManager* manager);

    // File name of the first texture of the type; empty when there is none.
    std::string GetTextureName(std::int32_t type) const;
    // The first type-1 texture's parameters; (1, 1) without one.
    std::pair<float, float> GetTextureParameters() const;
    bool HasNormalMap() const;
    // Deletes the sub-material wherever it sits below this one and empties
    // its slot; false when it is not there.
    bool RemoveSubMaterial(const CPolyMaterial* material);
    std::string GetDescription(int depth) const;
    // Adds every image of this material and its sub-materials.
    void CollectTextures(std::set<CGameTexture*>& textures) const;

    std::string name;
    bool container;
    std::vector<CPolyTexture> textures;
    CGameTextureList gameTextures;
    RefPtr<CGameTexture> lightMap;
    RefPtr<CGameTexture> normalMap;
    bool sprite;
    std::vector<CPolyMaterial*> subMaterials;

private:
    static CPolyMaterial* Create(const CPOLMaterial* source, int depth);
    void ReleaseImages();
};

// The polygon data's materials by key: 0, 1, 2, ... in file order, 1000 and
// up for those made by texture combining. Owns every material.
class CPolyMaterialList {
public:
    CPolyMaterialList() = default;
    virtual ~CPolyMaterialList() { Clear(); }
    CPolyMaterialList(const CPolyMaterialList&) = delete;
    CPolyMaterialList& operator=(const CPolyMaterialList&) = delete;

    // Takes the material; one already at the key is deleted.
    void Set(std::int32_t key, CPolyMaterial* material);
    CPolyMaterial* Find(std::int32_t key) const;
    void Clear();

    // The material itself when it has no sub-materials; the sub-material at
    // index when that slot is filled; else the first slot (may be null).
    CPolyMaterial* GetSubMaterial(std::int32_t key, std::int32_t index) const;
    bool AnyNormalMap() const;
    bool RemoveMaterial(const CPolyMaterial* material);
    std::string GetStatisticsText() const;
    // Bytes of every distinct image, each counted as width x height x 4 x 1.5.
    std::int32_t GetTextureMemorySize() const;

    const std::map<std::int32_t, CPolyMaterial*>& Materials() const { return materials_; }

private:
    std::map<std::int32_t, CPolyMaterial*> materials_;
};

} // namespace sealengine
