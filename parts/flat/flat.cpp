#include "parts/flat/flat.h"

#include <algorithm>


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
    if (!image.ReadU32(count))
        return false;
    if (count & 0x80000000u)
        return true;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!read())
            return false;
    return true;
}

} // namespace

void CFlatProxyData::SetTextureProxy(const std::string& cgName, const std::string& textureName)
{
    textures_[NormalizeFlatName(textureName)] = cgName;
}

const std::string& CFlatProxyData::GetTextureProxyName(const std::string& textureName) const
{
    static const std::string kNone;
    const auto it = textures_.find(NormalizeFlatName(textureName));
    return it == textures_.end() ? kNone : it->second;
}

int CFlatProxyData::GetSoundProxy(const std::string& soundName) const
{
    const auto it = sounds_.find(NormalizeFlatName(soundName));
    return it == sounds_.end() ? 0 : it->second;
}

void CFlatProxyData::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(textures_.size()));
    for (const auto& [texture, cg] : textures_)
        image.WriteString(texture.c_str()).WriteString(cg.c_str());
    image.WriteU32(std::uint32_t(sounds_.size()));
    for (const auto& [sound, number] : sounds_)
        image.WriteString(sound.c_str()).WriteInt(number);
    image.WriteFloat(speed);
}

bool CFlatProxyData::Load(fileimage::CFileImageAnalyser& image)
{
    ClearTextureProxies();
    ClearSoundProxies();
    return ReadFlatCount(image,
                    [&] {
                        std::string texture, cg;
                        return image.ReadString(texture) && image.ReadString(cg) &&
                            (SetTextureProxy(cg, texture), true);
                    }) &&
        ReadFlatCount(image,
                 [&] {
                     std::string sound;
                     int number = 0;
                     return image.ReadString(sound) && image.ReadInt(number) && (SetSoundProxy(sound, number), true);
                 }) &&
        image.ReadFloat(speed);
}

} // namespace partsengine
