/*
 * Builds the drawable materials of a model from its poly materials by asking the surface texture
 * manager for the texture of each image. CMaterialList::Create makes one CMaterial per material
 * number, and CMaterial::Create repeats itself for the sub-materials, so the result is a tree in
 * which each parent owns its children. IsReady and HasNormalMap walk that same tree. Textures are
 * held by reference, while Find hands out plain pointers that last until the list is cleared or
 * created again.
 */
#include "engine3d/render3d/material.h"

#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_material.h"

namespace sealengine {

void CSurfaceTextureList::Clear()
{
    for (RefPtr<CSurfaceTexture>& texture : textures)
        texture.Reset(); // first frame first
    textures.clear();
}

bool CSurfaceTextureList::IsReady() const
{
    for (const RefPtr<CSurfaceTexture>& texture : textures)
        if (texture && !texture->HasTexture())
            return false;
    return true;
}

CSurfaceTexture* GetTextureOrFirst(const CSurfaceTextureList& list, std::int32_t index)
{
    if (list.textures.empty())
        return nullptr;
    // An entry in range is returned even when it is null; the first frame stands in just for an
    // index outside the list. With four frames, index 7 gives frame 0.
    if (index >= 0 && static_cast<std::size_t>(index) < list.textures.size())
        return list.textures[static_cast<std::size_t>(index)].Get();
    return list.textures.front().Get();
}

CMaterial::~CMaterial()
{
    ReleaseTextures();
    for (CMaterial* sub : subMaterials)
        delete sub;
}

void CMaterial::ReleaseTextures()
{
    normalMap.Reset();
    lightMap.Reset();
    frameTextures.Clear();
}

namespace {

// The manager's texture of the game texture's current image, or null.
RefPtr<CSurfaceTexture> TextureOf(const CGameTexture* texture, CSurfaceTextureManager& manager)
{
    if (!texture)
        return nullptr;
    // The image is picked once, while the material is being created.
    ISurface* surface = texture->GetCurrentImage();
    return surface ? manager.Get(surface) : nullptr;
}

} // namespace

bool CMaterial::Create(const CPolyMaterial* source, CSurfaceTextureManager* manager)
{
    // Runs before the argument test, so a refused call still leaves the material without textures.
    ReleaseTextures();
    if (!manager || !source)
        return false;
    container = source->container;
    const auto [first, second] = source->GetTextureParameters();
    textureParameters[0] = first;
    textureParameters[1] = second;

    const auto& frames = source->gameTextures.textures;
    frameTextures.textures.clear();
    // Sized like the source, with null for an image that cannot be had, so animation frame numbers
    // keep their positions.
    frameTextures.textures.resize(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        frameTextures.textures[i] = TextureOf(frames[i].Get(), *manager);
    lightMap = TextureOf(source->lightMap.Get(), *manager);
    normalMap = TextureOf(source->normalMap.Get(), *manager);

    for (CMaterial* sub : subMaterials)
        delete sub;
    subMaterials.clear();
    for (const CPolyMaterial* sourceSub : source->subMaterials) {
        if (!sourceSub) {
            // The null keeps its place because meshes choose sub-materials by index.
            subMaterials.push_back(nullptr);
            continue;
        }
        auto* sub = new CMaterial;
        if (!sub->Create(sourceSub, manager)) {
            // Not yet in subMaterials, so nothing else would free it; the ones pushed before stay
            // owned by this material.
            delete sub;
            return false;
        }
        subMaterials.push_back(sub);
    }
    name = source->name;
    return true;
}

bool CMaterial::IsReady() const
{
    if (!frameTextures.IsReady())
        return false;
    if ((lightMap && !lightMap->HasTexture()) || (normalMap && !normalMap->HasTexture()))
        return false;
    for (const CMaterial* sub : subMaterials)
        if (sub && !sub->IsReady())
            return false;
    return true;
}

// True also when just a sub-material has the map, so this material's own normalMap may still be
// null.
bool CMaterial::HasNormalMap() const
{
    if (normalMap)
        return true;
    for (const CMaterial* sub : subMaterials)
        if (sub && sub->HasNormalMap())
            return true;
    return false;
}

bool CMaterialList::Create(const CPolyData& data, CSurfaceTextureManager* manager)
{
    // Deletes the old materials, so meshes that point at them must not be drawn afterwards.
    Clear();
    for (const auto& [number, source] : data.materials.Materials()) {
        if (!source)
            return false;
        auto* material = new CMaterial;
        if (!material->Create(source, manager)) {
            delete material;
            return false;
        }
        materials[number] = material;
    }
    return true;
}

void CMaterialList::Clear()
{
    for (auto& entry : materials)
        delete entry.second;
    materials.clear();
}

bool CMaterialList::IsReady() const
{
    for (const auto& entry : materials)
        if (entry.second && !entry.second->IsReady())
            return false;
    return true;
}

bool CMaterialList::HasNormalMap() const
{
    for (const auto& entry : materials)
        if (entry.second && entry.second->HasNormalMap())
            return true;
    return false;
}

CMaterial* CMaterialList::Find(std::int32_t number) const
{
    auto found = materials.find(number);
    return found == materials.end() ? nullptr : found->second;
}

} // namespace sealengine
