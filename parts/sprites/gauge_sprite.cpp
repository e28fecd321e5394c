#include "parts/sprites/gauge_sprite.h"

#include "parts/sprites/engine_wrappers.h"

namespace partsengine {

void CGaugeSprite::CollectSpriteNumbers(std::vector<int>& out) const
{
    if (engineSprites_.empty())
        out.push_back(-1);
    CSprite::CollectSpriteNumbers(out);
}

bool CGaugeSprite::SetCG(const std::string& name)
{
    if (name == cgName)
        return true;
    dirty = true;
    if (!name.empty() && !CSpriteEngineWrapper().ExistsCG(name)) {
        cgName.clear();
        return false;
    }
    cgName = name;
    return true;
}

bool CGaugeSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteFloat(first).WriteFloat(second);
    return true;
}

bool CGaugeSprite::Load(fileimage::CFileImageAnalyser& image)
{
    return image.ReadFloat(first) && image.ReadFloat(second);
}

} // namespace partsengine
