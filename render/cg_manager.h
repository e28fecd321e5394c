#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/interface.h"
#include "render/cgmanager/debug_cg_loader.h"

class ISurface;
class IDecodeCG;
class ISurfaceFactory;
class IQVKFactory;

namespace cgmanager {

class CCGCache;

// Hands out the game's pictures by name: from the cache, then (in debug mode)
// the loose files of the "CG" folder, then the CG archive (number 2).
// Difference pictures are rebuilt on their base picture.
class CCGManager final : public CRefCounted<IInterface> {
public:
    static constexpr std::int64_t kCacheBudget = 16 * 1024 * 1024;
    // Difference pictures whose bases are difference pictures nest at most this deep.
    static constexpr int kMaxDCFDepth = 16;

    // Takes the decoder, the surface factory and the archive factory, opens
    // the CG archive named after the code name, makes the cache; false when
    // a service is missing.
    bool Init();
    // A picture with a reference for the caller, or null. It may be shared:
    // callers must not write into it.
    ISurface* GetCG(const char* name);
    bool Exist(const char* name);
    // A whole file decoded without cache, difference pictures or debug folder.
    ISurface* LoadCGFile(const char* path);

    bool IsDebugMode() const { return debugMode_; }

private:
    ~CCGManager() override;
    void ReleaseServices();
    ISurface* LoadFromArchive(const std::string& name);
    ISurface* DecodeDCF(const unsigned char* data, std::size_t size);

    std::int64_t budget_ = kCacheBudget;
    bool debugMode_ = false;
    RefPtr<IQVKFactory> archives_;
    RefPtr<IDecodeCG> decoder_;
    RefPtr<ISurfaceFactory> surfaces_;
    RefPtr<CCGCache> cache_;
    CDebugCGLoader debugLoader_;
    // Archive names of the difference pictures being rebuilt, outermost first.
    std::vector<std::string> rebuilding_;
};

} // namespace cgmanager

// The CGManager component as the main system lists it, with its script library "CGManager".
extern const ComponentDescriptor kCGManagerComponent;
// The slot's object without a reference added, or null.
cgmanager::CCGManager* GetCGManagerComponent();
