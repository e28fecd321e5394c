#pragma once
#include <string>
#include <vector>

#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/part_sprite.h"

namespace partsengine {

class CSpriteEngineWrapper;

// A signed number drawn as a row of glyphs, one engine sprite each, left to
// right: digits, a minus sign and separators every three digits, from a CG
// per glyph (named by a format), one strip CG cut at the glyph widths, or
// text in a style. Every change of the number or of how it is drawn makes
// the glyphs anew. Placed plainly at the part's position and origin mode.
class CNumeralSprite final : public CSprite {
public:
    static constexpr int kGlyphCount = 12; // digits 0-9, the minus sign, the separator
    static constexpr int kMinusGlyph = 10;
    static constexpr int kSeparatorGlyph = 11;
    // The most digits a numeral pads to: a minimum digit count above it
    // (from a script or a save) would make engine sprites without bound.
    static constexpr int kMostDigits = 256;

    explicit CNumeralSprite(const PartsServices* services = nullptr);
    ~CNumeralSprite() override;

    int GetType() const override { return kNumeralSprite; }
    // Scale, angles and projection are not used.
    void Update(const CSpritePlacement& p) override;
    // Every glyph takes the same draw order.
    void SetZ(int z) override;
    // The flag, then the leading-zero rule (ShowGlyphs).
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawType(int type) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetTextureOptions(int option, bool flag) override;
    // At least one glyph, drawn or not.
    bool IsCreated() const override { return !glyphs_.sprites.empty(); }
    // Drawn by several engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    // Each glyph's, -1 for one without a picture.
    void CollectSpriteNumbers(std::vector<int>& out) const override;
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The row's total width and its tallest glyph.
    int GetWidth() const override { return totalWidth_; }
    int GetHeight() const override { return height_; }
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    void ForgetEngineSprites() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    // A CG per glyph, named by the format; rebuilt unless nothing changed.
    void SetCGFormat(const std::string& format);
    // Glyphs cut from one CG at these widths; rebuilt unless nothing changed.
    void SetCGStrip(const std::string& name, const std::vector<int>& widths);
    // Glyphs drawn as text in the style; rebuilt unless nothing changed.
    void SetCharSpriteProperty(const CCharSpriteProperty& s);
    const CCharSpriteProperty& GetCharSpriteProperty() const { return style; }
    // A count below 0 is 0; rebuilt when it changed.
    void SetMinDigits(int count);
    void SetClipRect(int x, int y, int width, int height) { SetClip({x, y, width, height}); }
    const std::string& GetCGName() const { return cgName; }
    // The glyphs anew from the value and the settings.
    void Rebuild();
    // The glyph indices of the value, leftmost first.
    std::vector<int> GetGlyphIndices() const;
    // Leading zeros and separators show only while showLeadingZeros is set;
    // the last glyph always shows with the sprite.
    void ShowGlyphs(bool shown);
    const std::vector<CLLSprite*>& GetGlyphs() const { return glyphs_.sprites; }

    // Users write these directly: the value, showComma, spacing and fullWidth
    // followed by Rebuild when they changed; showLeadingZeros by setting the
    // dirty mark.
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

private:
    void DeleteGlyphs();
    // Gives a new glyph its picture by the mode.
    void Draw(CLLSprite& glyph, int index);
    // The settings given so far into a new glyph's engine sprite.
    void Dress(chipmunk::CSprite& s) const;
    template <class Set>
    void ForGlyphs(Set set)
    {
        for (CLLSprite* glyph : glyphs_.sprites)
            if (chipmunk::CSprite* s = glyph->GetSprite())
                set(*s);
    }

    CSpriteEngineWrapper* engine_;
    CLLSpriteList glyphs_;
    std::vector<int> indices_; // the glyph index of each glyph
    int totalWidth_ = 0;
    int height_ = 0;
    // The shown flag and the leading-zero rule last written into the
    // glyphs; SetShow, called every frame, walks them only on a change.
    bool showWritten_ = false;
    bool leadingZerosWritten_ = true;
};

} // namespace partsengine
