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

class CSound;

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
    // The replacing sound, no reference added; null while replacements hold no sounds.
    CSound* GetSoundProxySound(const std::string&) const { return nullptr; }

    void Save(fileimage::CFileImageMaker& image) const;
    // Both maps are emptied first; false when the record ends early.
    bool Load(fileimage::CFileImageAnalyser& image);

    float speed = 1.0f; // multiplies the elapsed time

private:
    std::map<std::string, std::string> textures_;
    std::map<std::string, int> sounds_;
};

} // namespace partsengine
