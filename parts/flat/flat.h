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
#include "parts/sprites/sounds.h"

namespace partsengine {

// A flat sprite's replacements of library textures by CGs and of library
// sounds by parts sound numbers, by look-up name, and its speed factor.
class CFlatProxyData {
public:
    explicit CFlatProxyData(CSoundManager* sounds = nullptr) : soundManager_(sounds) {}
    virtual ~CFlatProxyData() = default;
    CFlatProxyData(const CFlatProxyData&) = delete;
    CFlatProxyData& operator=(const CFlatProxyData&) = delete;

    // Loads the CG now; a CG that does not load leaves a replacement without
    // a picture, and the layers keep their library texture.
    void SetTextureProxy(const std::string& cgName, const std::string& textureName);
    // The replacing CG, or "" when there is none.
    const std::string& GetTextureProxyName(const std::string& textureName) const;
    // The replacing picture, no reference added, or null.
    ISurface* GetTextureProxySurface(const std::string& textureName) const;
    // The outputs stay as they are without a replacing picture.
    void GetTextureProxySize(const std::string& textureName, int& width, int& height) const;
    bool HasTextureProxy(const std::string& textureName) const;
    void RemoveTextureProxy(const std::string& textureName) { textures_.erase(NormalizeFlatName(textureName)); }
    void ClearTextureProxies() { textures_.clear(); }
    // Takes the numbered sound now; one that does not load leaves a replacement without a sound.
    void SetSoundProxy(const std::string& soundName, int number);
    // The replacing sound number, or 0 when there is none.
    int GetSoundProxy(const std::string& soundName) const;
    // The replacing sound, no reference added, or null.
    CSound* GetSoundProxySound(const std::string& soundName) const;
    void RemoveSoundProxy(const std::string& soundName) { sounds_.erase(NormalizeFlatName(soundName)); }
    void ClearSoundProxies() { sounds_.clear(); }

    void Save(fileimage::CFileImageMaker& image) const;
    // Both maps are emptied first; false when the record ends early.
    bool Load(fileimage::CFileImageAnalyser& image);

    float speed = 1.0f; // multiplies the elapsed time

private:
    struct TextureProxy {
        std::string cgName;
        RefPtr<ISurface> surface;
    };
    struct SoundProxy {
        int number = 0;
        RefPtr<CSound> sound;
    };
    CSoundManager* soundManager_;
    std::map<std::string, TextureProxy> textures_;
    std::map<std::string, SoundProxy> sounds_;
};

} // namespace partsengine
