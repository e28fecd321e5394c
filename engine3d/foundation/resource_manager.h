#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/surface.h"
#include "base/thread/critical_section.h"
#include "engine3d/foundation/qar_loader.h"
#include "engine3d/foundation/resource_surface.h"

class IDebugMode;

namespace sealengine {

// What a later layer keeps beside a resource manager (its model cache, its
// texture manager): made by that layer through CResourceManager::Store, it
// lives as long as the manager, which trims and empties it with its own
// pictures.
class CResourceStore {
public:
    virtual ~CResourceStore() = default;
    // The frame's trim, run before the pictures' (what a store lets go of
    // may be the last holder of a picture).
    virtual void TrimStore() {}
    // Emptying on an open or a clear, run after the pictures'.
    virtual void EmptyStore() {}
};

// The bytes of one file: a buffer from the archive or a vector from a loose
// file, never both.
class CResourceData {
public:
    RefPtr<IMemory> memory;
    std::vector<unsigned char> bytes;

    int GetSize();
    const unsigned char* GetData();
    bool HasData() { return GetData() != nullptr && GetSize() > 0; }
    void Reset();
};

// Turns resource names into loaded 3D data. Every file comes from a loose
// file under the base folder (in debug mode only) or from the archive
// "Data\3DData.red". Models and pictures are shared through name-keyed
// caches trimmed once per frame; what the manager itself does not know
// (models, motions, light parameters, effects) the layers above read through
// it and keep in stores of their own.
//
// Lock order: a store's own lock, the picture lock, then a cache's lock. The
// store lock is held by no call into a store but a store's making.
class CResourceManager {
public:
    // Each service may be null; a reference is taken of each one given.
    CResourceManager(IGraph* graph = nullptr, IDecodeCG* decoder = nullptr, ISurfaceFactory* factory = nullptr,
                     IDebugMode* debugMode = nullptr);
    virtual ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // Clears the caches and closes the archive, then reads the debug mode and
    // opens the archive under the base folder; false only when the archive
    // is present but its index cannot be read.
    bool Open(const std::string& baseFolder);
    // Drops what no scene holds any more (once per frame): the stores' (the
    // models), then pictures.
    void TrimCaches();
    // Empties the picture cache, then the stores.
    void ClearCaches();

    // Loose files: only in debug mode, and only for names that stay below the
    // base folder.
    bool FileExists(const std::string& name);
    bool Exists(const std::string& name);
    // True with no data when neither a loose file nor an entry has the name.
    bool ReadFile(const std::string& name, CResourceData& data);
    bool ReadFileToMemory(const std::string& name, RefPtr<IMemory>& memory);
    bool ReadArchiveEntry(const std::string& name, RefPtr<IMemory>& memory);
    std::string ResolveAlias(const std::string& name);

    static std::string MakePolFileName(const std::string& name);
    static std::string MakeOprFileName(const std::string& name);
    static std::string MakeEffectFileName(const std::string& name);
    static std::string MakeMotionFileName(const std::string& folder, const std::string& motion);
    // Whether a name may be looked up under the base folder: no ".."
    // component, no leading separator and no drive.
    static bool IsSafeLooseName(const std::string& name);

    bool MotionExists(const std::string& folder, const std::string& motion);
    ISurface* CreateSurface(int width, int height);
    ISurfaceFactory* GetSurfaceFactory() const { return factory_.Get(); }

    // Pictures: a reference of the caller's, or null.
    RefPtr<CResourceSurface> GetSurface(const std::string& name);
    RefPtr<CResourceSurface> GetSurfaceWithAlphaMap(const std::string& name, const std::string& alphaName);
    RefPtr<CResourceSurface> GetSurfaceWithAlpha(const std::string& name);
    RefPtr<CResourceSurface> GetCombinedSurface(const std::string& name, const std::string& secondName);

    // Merges into new 32-bit surfaces (the caller's reference), or null.
    ISurface* MergeAlphaMap(ISurface* picture, ISurface* alphaMap);
    ISurface* MakeSurfaceWithAlpha(ISurface* picture);
    ISurface* CombineSurfaces(ISurface* first, ISurface* second);
    static bool CopySurfacePixels(ISurface* destination, ISurface* source);
    static bool CopyAlphaFrom(ISurface* destination, ISurface* source);
    static bool CopyInverseAlphaFrom(ISurface* destination, ISurface* source);
    static bool FillAlpha(ISurface* destination, int alpha);

    // The manager's store of type S (derived from CResourceStore), made as
    // S(*this) on first use; any thread may ask.
    template <class S>
    S& Store();
    // The store of type S, or null until it is made.
    template <class S>
    S* FindStore();

    bool IsDevelopment() const { return development_; }
    const std::string& GetRoot() const { return root_; }
    IGraph* GetGraph() const { return graph_.Get(); }
    CQARLoader& Archive() { return archive_; }
    CResourceSurface::Cache& PictureCache() { return pictureCache_; }

    // The trims and the clears asked for from outside (not the open's own).
    int trims = 0;
    int clears = 0;

private:
    enum class Merge { None, AlphaMap, Alpha, Combined };
    void EmptyCaches();
    RefPtr<CResourceSurface> GetPicture(const std::string& name, const std::string& secondName, Merge merge);
    ISurface* DecodeLoose(const std::string& name);
    ISurface* DecodeBytes(const unsigned char* data, int size);
    CResourceStore* FindStoreOf(std::type_index kind);
    // The stores made so far, in the order made.
    std::vector<CResourceStore*> Stores();

    bool development_ = false;
    std::string root_;
    RefPtr<ISurfaceFactory> factory_;
    RefPtr<IGraph> graph_;
    RefPtr<IDecodeCG> decoder_;
    IDebugMode* debugMode_;
    CQARLoader archive_;
    thread::CCriticalSection pictureLock_;
    CResourceSurface::Cache pictureCache_;
    thread::CCriticalSection storeLock_;
    std::vector<std::pair<std::type_index, std::unique_ptr<CResourceStore>>> stores_;
};

template <class S>
S& CResourceManager::Store()
{
    static_assert(std::is_base_of_v<CResourceStore, S>);
    thread::CCriticalLock lock(storeLock_);
    // The kind is the key: the store found is an S.
    if (CResourceStore* found = FindStoreOf(typeid(S)))
        return static_cast<S&>(*found);
    auto made = std::make_unique<S>(*this);
    S& store = *made;
    stores_.emplace_back(typeid(S), std::move(made));
    return store;
}

template <class S>
S* CResourceManager::FindStore()
{
    static_assert(std::is_base_of_v<CResourceStore, S>);
    thread::CCriticalLock lock(storeLock_);
    return static_cast<S*>(FindStoreOf(typeid(S)));
}

} // namespace sealengine
