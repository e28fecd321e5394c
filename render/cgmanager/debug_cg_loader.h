#pragma once
#include <map>
#include <string>

class ISurface;
class IDecodeCG;
class ISurfaceFactory;

namespace cgmanager {

// In debug mode, loose picture files below the "CG" folder of the base folder
// stand in for archive entries of the same base name. A file in a folder
// named "sp" is no picture of its own: it gives its namesake one folder up
// its alpha.
class CDebugCGLoader {
public:
    // Clears the map; when enabled, scans the "CG" folder below baseFolder. True.
    bool Init(bool enabled, const std::string& baseFolder);
    // Registers one file under its lower-cased base name; the first file stays.
    void AddFile(const std::string& path);

    bool Exist(const std::string& name) const;
    // The decoded picture (with the companion's alpha when there is one), or null.
    ISurface* Load(const std::string& name, IDecodeCG* decoder, ISurfaceFactory* factory) const;

    bool IsEnabled() const { return enabled_; }
    void Clear() { files_.clear(); }

private:
    void ScanFolder(const std::string& folder, int depth);

    bool enabled_ = false;
    std::map<std::string, std::string> files_; // key -> lower-cased path
};

} // namespace cgmanager
