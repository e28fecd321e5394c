#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/ll_sprite.h"
#include "parts/sprites/text_highlight_model.h"

namespace chipmunk {
class CSprite;
}

namespace partsengine {

class CSpriteEngineWrapper;
class CGraph;

// Spacings and sizes come from scripts and saves unchecked: their sums are
// held to int's range, and float positions cut to ints are held to a range
// that later pixel arithmetic survives (NaN gives 0).
int SaturateToInt(long long value);
int TruncatePixel(float value);

// What a text sprite writes into every engine sprite of its segments.
struct CTextLineSettings {
    int z = 0;
    bool shown = false;
    int alpha = 255;
    int drawType = 0;
    int alphaClipper = -1;
    std::array<int, 3> addColor{0, 0, 0};
    std::array<int, 3> multiplyColor{255, 255, 255};
    int textureOption = 0;
    bool textureFlag = false;
};

// One segment of a text sprite: a run of characters in one style, each drawn
// by an engine sprite of its own (a run of dashes by one stretched dash box),
// with one highlight sprite behind them; or a single line feed, which draws
// nothing.
class CTextLineSprite {
public:
    CTextLineSprite(CSpriteEngineWrapper* sprites, CGraph* graph);
    virtual ~CTextLineSprite();
    CTextLineSprite(const CTextLineSprite&) = delete;
    CTextLineSprite& operator=(const CTextLineSprite&) = delete;

    // Renders the text again when the style or the spacing changed.
    void SetStyle(const CCharSpriteProperty& style, int charSpace);
    // Renders the characters; nothing when the text is unchanged.
    void SetText(const std::string& text);
    // The character widths plus one spacing between each two neighbours.
    int GetWidth(int charSpace) const;
    // The style's size or the tallest character, whichever is larger.
    int GetHeight() const;
    // Places the characters bottom-aligned from (x, y) and rebuilds the
    // highlight sprite; reports the width and height.
    void Place(float x, float y, int charSpace, int& width, int& height);
    // The highlight sprite behind the characters, width x height at (x, y).
    void UpdateHighlight(float x, float y, int charSpace, int width, int height);
    // Cuts the characters (the highlight sprite) to the window and shifts
    // them so that its top-left corner lands on (originX, originY).
    void ApplyClipToChars(const CRect& window, float originX, float originY);
    void ApplyClipToHighlight(const CRect& window, float originX, float originY);
    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);
    void SetTextureOptions(int option, bool flag);
    // Each character sprite's number, then the highlight sprite's (-1 for none).
    void CollectSpriteNumbers(std::vector<int>& numbers) const;
    bool HitTest(int x, int y, bool alphaTest) const;
    void ClearCharSprites();
    // The sprite engine dropped every sprite: each is let go unasked.
    void ForgetEngineSprites();

    // The text sprite's settings of every engine sprite: the characters take
    // z + 1 over a highlight sprite at z; a character the window left out
    // stays hidden.
    void SetZ(int z);
    void SetShow(bool shown);
    void SetAlpha(int alpha);
    void SetDrawType(int type);
    void SetAlphaClipper(int number);
    // All of a text sprite's settings in one pass over the engine sprites.
    void ApplySettings(const CTextLineSettings& set);

    bool IsLineFeed() const { return text_ == "\n"; }
    const std::string& GetText() const { return text_; }
    const CCharSpriteProperty& GetStyle() const { return style_; }
    int GetCharSpace() const { return charSpace_; }
    int GetCharSpriteCount() const { return int(chars_.size()); }
    const CLLSprite& GetCharSprite(int index) const { return chars_[std::size_t(index)]->sprite; }
    const CLLSprite& GetHighlightSprite() const { return highlight_; }
    std::vector<CTextHighlightModel>& Highlights() { return highlights_; }

private:
    struct Char {
        explicit Char(CSpriteEngineWrapper* sprites) : sprite(sprites) {}
        CLLSprite sprite;
        // Left out by the last clip window: hidden whatever SetShow says.
        bool outside = false;
    };
    // The character's picture width, 0 without a picture.
    static int WidthOf(const CLLSprite& sprite);
    // Cuts one sprite to the window and shifts it; marks it outside when
    // the window misses it.
    void ClipSprite(CLLSprite& sprite, const CRect& window, float originX, float originY, bool* outside);
    template <class Apply>
    void ForEachEngineSprite(Apply apply);

    std::string text_;
    int charSpace_ = 0;
    CCharSpriteProperty style_;
    std::vector<std::unique_ptr<Char>> chars_;
    CSpriteEngineWrapper* sprites_;
    std::vector<CTextHighlightModel> highlights_;
    CLLSprite highlight_;
    bool highlightOutside_ = false;
    bool shown_ = true;
};

} // namespace partsengine
