/*
 * Turns the material records of a parsed model into owned trees of materials, fetches their images
 * and answers queries about them. Create copies the texture names and types first; Load then picks
 * file names by type number and fetches the images through the texture manager. The normal map,
 * description and memory queries read those fetched images, so they have little to report before
 * Load has run. Each material owns its sub-materials and the keyed list owns the root materials,
 * while the textures are reference counted and may be shared. A removed sub-material leaves a null
 * slot behind, so walks over the tree check for null.
 */
#include "engine3d/model/poly_material.h"

#include <cstdio>
#include <limits>

#include "base/common/path.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/pol_data.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

constexpr std::int32_t kColourTexture = 1;
constexpr std::int32_t kAlphaMap = 6;
constexpr std::int32_t kLightMap = 7;
constexpr std::int32_t kNormalMap = 8;
constexpr std::int32_t kNormalMapSecond = 11;

// A file may nest sub-materials without bound, but every walk of a material
// tree recurses: deeper trees are refused rather than risk the stack. Real
// models use one or two levels.
constexpr int kMaxSubMaterialDepth = 64;

// An empty file name gives an empty path, not the bare folder, because the loaders take an empty
// path to mean that the material has no such map.
std::string PathOf(const std::string& folder, const std::string& fileName)
{
    return fileName.empty() ? std::string() : common::AddBackslashIfMissing(folder) + fileName;
}

// Four lines: width, height, alpha (1 or 0), name; four empty lines without a texture.
void Describe(std::string& out, CGameTexture* texture)
{
    // Both branches write four line ends, so a reader can find a field by counting lines. A
    // texture without an image still gets its name, after three zeros.
    if (!texture) {
        out += "\n\n\n\n";
        return;
    }
    ISurface* image = texture->image.Get();
    char line[64];
    std::snprintf(line, sizeof line, "%d\n%d\n%d\n", image ? image->GetWidth() : 0, image ? image->GetHeight() : 0,
                  image && image->HasAlpha() ? 1 : 0);
    out += line;
    out += texture->name;
    out += '\n';
}

} // namespace

// Inside the initialisers, name and textures mean the parameters, so the sprite test reads the
// caller's string. It matches "(sprite)" anywhere in the name, in exactly that case.
CPolyMaterial::CPolyMaterial(const std::string& name, bool container, std::vector<CPolyTexture> textures)
    : name(name),
      container(container),
      textures(std::move(textures)),
      sprite(name.find("(sprite)") != std::string::npos)
{}

CPolyMaterial::~CPolyMaterial()
{
    for (CPolyMaterial* sub : subMaterials)
        delete sub;
    ReleaseImages();
}

void CPolyMaterial::ReleaseImages()
{
    lightMap.Reset();
    normalMap.Reset();
    gameTextures.Clear();
}

std::vector<CPolyTexture> CPolyMaterial::CopyTextures(const CPOLMaterial& source)
{
    std::vector<CPolyTexture> copied;
    for (const CPOLTexture& texture : source.textures) {
        // Entries without a file name are dropped here, so a lookup by type goes on to the next
        // entry of that type that has one, and their parameters are lost with them.
        if (texture.fileName.empty())
            continue;
        CPolyTexture& t = copied.emplace_back();
        t.fileName = texture.fileName;
        t.type = texture.type;
        t.param1 = texture.param1;
        t.param2 = texture.param2;
    }
    return copied;
}

CPolyMaterial* CPolyMaterial::Create(const CPOLMaterial* source) { return Create(source, 0); }

// The root has depth 0, so depth 64 is still built and depth 65 is refused. One refused or null
// sub-material fails the whole tree: each level deletes its own partly built material, whose
// destructor frees the children already attached, and passes null up.
CPolyMaterial* CPolyMaterial::Create(const CPOLMaterial* source, int depth)
{
    if (!source || depth > kMaxSubMaterialDepth)
        return nullptr;
    auto* material = new CPolyMaterial(source->name, source->container, CopyTextures(*source));
    for (const CPOLMaterial* sub : source->subMaterials) {
        CPolyMaterial* made = Create(sub, depth + 1);
        if (!made) {
            delete material;
            return nullptr;
        }
        material->subMaterials.push_back(made);
    }
    return material;
}

