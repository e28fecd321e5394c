#pragma once
#include <cstddef>
#include <unordered_map>

#include "base/component/ref_ptr.h"
#include "parts/sprites/construction_sprite.h"

class ISurface;

namespace partsengine {

class CGraph;
class CLLSprite;
class CSpriteEngineWrapper;
class CSurfaceFactory;

// Runs construction step lists into 32-bit surfaces on a working engine
// sprite, and keeps the surfaces it made keyed by their whole list, so that
// every part showing the same constructed picture shares one surface. A
// look-up hashes the list; an entry goes when its last holder gives its
// surface back through Release, and surfaces let go elsewhere are purged
// once the cache has doubled since the last purge, so a screen of n
// pictures costs n look-ups, not n². Drawing failures go to the debug
// output, never to a message box.
class CConstructionSurfaceMaker {
public:
    // The wrappers every working sprite is made with; not owned.
    CConstructionSurfaceMaker(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory, CGraph* graph);
    virtual ~CConstructionSurfaceMaker();
    CConstructionSurfaceMaker(const CConstructionSurfaceMaker&) = delete;
    CConstructionSurfaceMaker& operator=(const CConstructionSurfaceMaker&) = delete;

    // The list's picture with one reference for the caller, or null. failed
    // is set when a step failed or no surface resulted; an empty list gives
    // null without a failure. Only a list whose every step succeeded enters
    // the cache: a partial picture is handed back (failed set) and dropped.
    ISurface* Make(const CConstructionProcessList& list, bool& failed);
    // Gives back a reference Make handed out (null does nothing); a cached
    // surface that only the cache then holds leaves the cache at once.
    void Release(ISurface* surface);
    // The cached surface of an equal list, without a reference added, or null.
    ISurface* FindSurface(const CConstructionProcessList& list) const;
    // Caches the surface (one reference) unless it is null, cached already,
    // an equal list is, or the list is unequal to itself (a NaN in a style);
    // purges first when the cache has doubled since the last purge.
    void AddSurface(const CConstructionProcessList& list, ISurface* surface);
    // Drops the entries whose surface only the cache still holds.
    void PurgeUnused();
    std::size_t CacheSize() const { return cache_.size(); }

private:
    struct ListHash {
        std::size_t operator()(const CConstructionProcessList& list) const;
    };
    using Cache = std::unordered_map<CConstructionProcessList, RefPtr<ISurface>, ListHash>;
    // One step on the working sprite; false (after its message) when it failed.
    bool Run(const CConstructionProcess& step, CLLSprite& work);
    bool RunText(const CConstructionProcess& step, CLLSprite& work, bool blend);
    bool RunCGPart(const CConstructionProcess& step, CLLSprite& work, bool blend, bool scaled);
    // Composes a source picture onto the working one at (x, y): blended, or
    // copied with its alpha when the working picture has an alpha map.
    static bool Compose(CLLSprite& work, bool blend, int x, int y, ISurface* source, int width, int height);

    CSpriteEngineWrapper* sprites_;
    CSurfaceFactory* factory_;
    CGraph* graph_;
    Cache cache_;
    // Each cached surface's list, the key inside its cache node (stable).
    std::unordered_map<ISurface*, const CConstructionProcessList*> lists_;
    // The size at which an addition purges first.
    std::size_t purgeAt_;
    // The entry last found or added, compared before the list is hashed:
    // a picture is often asked for again at once (a widget rebuilding its
    // look, parts made in a row), and one comparison is cheaper than a hash.
    mutable const Cache::value_type* last_ = nullptr;
};

} // namespace partsengine
