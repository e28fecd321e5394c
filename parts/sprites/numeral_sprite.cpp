#include "parts/sprites/numeral_sprite.h"

#include "parts/sprites/motion.h"

namespace partsengine {

void CNumeralSprite::SetCGFormat(const std::string& format)
{
    if (glyphMode == 0 && cgName == format)
        return;
    glyphMode = 0;
    cgName = format;
    Rebuild();
}

void CNumeralSprite::SetCGStrip(const std::string& name, const std::vector<int>& widths)
{
    if (glyphMode == 1 && cgName == name && glyphWidths == widths)
        return;
    glyphMode = 1;
    cgName = name;
    glyphWidths = widths;
    Rebuild();
}

void CNumeralSprite::SetCharSpriteProperty(const CCharSpriteProperty& s)
{
    if (glyphMode == 2 && style == s)
        return;
    glyphMode = 2;
    style = s;
    Rebuild();
}

bool CNumeralSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteInt(value).WriteInt(glyphMode).WriteString(cgName.c_str());
    image.WriteU32(std::uint32_t(glyphWidths.size()));
    for (int w : glyphWidths)
        image.WriteInt(w);
    WriteCharSpriteProperty(image, style);
    image.WriteU8(fullWidth).WriteU8(showComma).WriteInt(spacing).WriteInt(minDigits);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CNumeralSprite::Load(fileimage::CFileImageAnalyser& image)
{
    CNumeralSprite n;
    std::uint32_t count = 0;
    if (!image.ReadInt(n.value) || !image.ReadInt(n.glyphMode) || !image.ReadString(n.cgName) ||
        !image.ReadU32(count) || count > kGlyphCount)
        return false;
    n.glyphWidths.resize(count);
    for (int& w : n.glyphWidths)
        if (!image.ReadInt(w))
            return false;
    if (!ReadCharSpriteProperty(image, n.style) || !image.ReadBool(n.fullWidth) || !image.ReadBool(n.showComma) ||
        !image.ReadInt(n.spacing) || !image.ReadInt(n.minDigits))
        return false;
    for (int& v : n.clip)
        if (!image.ReadInt(v))
            return false;
    value = n.value;
    glyphMode = n.glyphMode;
    cgName = std::move(n.cgName);
    glyphWidths = std::move(n.glyphWidths);
    style = n.style;
    fullWidth = n.fullWidth;
    showComma = n.showComma;
    spacing = n.spacing;
    minDigits = n.minDigits;
    clip = n.clip;
    dirty = true;
    return true;
}

} // namespace partsengine
