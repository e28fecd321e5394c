#include "parts/sprites/loop_cg_sprite.h"


namespace partsengine {

bool CLoopCGSprite::SetCG(const std::string& f, int firstNumber, int frameCount, int framePeriod)
{
    if (f == format && firstNumber == first && frameCount == count && framePeriod == period)
        return true;
    format = f;
    first = firstNumber;
    count = frameCount;
    period = framePeriod;
    dirty = true;
    return true;
}

bool CLoopCGSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(format.c_str());
    image.WriteInt(first).WriteInt(count).WriteInt(period);
    return true;
}

bool CLoopCGSprite::Load(fileimage::CFileImageAnalyser& image)
{
    return image.ReadString(format) && image.ReadInt(first) && image.ReadInt(count) && image.ReadInt(period);
}

} // namespace partsengine
