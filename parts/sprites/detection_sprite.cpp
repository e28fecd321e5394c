#include "parts/sprites/detection_sprite.h"

#include <algorithm>
#include "parts/sprites/engine_wrappers.h"

namespace partsengine {

bool CRectangleDetectionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    // The box around the four corners.
    int left = points[0], right = points[0], top = points[1], bottom = points[1];
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, points[2 * i]);
        right = std::max(right, points[2 * i]);
        top = std::min(top, points[2 * i + 1]);
        bottom = std::max(bottom, points[2 * i + 1]);
    }
    const float px = float(x) - p.x;
    const float py = float(y) - p.y;
    return px >= float(left) && px < float(right) && py >= float(top) && py < float(bottom);
}

bool CRectangleDetectionSprite::Save(fileimage::CFileImageMaker& image) const
{
    for (int v : points)
        image.WriteInt(v);
    return true;
}

bool CRectangleDetectionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    for (int& v : points)
        if (!image.ReadInt(v))
            return false;
    return true;
}

bool CCGDetectionSprite::SetCG(const std::string& cgName)
{
    if (cgName == name)
        return true;
    name = cgName;
    CSpriteEngineWrapper engine;
    width = engine.GetCGWidth(name);
    height = engine.GetCGHeight(name);
    dirty = true;
    return name.empty() || engine.ExistsCG(name);
}

bool CCGDetectionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    return InPlacedBox(p, width, height, x, y);
}

bool CCGDetectionSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(name.c_str());
    return true;
}

bool CCGDetectionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string cgName;
    if (!image.ReadString(cgName))
        return false;
    SetCG(cgName);
    return true;
}

} // namespace partsengine
