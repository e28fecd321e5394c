#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "data/qvk/qvk_interfaces.h"

namespace partsengine {

// Where one kind of parts file is found: the game's archive of that kind,
// opened under its archive number, and in development mode loose files in a
// data folder, which are looked at first.
class CPartsFileAccess {
public:
    CPartsFileAccess(const char* archiveSuffix, int archiveNumber, const char* folder)
        : archiveSuffix_(archiveSuffix),
          archiveNumber_(archiveNumber),
          folderName_(folder)
    {}
    ~CPartsFileAccess() { Release(); }
    CPartsFileAccess(const CPartsFileAccess&) = delete;
    CPartsFileAccess& operator=(const CPartsFileAccess&) = delete;

    // Takes the archive factory and the development flag, opens the archive
    // when the game has one, and names the loose folder. False without the
    // archive factory, the main system or its start-up settings.
    bool Init();
    void Release();
    // The loose file "<folder>\<stem><extension>" (the stem lower-cased,
    // development mode only), else the archive entry of the name as given.
    bool Exists(const std::string& name, const char* extension) const;
    bool IsReady() const { return bool(factory_); }
    bool IsDevelopment() const { return development_; }
    // The loose folder, without a trailing backslash.
    const std::string& Folder() const { return folder_; }
    // The archive when the game has one and it was opened; else null.
    IQVKFile* Archive() const { return factory_ && archiveOpen_ ? factory_->Get(archiveNumber_) : nullptr; }

private:
    const char* archiveSuffix_;
    int archiveNumber_;
    const char* folderName_;
    RefPtr<IQVKFactory> factory_;
    bool development_ = false;
    bool archiveOpen_ = false;
    std::string folder_;
};

// The flat animation player; until it reads flat files it loads none.
class CFlatEngine {
public:
    virtual ~CFlatEngine() = default;
    bool Init() { return files_.Init(); }
    bool IsReady() const { return files_.IsReady(); }
    bool Exists(const std::string& name) const { return files_.Exists(name, ".flat"); }

private:
    CPartsFileAccess files_{"Flat.qvk", qvkfactory::kFlatArchive, "Flat"};
};

// A name as the flat library looks it up: '/' read as '\', letter case kept.
std::string NormalizeFlatName(const std::string& name);

// An animation's data; until flat files are read it holds only the names of
// its library's textures and sounds.
class CFlatData {
public:
    virtual ~CFlatData() = default;
    // Empties the list, then appends every name in name order.
    void GetTextureNames(std::vector<std::string>& names) const { names.assign(textures.begin(), textures.end()); }
    void GetSoundNames(std::vector<std::string>& names) const { names.assign(sounds.begin(), sounds.end()); }

    std::set<std::string> textures;
    std::set<std::string> sounds;
};

// A flat sprite's replacements of library textures by CGs and of library
// sounds by parts sound numbers, by look-up name, and its speed factor.
class CFlatProxyData {
public:
    virtual ~CFlatProxyData() = default;
    void SetTextureProxy(const std::string& cgName, const std::string& textureName);
    // The replacing CG, or "" when there is none.
    const std::string& GetTextureProxyName(const std::string& textureName) const;
    void RemoveTextureProxy(const std::string& textureName) { textures_.erase(NormalizeFlatName(textureName)); }
    void ClearTextureProxies() { textures_.clear(); }
    void SetSoundProxy(const std::string& soundName, int number) { sounds_[NormalizeFlatName(soundName)] = number; }
    // The replacing sound number, or 0 when there is none.
    int GetSoundProxy(const std::string& soundName) const;
    void RemoveSoundProxy(const std::string& soundName) { sounds_.erase(NormalizeFlatName(soundName)); }
    void ClearSoundProxies() { sounds_.clear(); }

    void Save(fileimage::CFileImageMaker& image) const;
    // Both maps are emptied first; false when the record ends early.
    bool Load(fileimage::CFileImageAnalyser& image);

    float speed = 1.0f; // multiplies the elapsed time

private:
    std::map<std::string, std::string> textures_;
    std::map<std::string, int> sounds_;
};

// A graphic layer of a playing animation: the pictures it shows by texture
// name, each with the CG in its place ("" for the library texture).
class CFlatLayerGraphicView {
public:
    explicit CFlatLayerGraphicView(const CFlatProxyData* proxies) : proxies_(proxies) {}
    // Its picture of that name takes the replacement now set, or its library texture again.
    void ReloadTexture(const std::string& name);

    std::map<std::string, std::string> pictures;

private:
    const CFlatProxyData* proxies_;
};

// The root layer view of a flat sprite: its clock and playing flag, its
// graphic layers and its sound layers.
class CFlatLayerView {
public:
    explicit CFlatLayerView(const CFlatProxyData* proxies) : proxies_(proxies) {}
    // False without data; the data holds no timeline yet, so there is no
    // other frame to stand on.
    bool SeekToEnd() const { return data != nullptr; }
    void ReloadTexture(const std::string& name);
    // Its sound layers of that name take the replacement now set, or their library sound again (0).
    void ReloadSound(const std::string& name);

    const CFlatData* data = nullptr;
    bool playing = false;
    int time = 0; // milliseconds
    std::vector<CFlatLayerGraphicView> graphicLayers;
    std::map<std::string, int> soundLayers; // sound name -> the sound number in force

private:
    const CFlatProxyData* proxies_;
};

// r, g, b each held to 0..255, alpha 255.
void MakeOpaqueColor(int color[4], int r, int g, int b);

} // namespace partsengine
