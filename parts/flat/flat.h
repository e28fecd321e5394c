#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/parts_file_access.h"

namespace partsengine {

// A flat sprite's replacements of library textures by CGs and of library
// sounds by parts sound numbers, by look-up name, and its speed factor.
class CFlatProxyData {
public:
    virtual ~CFlatProxyData() = default;
    void SetTextureProxy(const std::string& cgName, const std::string& textureName);
    // The replacing CG, or "" when there is none.
    const std::string& GetTextureProxyName(const std::string& textureName) const;
    // The replacing picture, no reference added; null while replacements hold no pictures.
    ISurface* GetTextureProxySurface(const std::string&) const { return nullptr; }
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

} // namespace partsengine
