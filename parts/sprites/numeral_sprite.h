#pragma once
#include <string>
#include <vector>
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/sprite.h"

namespace partsengine {

class CNumeralSprite final : public CSprite {
public:
    static constexpr int kGlyphCount = 12; // digits, minus sign, comma

    int GetType() const override { return kNumeralSprite; }
    // Drawn by several engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    void Rebuild() { ++rebuilds, dirty = true; }
    // A CG per glyph, named by the format; rebuilt unless nothing changed.
    void SetCGFormat(const std::string& format);
    // Glyphs cut from one CG at these widths; rebuilt unless nothing changed.
    void SetCGStrip(const std::string& name, const std::vector<int>& widths);
    // Glyphs drawn as text in the style; rebuilt unless nothing changed.
    void SetCharSpriteProperty(const CCharSpriteProperty& s);
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    int value = 0;
    int rebuilds = 0;
    // Glyphs: 0 a CG each by a name format, 1 cut from one CG by their widths, 2 text in the style.
    int glyphMode = 0;
    std::string cgName;
    std::vector<int> glyphWidths; // empty until a strip sets them
    CCharSpriteProperty style;
    bool fullWidth = false;
    bool showComma = false;
    int spacing = 0;
    int minDigits = 0;
    bool showLeadingZeros = true;
};

} // namespace partsengine
