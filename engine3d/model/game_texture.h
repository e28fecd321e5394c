#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/thread/critical_section.h"

class ISurface;

namespace sealengine {

// The CPU side of one texture: a decoded image shared by name. Reference
// counted: it starts at 1 and ReleaseReference deletes it at 0.
class CGameTexture {
public:
    CGameTexture() = default;
    virtual ~CGameTexture(); // gives back the image's reference
    CGameTexture(const CGameTexture&) = delete;
    CGameTexture& operator=(const CGameTexture&) = delete;

    void AddReference();
    // Drops one reference; answers the new count (0: the texture is gone).
    std::int32_t ReleaseReference();
    std::int32_t GetReferenceCount();

    ISurface* image = nullptr; // one reference owned; null until loaded
    std::string name;

private:
    std::int32_t referenceCount_ = 1;
    thread::CCriticalSection lock_;
};

// The frames of one colour texture, each holding one reference.
class CGameTextureManager;
class CGameTextureList {
public:
    CGameTextureList() = default;
    virtual ~CGameTextureList() { Clear(); }
    CGameTextureList(const CGameTextureList&) = delete;
    CGameTextureList& operator=(const CGameTextureList&) = delete;

    // Clears, then loads the colour texture (with its alpha map when named).
    // An empty colour name loads nothing and succeeds; a failure is reported.
    bool Load(const std::string& alphaName, const std::string& colourName, CGameTextureManager* manager);
    void Clear();

    std::vector<CGameTexture*> textures;
};

// Shares game textures by name: one cached reference per key, one more for
// each caller. Images come from the image source (the resource manager's
// pictures): it answers a new surface reference, or null when there is none.
class CGameTextureManager {
public:
    using ImageSource = std::function<ISurface*(const std::string& name, const std::string& secondName)>;

    CGameTextureManager() = default;
    virtual ~CGameTextureManager() { Clear(); }
    CGameTextureManager(const CGameTextureManager&) = delete;
    CGameTextureManager& operator=(const CGameTextureManager&) = delete;

    void SetImageSource(ImageSource source) { source_ = std::move(source); }

    // A reference for the caller, or null when the image cannot be had.
    // check: warn when a side is not a power of two (the load still succeeds).
    CGameTexture* GetTexture(const std::string& colourName, const std::string& alphaName, bool check);
    CGameTexture* GetNormalTexture(const std::string& normalName, const std::string& secondName);
    void Clear();

private:
    CGameTexture* Get(const std::string& name, const std::string& secondName, bool check, const char* warning);

    std::map<std::string, CGameTexture*> cache_;
    thread::CCriticalSection lock_;
    ImageSource source_;
};

} // namespace sealengine
