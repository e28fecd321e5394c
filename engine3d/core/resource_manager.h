#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_decode_cg.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/memory.h"
#include "base/interfaces/surface.h"
#include "base/thread/critical_section.h"
#include "engine3d/core/qar_loader.h"
#include "engine3d/core/resource_objects.h"
#include "engine3d/core/resource_surface.h"

class IDebugMode;

namespace sealengine {

class CLightParamList;
class CParticleEffect;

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
// caches trimmed once per frame.
//
// Lock order: polygon lock, picture lock, then a cache's lock.
class CResourceManager {
public:
    // How the objects of later subsystems are made; an empty builder makes
    // its loader answer null.
    struct Builders {
        // A built model (one reference, the caller's) or null.
        std::function<CPolyDataBase*(const CPolyDataSource& source, CPolyDataBase::Cache* owner)> polyData;
        // A loaded motion (one reference) or null; null property bytes for none.
        std::function<CMotionDataBase*(const unsigned char* mot, int motSize, const unsigned char* mpr, int mprSize)>
            motionData;
    };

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
    // Drops what no scene holds any more (once per frame): models, then pictures.
    void TrimCaches();
    // Empties the picture cache, then the polygon-data cache.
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

    // Loaders: a new reference for the caller, or null.
    CPolyDataBase* GetPolyData(const std::string& name);
    CMotionDataBase* GetMotionData(const std::string& folder, const std::string& motion);
    CLightParamList* LoadLightParamList(const std::string& name);
    CParticleEffect* LoadParticleEffect(const std::string& name);
    CResourceSurface* GetSurface(const std::string& name);
    CResourceSurface* GetSurfaceWithAlphaMap(const std::string& name, const std::string& alphaName);
    CResourceSurface* GetSurfaceWithAlpha(const std::string& name);
    CResourceSurface* GetCombinedSurface(const std::string& name, const std::string& secondName);

    // Merges into new 32-bit surfaces (the caller's reference), or null.
    ISurface* MergeAlphaMap(ISurface* picture, ISurface* alphaMap);
    ISurface* MakeSurfaceWithAlpha(ISurface* picture);
    ISurface* CombineSurfaces(ISurface* first, ISurface* second);
    static bool CopySurfacePixels(ISurface* destination, ISurface* source);
    static bool CopyAlphaFrom(ISurface* destination, ISurface* source);
    static bool CopyInverseAlphaFrom(ISurface* destination, ISurface* source);
    static bool FillAlpha(ISurface* destination, int alpha);

    void SetBuilders(Builders builders) { builders_ = std::move(builders); }
    // The game texture manager, kept until the manager goes.
    void SetGameTextures(std::shared_ptr<void> textures) { gameTextures_ = std::move(textures); }
    void* GetGameTextures() const { return gameTextures_.get(); }

    bool IsDevelopment() const { return development_; }
    const std::string& GetRoot() const { return root_; }
    CQARLoader& Archive() { return archive_; }
    CPolyDataBase::Cache& PolyCache() { return polyCache_; }
    CResourceSurface::Cache& PictureCache() { return pictureCache_; }

    // The trims and the clears asked for from outside (not the open's own).
    int trims = 0;
    int clears = 0;

private:
    enum class Merge { None, AlphaMap, Alpha, Combined };
    void EmptyCaches();
    CResourceSurface* GetPicture(const std::string& name, const std::string& secondName, Merge merge);
    ISurface* DecodeLoose(const std::string& name);
    ISurface* DecodeBytes(const unsigned char* data, int size);

    bool development_ = false;
    std::string root_;
    RefPtr<ISurfaceFactory> factory_;
    RefPtr<IGraph> graph_;
    RefPtr<IDecodeCG> decoder_;
    IDebugMode* debugMode_;
    CQARLoader archive_;
    std::shared_ptr<void> gameTextures_;
    Builders builders_;
    thread::CCriticalSection polyLock_;
    thread::CCriticalSection pictureLock_;
    CPolyDataBase::Cache polyCache_;
    CResourceSurface::Cache pictureCache_;
};

} // namespace sealengine
