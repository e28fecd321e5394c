/*
 * Swaps a flat library's textures for CGs and its sounds for numbered ones. Each map entry keeps
 * both the CG name or number asked for and the object fetched for it. Names are normalised on
 * every way in and out, so "a/b" and "a\b" mean the same entry. Saving writes names and numbers
 * but not the objects; loading hands them back to the setters, which fetch the objects anew.
 */
#include "parts/flat/flat.h"

#include <algorithm>

#include "render/cg_manager.h"

namespace partsengine {

namespace {

// Reads `count` entries with `read`; false at the first that fails.
template <class Read>
bool ReadEach(fileimage::CFileImageAnalyser& image, Read read)
{
    std::uint32_t count = 0;
    if (!image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!read())
            return false;
    return true;
}

// As ReadEach, but a count with its top bit set reads as no entries, as the
// flat file's counts do.
template <class Read>
bool ReadFlatCount(fileimage::CFileImageAnalyser& image, Read read)
{
    std::uint32_t count = 0;
    if (!fileimage::ReadRecordCount(image, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!read())
            return false;
    return true;
}

} // namespace

void CFlatProxyData::SetTextureProxy(const std::string& cgName, const std::string& textureName)
{
    cgmanager::CCGManager* manager = GetCGManagerComponent();
    // The entry is made before the CG is known to load, so HasTextureProxy answers true even where
    // the surface stays null.
    TextureProxy& proxy = textures_[NormalizeFlatName(textureName)];
    proxy.cgName = cgName;
    // Adopt takes over the reference GetCG hands out, and the assignment drops the picture of an
    // earlier replacement.
    proxy.surface = RefPtr<ISurface>::Adopt(manager ? manager->GetCG(cgName.c_str()) : nullptr);
}

const std::string& CFlatProxyData::GetTextureProxyName(const std::string& textureName) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    const auto it = textures_.find(NormalizeFlatName(textureName));
    return it == textures_.end() ? kNone : it->second.cgName;
}

ISurface* CFlatProxyData::GetTextureProxySurface(const std::string& textureName) const
{
    const auto it = textures_.find(NormalizeFlatName(textureName));
    return it == textures_.end() ? nullptr : it->second.surface.Get();
}

void CFlatProxyData::GetTextureProxySize(const std::string& textureName, int& width, int& height) const
{
    // Null stands for both no entry and a CG that did not load, so callers set the outputs
    // beforehand.
    if (ISurface* s = GetTextureProxySurface(textureName)) {
        width = s->GetWidth();
        height = s->GetHeight();
    }
}

bool CFlatProxyData::HasTextureProxy(const std::string& textureName) const
{
    return textures_.count(NormalizeFlatName(textureName)) != 0;
}

void CFlatProxyData::SetSoundProxy(const std::string& soundName, int number)
{
    SoundProxy& proxy = sounds_[NormalizeFlatName(soundName)];
    proxy.number = number;
    // Without a sound manager the number is still kept, so it can be looked up and saved.
    proxy.sound = RefPtr<CSound>::Adopt(soundManager_ ? soundManager_->CreateSound(number) : nullptr);
}

int CFlatProxyData::GetSoundProxy(const std::string& soundName) const
{
    const auto it = sounds_.find(NormalizeFlatName(soundName));
    return it == sounds_.end() ? 0 : it->second.number;
}

CSound* CFlatProxyData::GetSoundProxySound(const std::string& soundName) const
{
    const auto it = sounds_.find(NormalizeFlatName(soundName));
    return it == sounds_.end() ? nullptr : it->second.sound.Get();
}

void CFlatProxyData::Save(fileimage::CFileImageMaker& image) const
{
    // The order here is the record's format and must match Load: textures, sounds, then speed.
    image.WriteU32(std::uint32_t(textures_.size()));
    for (const auto& [texture, proxy] : textures_)
        image.WriteString(texture.c_str()).WriteString(proxy.cgName.c_str());
    image.WriteU32(std::uint32_t(sounds_.size()));
    for (const auto& [sound, proxy] : sounds_)
        image.WriteString(sound.c_str()).WriteInt(proxy.number);
    image.WriteFloat(speed);
}

bool CFlatProxyData::Load(fileimage::CFileImageAnalyser& image)
{
    // A read that fails midway keeps the entries read so far, and speed is untouched if either map
    // fails.
    ClearTextureProxies();
    ClearSoundProxies();
    return ReadFlatCount(image,
                         [&] {
                             std::string texture, cg;
                             // The comma turns the setter's void call into true, and it runs only
                             // once both strings are read. The record holds the library name
                             // first, while the setter takes the CG first.
                             return image.ReadString(texture) && image.ReadString(cg) &&
                                 (SetTextureProxy(cg, texture), true);
                         }) &&
        ReadFlatCount(image,
                      [&] {
                          std::string sound;
                          int number = 0;
                          return image.ReadString(sound) && image.ReadInt(number) &&
                              (SetSoundProxy(sound, number), true);
                      }) &&
        image.ReadFloat(speed);
}

} // namespace partsengine
