#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/part_sprite.h"
#include "parts/sprites/text_highlight_model.h"

namespace partsengine {

class CSpriteEngineWrapper;
class CGraph;
class CTextLineSprite;

// The style and the two spacings text is laid out in.
class CTextDecoration {
public:
    virtual ~CTextDecoration() = default;

    CCharSpriteProperty style;
    int charSpace = 0; // pixels between neighbouring characters
    int lineSpace = 0; // pixels between rows
};

// A piece of text with the decoration that was current when it was added.
class CDecoratedText {
public:
    virtual ~CDecoratedText() = default;

    CTextDecoration decoration;
    std::string text;
};

// Text in rows: every piece is cut at its line feeds into segments, each a
// text line sprite drawing its characters one engine sprite apiece, with
// highlighted character ranges behind them and a window (the clip
// rectangle) of what shows. Only the position and the origin mode place it.
class CTextSprite final : public CSprite {
public:
    // The wrappers come from the services; without them nothing is drawn.
    explicit CTextSprite(const PartsServices* services = nullptr);
    CTextSprite(CSpriteEngineWrapper* sprites, CGraph* graph);
    ~CTextSprite() override;

    // Appends a piece in the current decoration.
    void AddText(const std::string& text);
    // Replaces all text, unless it is the whole text already.
    void SetText(const std::string& text);
    // Lays the whole text out again in the current decoration.
    void Rebuild();
    // Up to and including the first line feed goes, from the pieces and from
    // the whole text; without a line feed everything goes.
    void DeleteFirstLine();
    // A style that differs becomes the style of all text, laid out anew.
    void SetCharSpriteProperty(const CCharSpriteProperty& style);
    // One field of the style each, through SetCharSpriteProperty; colours held to 0..255, alpha 255.
    void SetFont(int fontType);
    void SetFontSize(int size);
    void SetTextColor(int r, int g, int b);
    void SetEdgeColor(int r, int g, int b);
    void SetCharWidth(float width);
    void SetEdgeWidth(float width);
    // Taken at the next placement; nothing is drawn again.
    void SetCharSpace(int space);
    void SetLineSpace(int space);
    // Nothing when a value is negative; in force while width and height are above 0.
    void SetClipRect(int x, int y, int width, int height) { SetClipUnlessNegative({x, y, width, height}); }
    // A range over the characters of all segments: one replacing all, one more, none.
    void SetHighlight(int first, int length, int r, int g, int b);
    void AddHighlight(int first, int length, int r, int g, int b);
    void ClearHighlights();
    // Only recorded: segments split from then on end their rows with a space.
    void SetSpaceAtLineBreak(bool on);

    // The segments of one piece, as AddText cuts it.
    std::vector<std::string> SplitLines(const std::string& text) const;

    int GetType() const override { return kTextSprite; }
    // Scale, angles and projection are ignored: text is placed plainly.
    void Update(const CSpritePlacement& p) override { Place(p.x, p.y, p.originMode); }
    void Apply(const CSpritePlacement& p, const CSpriteLook& look) override;
    // Characters one above their highlight sprite.
    void SetZ(int z) override;
    void SetShow(bool shown) override;
    void SetAlpha(int alpha) override;
    void SetDrawType(int type) override;
    void SetAlphaClipper(int spriteNumber) override;
    void SetAddColor(int r, int g, int b) override;
    void SetMultiplyColor(int r, int g, int b) override;
    void SetTextureOptions(int option, bool flag) override;
    bool IsCreated() const override { return !lines_.empty(); }
    // Drawn by many engine sprites, none of which stands for the whole.
    int GetSpriteNumber() const override { return -1; }
    void CollectSpriteNumbers(std::vector<int>& numbers) const override;
    // With the alpha test, a character's picture decides; without, the drawn rectangle.
    bool HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest) override;
    float GetLeft(const CSpritePlacement& p) override;
    float GetTop(const CSpritePlacement& p) override;
    // The text's extent, cut to the clip rectangle while it is in force.
    int GetWidth() const override;
    int GetHeight() const override;
    bool CanRotate() const override { return false; }
    bool CanScale() const override { return false; }
    void ForgetEngineSprites() override;
    bool Save(fileimage::CFileImageMaker& image) const override;
    bool Load(fileimage::CFileImageAnalyser& image) override;

    // Places every character at the part's position and origin mode.
    void Place(float x, float y, int originMode);
    // The laid-out text's width and height, without the clip rectangle.
    void GetTextExtent(int& width, int& height) const;

    const std::string& GetText() const { return whole_; }
    const CCharSpriteProperty& GetStyle() const { return decoration_.style; }
    int GetCharSpace() const { return decoration_.charSpace; }
    int GetLineSpace() const { return decoration_.lineSpace; }
    bool IsSpaceAtLineBreak() const { return spaceAtLineBreak_; }
    CRect GetClipRect() const { return CRect(clip[0], clip[1], clip[2], clip[3]); }
    const CRect& GetDrawnRect() const { return drawn_; }
    const std::vector<CTextHighlightModel>& GetHighlights() const { return highlights_; }
    const std::vector<CDecoratedText>& GetDecoratedTexts() const { return texts_; }
    const std::vector<std::unique_ptr<CTextLineSprite>>& GetLines() const { return lines_; }

private:
    bool ClipInForce() const { return clip[2] > 0 && clip[3] > 0; }
    // The segments of the text, each in that decoration, after the others.
    void AddLines(const std::string& text, const CTextDecoration& decoration);
    void DeleteAll();
    void DistributeHighlights();
    // The settings given last, written into every engine sprite of the line:
    // a new layout makes engine sprites that have none of them.
    void ApplySettings(CTextLineSprite& line) const;
    // New segments: new engine sprites that need their draw order.
    void LinesChanged();
    template <class... Args>
    void ForLines(void (CTextLineSprite::*set)(Args...), Args... args)
    {
        for (const auto& line : lines_)
            ((*line).*set)(args...);
    }

    CTextDecoration decoration_;
    std::vector<CDecoratedText> texts_;
    std::vector<CTextHighlightModel> highlights_;
    CRect drawn_;
    std::vector<std::unique_ptr<CTextLineSprite>> lines_;
    CSpriteEngineWrapper* sprites_;
    CGraph* graph_;
    bool spaceAtLineBreak_ = false;
    // Every engine sprite shows as settings_.shown says: true after a
    // placement or a SetShow, false once segments (new engine sprites) come.
    bool showWritten_ = false;
    std::string whole_;
};

} // namespace partsengine
