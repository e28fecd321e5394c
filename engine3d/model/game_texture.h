#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/component/shared_ref_counted.h"
#include "base/interfaces/interface.h"
#include "base/thread/critical_section.h"
#include "engine3d/foundation/resource_manager.h"

class ISurface;

namespace sealengine {

// The CPU side of one texture: a decoded image shared by name and, while the
// effective reduction (reduction + base reduction) is at least 1, a reduced
// copy of it. Reference counted: it starts at 1 and ReleaseReference deletes
// it at 0. Holds images only: device textures are made from it elsewhere.
class CGameTexture : public CSharedRefCounted<IInterface> {
public:
    // baseReduction: 0 for named textures, -1 for game CGs (reduced one step less).
    explicit CGameTexture(std::int32_t baseReduction = 0) : baseReduction(baseReduction) {}
    ~CGameTexture() override; // gives back the images' references
    CGameTexture(const CGameTexture&) = delete;
    CGameTexture& operator=(const CGameTexture&) = delete;

    void AddReference() { AddRef(); }
    // Drops one reference; answers the new count (0: the texture is gone).
    std::int32_t ReleaseReference() { return Release(); }
    std::int32_t GetReferenceCount() { return GetRefCount(); }

    // Each load first answers false without a resource manager, then gives
    // back both images; a side that is not a power of two warns but loads.
    bool LoadTexture(const std::string& name, bool check);
    bool LoadTextureWithAlphaMap(const std::string& name, const std::string& alphaName, bool check);
    bool LoadNormalMap(const std::string& name);
    bool LoadNormalMapPair(const std::string& name, const std::string& secondName);
    bool LoadGameCG(std::int32_t number);

    // Remakes the reduced copy of image for the effective reduction.
    bool MakeReducedImage(ISurface* source);
    // The reduced copy while the effective reduction is at least 1, else the image.
    ISurface* GetCurrentImage() const;
    std::int64_t EffectiveReduction() const { return std::int64_t{reduction} + baseReduction; }
    // Names the texture and keeps the name's CRC-32 (0 for an empty name),
    // by which the particle billboards sort and batch their draws.
    void SetName(const std::string& textureName);
    std::uint32_t GetNameCrc() const { return nameCrc_; }

    RefPtr<ISurface> image; // null until loaded
    RefPtr<ISurface> reducedImage;
    std::string name; // the first name of the last load (none for game CGs); set by SetName
    std::int32_t reduction = 0;
    std::int32_t baseReduction = 0;
    CResourceManager* resources = nullptr; // not owned

private:
    bool Finish(RefPtr<ISurface> held, const std::string& firstName, const char* warning, bool keepName);
    void ReleaseImages();

    std::uint32_t nameCrc_ = 0;
};

// Area-averages a 32-bit source into a w x h 32-bit target (each byte summed
// by overlap, truncated). False for other depths or sizes that do not match.
bool DownsampleImage(ISurface* target, int w, int h, ISurface* source, int sw, int sh);
// path + "[n]." + the lower-cased extension: tex\wall.PNG, 2 gives tex\wall[2].png.
std::string MakeFrameName(const std::string& path, int n);

// The frames of one colour texture, each holding one reference.
class CGameTextureManager;
class CGameTextureList {
public:
    CGameTextureList() = default;
    virtual ~CGameTextureList() { Clear(); }
    CGameTextureList(const CGameTextureList&) = delete;
    CGameTextureList& operator=(const CGameTextureList&) = delete;

    // Clears, then loads the colour texture (with its alpha map when named)
    // and its frames name[1].ext, name[2].ext, ... while they exist. An empty
    // colour name loads nothing and succeeds; a failure is reported.
    bool Load(const std::string& alphaName, const std::string& colourName, CGameTextureManager* manager);
    void Clear();

    std::vector<RefPtr<CGameTexture>> textures;
};

// Shares game textures by name: one cached reference per key, one more for
// each caller. Images come from the resource manager's pictures.
// Lock order: manager, then texture. A resource manager keeps one as a store
// (its trims and clears leave the textures alone).
class CGameTextureManager : public CResourceStore {
public:
    CGameTextureManager() = default;
    explicit CGameTextureManager(CResourceManager& resources) : resources_(&resources) {}
    ~CGameTextureManager() override { Clear(); }
    CGameTextureManager(const CGameTextureManager&) = delete;
    CGameTextureManager& operator=(const CGameTextureManager&) = delete;

    // The manager kept by the resource manager, made on first use.
    static CGameTextureManager* Of(CResourceManager& resources);

    void SetResourceManager(CResourceManager* resources) { resources_ = resources; }
    CResourceManager* GetResourceManager() const { return resources_; }

    // A reference of the caller's, or null when the image cannot be had.
    // check: warn when a side is not a power of two (the load still succeeds).
    RefPtr<CGameTexture> GetTexture(const std::string& colourName, const std::string& alphaName, bool check);
    RefPtr<CGameTexture> GetNormalTexture(const std::string& normalName, const std::string& secondName);
    // Game CG number n, from CG\CGnnnnn.png.
    RefPtr<CGameTexture> GetGameTexture(std::int32_t number);
    // Remakes every cached texture's reduced copy; false on the first failure
    // (the manager's value then stays the old one).
    bool SetReduction(std::int32_t value);
    std::int32_t GetReduction() const { return reduction_; }
    // Drops the textures only the cache still holds.
    void ReleaseUnused();
    void Clear();
    std::size_t GetEntryCount();

private:
    enum class Kind { Colour, Normal, GameCG };
    RefPtr<CGameTexture> Get(const std::string& key, Kind kind, const std::string& name, const std::string& secondName,
                             bool check, std::int32_t number);

    std::map<std::string, RefPtr<CGameTexture>> cache_;
    thread::CCriticalSection lock_;
    std::int32_t reduction_ = 0;
    CResourceManager* resources_ = nullptr;
};

} // namespace sealengine