// Stops at the first failure and keeps what was fetched until then; the next Load or the
// destructor releases it. Each sub-material drops its own old images when its turn comes.
bool CPolyMaterial::Load(const std::string& folder, CGameTextureManager* manager)
{
    ReleaseImages();
    if (!LoadTexture(folder, manager) || !LoadLightMap(folder, manager) || !LoadNormalMap(folder, manager))
        return false;
    for (CPolyMaterial* sub : subMaterials)
        if (sub && !sub->Load(folder, manager))
            return false;
    return true;
}

bool CPolyMaterial::LoadTexture(const std::string& folder, CGameTextureManager* manager)
{
    const std::string texture = PathOf(folder, GetTextureName(kColourTexture));
    // Without a colour texture the material counts as loaded, and an alpha map named alone is
    // ignored.
    if (texture.empty())
        return true;
    return gameTextures.Load(PathOf(folder, GetTextureName(kAlphaMap)), texture, manager);
}

bool CPolyMaterial::LoadLightMap(const std::string& folder, CGameTextureManager* manager)
{
    const std::string path = PathOf(folder, GetTextureName(kLightMap));
    if (path.empty())
        return true;
    lightMap.Reset(); // before the fetch
    // A missing manager gives a null texture and so takes the same error path as a failed fetch.
    lightMap = manager ? manager->GetTexture(path, std::string(), true) : nullptr;
    if (!lightMap)
        return ReportSealEngineError(Sjis("ライトマップテクスチャ【 %s 】\nの読み込みに失敗しました"), path.c_str());
    return true;
}

bool CPolyMaterial::LoadNormalMap(const std::string& folder, CGameTextureManager* manager)
{
    const std::string path = PathOf(folder, GetTextureName(kNormalMap));
    if (path.empty())
        return true;
    // May be empty; the manager is then still called, with an empty second path, and the error
    // text names just one file.
    const std::string second = PathOf(folder, GetTextureName(kNormalMapSecond));
    normalMap.Reset(); // before the fetch
    normalMap = manager ? manager->GetNormalTexture(path, second) : nullptr;
    if (normalMap)
        return true;
    if (!second.empty())
        return ReportSealEngineError(Sjis("法線テクスチャ【 %s / %s 】\nの読み込みに失敗しました"), path.c_str(),
                                     second.c_str());
    return ReportSealEngineError(Sjis("法線テクスチャ【 %s 】\nの読み込みに失敗しました"), path.c_str());
}

// The first entry of the type wins; an empty result means there is none.
std::string CPolyMaterial::GetTextureName(std::int32_t type) const
{
    for (const CPolyTexture& texture : textures)
        if (texture.type == type)
            return texture.fileName;
    return std::string();
}

std::pair<float, float> CPolyMaterial::GetTextureParameters() const
{
    for (const CPolyTexture& texture : textures)
        if (texture.type == kColourTexture)
            return {texture.param1, texture.param2};
    return {1.0f, 1.0f};
}

// Tests fetched images, not texture names, so a material that merely names a normal map answers
// false until it is loaded.
bool CPolyMaterial::HasNormalMap() const
{
    if (normalMap)
        return true;
    for (const CPolyMaterial* sub : subMaterials)
        if (sub && sub->HasNormalMap())
            return true;
    return false;
}

bool CPolyMaterial::RemoveSubMaterial(const CPolyMaterial* material)
{
    for (CPolyMaterial*& sub : subMaterials) {
        if (!sub)
            continue;
        if (sub == material) {
            delete sub;
            // The slot is nulled, not erased, because GetSubMaterial finds sub-materials by
            // position: with three of them, removing index 1 must leave the last at index 2. The
            // caller's pointer dangles once true is returned.
            sub = nullptr;
            return true;
        }
        if (sub->RemoveSubMaterial(material))
            return true;
    }
    return false;
}

