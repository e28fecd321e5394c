#pragma once
#include <vector>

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
// every part showing the same constructed picture shares one surface.
// Drawing failures go to the debug output, never to a message box.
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
    // The cached surface of an equal list, without a reference added, or null.
    ISurface* FindSurface(const CConstructionProcessList& list) const;
    // Purges first; then caches the surface (one reference) unless it is
    // null or an equal list is cached already.
    void AddSurface(const CConstructionProcessList& list, ISurface* surface);
    // Drops the entries whose surface only the cache still holds.
    void PurgeUnused();
    std::size_t CacheSize() const { return cache_.size(); }

private:
    struct Entry {
        CConstructionProcessList list;
        RefPtr<ISurface> surface;
    };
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
    std::vector<Entry> cache_;
};

} // namespace partsengine
