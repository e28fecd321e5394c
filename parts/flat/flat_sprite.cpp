#include "parts/flat/flat_sprite.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace partsengine {

bool CFlatSprite::SetFlatName(const std::string& flatName, const CFlatEngine& engine)
{
    if (flatName == name)
        return true;
    dirty = true;
    name.clear();
    // The replacements belong to the sprite and stay for the next animation.
    view.playing = false;
    view.time = 0;
    if (flatName.empty())
        return true;
    if (!engine.Exists(flatName))
        return false;
    name = flatName;
    return true;
}

bool CFlatSprite::Rewind()
{
    if (!HasView())
        return false;
    view.time = 0;
    return true;
}

void CFlatSprite::AdvanceTime(int elapsed)
{
    // Any speed a script sets is taken; a step that cannot be counted moves nothing.
    const double step = std::trunc(double(elapsed) * double(proxies.speed));
    if (!std::isfinite(step))
        return;
    view.time = int(std::clamp(double(view.time) + step, double(INT_MIN), double(INT_MAX)));
}

void CFlatSprite::RemoveTextureProxy(const std::string& textureName)
{
    proxies.RemoveTextureProxy(textureName);
    view.ReloadTexture(NormalizeFlatName(textureName));
}

void CFlatSprite::ClearTextureProxies()
{
    proxies.ClearTextureProxies();
    std::vector<std::string> names;
    if (view.data)
        view.data->GetTextureNames(names);
    for (const std::string& texture : names)
        view.ReloadTexture(texture);
}

void CFlatSprite::ClearSoundProxies()
{
    proxies.ClearSoundProxies();
    std::vector<std::string> names;
    if (view.data)
        view.data->GetSoundNames(names);
    for (const std::string& sound : names)
        view.ReloadSound(sound);
}

bool CFlatSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(name.c_str());
    for (int v : clip)
        image.WriteInt(v);
    proxies.Save(image);
    return true;
}

bool CFlatSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string flatName;
    std::array<int, 4> rect{};
    if (!image.ReadString(flatName))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    if (!proxies.Load(image))
        return false;
    name = flatName;
    SetRect(rect[0], rect[1], rect[2], rect[3]);
    dirty = true;
    return true;
}

} // namespace partsengine
