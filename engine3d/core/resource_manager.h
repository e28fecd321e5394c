#pragma once
#include <string>

namespace sealengine {

// The scenes' shared resources and their caches, read from the game's
// folder. It holds no resource yet.
class CResourceManager {
public:
    CResourceManager() = default;
    virtual ~CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    bool Open(const std::string& baseFolder);
    // Drops what no scene holds any more (once per frame).
    void TrimCaches() { ++trims; }
    // Empties the picture cache, then the polygon-data cache.
    void ClearCaches() { ++clears; }

    int trims = 0;
    int clears = 0;

private:
    std::string baseFolder_;
};

} // namespace sealengine
