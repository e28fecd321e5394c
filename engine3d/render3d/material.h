#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "engine3d/render3d/surface_texture.h"

namespace sealengine {

class CPolyData;
class CPolyMaterial;

// Surface textures, one reference held per non-null entry.
class CSurfaceTextureList {
public:
    CSurfaceTextureList() = default;
    virtual ~CSurfaceTextureList() { Clear(); }
    CSurfaceTextureList(const CSurfaceTextureList&) = delete;
    CSurfaceTextureList& operator=(const CSurfaceTextureList&) = delete;

    void Clear();
    // Whether every non-null entry has its device texture.
    bool IsReady() const;

    std::vector<RefPtr<CSurfaceTexture>> textures;
};

// Entry index when in range, else the first entry, else null: an unknown
// animation frame shows the first frame.
CSurfaceTexture* GetTextureOrFirst(const CSurfaceTextureList& list, std::int32_t index);

// The drawable side of one poly material: the device textures of its images.
class CMaterial {
public:
    CMaterial() = default;
    virtual ~CMaterial();
    CMaterial(const CMaterial&) = delete;
    CMaterial& operator=(const CMaterial&) = delete;

    // Fills the material from the poly material; false without a manager or
    // when a sub-material fails. A texture that cannot be had stays null.
    bool Create(const CPolyMaterial* source, CSurfaceTextureManager* manager);
    bool IsReady() const;
    bool HasNormalMap() const;

    bool container = false;
    float textureParameters[2] = {1.0f, 1.0f};
    CSurfaceTextureList frameTextures;
    RefPtr<CSurfaceTexture> lightMap;
    RefPtr<CSurfaceTexture> normalMap;
    std::vector<CMaterial*> subMaterials; // owned; an entry may be null
    std::string name;

private:
    void ReleaseTextures();
};

// One drawable's materials under the polygon data's material numbers.
class CMaterialList {
public:
    CMaterialList() = default;
    virtual ~CMaterialList() { Clear(); }
    CMaterialList(const CMaterialList&) = delete;
    CMaterialList& operator=(const CMaterialList&) = delete;

    // One material per entry of the data's material map, in ascending number.
    // False at a null poly material or a failed material; those made before
    // stay in the list.
    bool Create(const CPolyData& data, CSurfaceTextureManager* manager);
    void Clear();
    bool IsReady() const;
    bool HasNormalMap() const;
    CMaterial* Find(std::int32_t number) const;

    std::map<std::int32_t, CMaterial*> materials; // owned
};

} // namespace sealengine
