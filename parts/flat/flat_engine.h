#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/parts_file_access.h"

namespace partsengine {

// Finds flat animation files (in development mode loose in Data\Flat first,
// else in the game's flat archive), loads each with its companion sound and
// keeps one shared copy of each by its key: the name without its extension,
// ASCII letters lower-cased.
class CFlatEngine {
public:
    virtual ~CFlatEngine() { ReleaseAll(); }
    bool Init()
    {
        ReleaseAll();
        return files_.Init();
    }
    bool IsReady() const { return files_.IsReady(); }
    // Whether the animation can be found: the loose file by key, or the
    // archive entry of the name exactly as given.
    bool Exists(const std::string& name) const { return files_.Exists(name, ".flat"); }
    // The animation with one reference for the caller, or null when it is
    // missing or does not load.
    CFlatData* GetFlatData(const std::string& name);
    // Lets go of the archive and of every cached animation.
    void ReleaseAll();
    std::size_t GetCachedCount() const { return cache_.size(); }

private:
    CFlatData* FindCached(const std::string& key);
    // Drops the animations only the cache still holds.
    void PurgeUnused();
    RefPtr<CFlatData> LoadFlatData(const std::string& key) const;
    bool LoadCompanionSound(const std::string& key, std::vector<unsigned char>& buffer) const;

    CPartsFileAccess files_{"Flat.qvk", qvkfactory::kFlatArchive, "Flat"};
    std::map<std::string, RefPtr<CFlatData>> cache_;
};

} // namespace partsengine