// One '>' per level precedes the name, so a material two levels down starts with ">>". Each
// material takes 13 lines if its names hold no line ends: the name, then four each for the first
// game texture, the light map and the normal map.
std::string CPolyMaterial::GetDescription(int depth) const
{
    std::string out(depth > 0 ? static_cast<std::size_t>(depth) : 0, '>');
    out += name;
    out += '\n';
    Describe(out, gameTextures.textures.empty() ? nullptr : gameTextures.textures.front().Get());
    Describe(out, lightMap.Get());
    Describe(out, normalMap.Get());
    for (const CPolyMaterial* sub : subMaterials)
        if (sub)
            out += sub->GetDescription(depth + 1);
    return out;
}

// The set holds borrowed pointers and keeps a texture shared by several materials just once, so
// its memory is not counted twice.
void CPolyMaterial::CollectTextures(std::set<CGameTexture*>& collected) const
{
    for (const RefPtr<CGameTexture>& texture : gameTextures.textures)
        if (texture)
            collected.insert(texture.Get());
    if (lightMap)
        collected.insert(lightMap.Get());
    if (normalMap)
        collected.insert(normalMap.Get());
    for (const CPolyMaterial* sub : subMaterials)
        if (sub)
            sub->CollectTextures(collected);
}

// Takes ownership of the material and deletes the one it replaces. Setting the same pointer again
// must not delete it, hence the comparison.
void CPolyMaterialList::Set(std::int32_t key, CPolyMaterial* material)
{
    CPolyMaterial*& slot = materials_[key];
    if (slot != material)
        delete slot;
    slot = material;
}

CPolyMaterial* CPolyMaterialList::Find(std::int32_t key) const
{
    auto found = materials_.find(key);
    return found == materials_.end() ? nullptr : found->second;
}

void CPolyMaterialList::Clear()
{
    for (auto& entry : materials_)
        delete entry.second;
    materials_.clear();
}

// A material without sub-materials stands for itself whatever the index. Otherwise an index out of
// range or on a removed slot falls back to the first one: with three sub-materials, index 5 gives
// index 0. That first slot can itself be null after a removal, so the result needs a check.
CPolyMaterial* CPolyMaterialList::GetSubMaterial(std::int32_t key, std::int32_t index) const
{
    CPolyMaterial* material = Find(key);
    if (!material)
        return nullptr;
    const auto& subs = material->subMaterials;
    if (subs.empty())
        return material;
    if (index >= 0 && static_cast<std::size_t>(index) < subs.size() && subs[static_cast<std::size_t>(index)])
        return subs[static_cast<std::size_t>(index)];
    return subs.front();
}

bool CPolyMaterialList::AnyNormalMap() const
{
    for (const auto& entry : materials_)
        if (entry.second && entry.second->HasNormalMap())
            return true;
    return false;
}

bool CPolyMaterialList::RemoveMaterial(const CPolyMaterial* material)
{
    for (auto it = materials_.begin(); it != materials_.end(); ++it) {
        if (it->second == material) {
            delete it->second;
            // A root entry is erased, unlike a sub-material's slot, since the other keys do not
            // shift. The return must follow at once because the iterator is no longer valid.
            materials_.erase(it);
            return true;
        }
        if (it->second && it->second->RemoveSubMaterial(material))
            return true;
    }
    return false;
}

std::string CPolyMaterialList::GetStatisticsText() const
{
    std::string text;
    for (const auto& entry : materials_)
        if (entry.second)
            text += entry.second->GetDescription(0);
    return text;
}

std::int32_t CPolyMaterialList::GetTextureMemorySize() const
{
    std::set<CGameTexture*> textures;
    for (const auto& entry : materials_)
        if (entry.second)
            entry.second->CollectTextures(textures);
    // Summed wide and held at the int32 limit: a few huge images must not wrap.
    std::int64_t total = 0;
    for (CGameTexture* texture : textures) {
        if (!texture->image)
            continue;
        // Estimates six bytes per pixel, so a 256 by 256 image counts as 393216. The product is
        // formed in double because it could overflow an int.
        const double bytes = double(texture->image->GetWidth()) * double(texture->image->GetHeight()) * 4.0 * 1.5;
        // The cap keeps the conversion to int64 in range. The total is below the int32 limit
        // before each addition, so adding at most 1e15 cannot overflow it.
        if (bytes > 0)
            total += static_cast<std::int64_t>(bytes < 1e15 ? bytes : 1e15);
        if (total >= std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(total);
}

} // namespace sealengine
