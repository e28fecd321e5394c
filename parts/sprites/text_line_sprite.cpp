/*
 * Draws one line of text with a sprite for each character, a run of dashes sharing one, and one
 * more sprite behind them for highlighted ranges. SetText makes the character sprites; Place then
 * positions them, drops earlier cuts and refills the highlight; the ApplyClip calls cut and shift
 * what Place set. ApplySettings and the single setters write straight to the engine sprites
 * present at that moment. Of those settings only shown_ is remembered, so sprites made later need
 * the others again.
 */
#include "parts/sprites/text_line_sprite.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "parts/sprites/engine_wrappers.h"
#include "platform/text/sjis_cursor.h"
#include "render/sprites/sprite.h"
#include "render/sprites/text_pictures.h"

namespace partsengine {
namespace {

constexpr std::string_view kDash = "\x81\x5C";

chipmunk::CSprite* EngineOf(const CLLSprite& sprite) { return sprite.GetSprite(); }

int NumberOf(const CLLSprite& sprite) { return sprite.GetSprite() ? sprite.GetNumber() : -1; }

void WriteColor(std::int32_t (&color)[4], int r, int g, int b, int fourth)
{
    color[0] = std::clamp(r, 0, 255);
    color[1] = std::clamp(g, 0, 255);
    color[2] = std::clamp(b, 0, 255);
    color[3] = fourth;
}

// A character to draw, or a run of count dashes drawn as one box.
struct Piece {
    std::string_view text;
    int dashes = 0;
};

// The pieces view into text, which must outlive them. Line feeds are dropped without ending a run,
// so dashes on both sides of one still join. A, two dashes and B give three pieces with dash
// counts 0, 2 and 0.
std::vector<Piece> SplitCharacters(std::string_view text)
{
    std::vector<Piece> pieces;
    for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next()) {
        const std::string_view ch = c.Char();
        if (ch == "\n")
            continue;
        if (ch == kDash) {
            if (!pieces.empty() && pieces.back().dashes > 0)
                ++pieces.back().dashes;
            else
                pieces.push_back({ch, 1});
            continue;
        }
        pieces.push_back({ch, 0});
    }
    return pieces;
}

} // namespace

int SaturateToInt(long long value)
{
    return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Cuts towards zero, so -3.7 gives -3. The limits come first because converting a float outside
// int's range is undefined; NaN fails every comparison and gives 0.
int TruncatePixel(float value)
{
    constexpr float kLimit = 1.0e9f;
    return value >= kLimit ? int(kLimit) : value <= -kLimit ? -int(kLimit) : value == value ? int(value) : 0;
}

CTextLineSprite::CTextLineSprite(CSpriteEngineWrapper* sprites, CGraph* graph)
    : sprites_(sprites),
      highlight_(sprites, nullptr, graph)
{}

CTextLineSprite::~CTextLineSprite() = default;

void CTextLineSprite::SetStyle(const CCharSpriteProperty& style, int charSpace)
{
    if (style == style_ && charSpace == charSpace_)
        return;
    // SetText returns early for the text already held, so text_ is emptied first to force the
    // rebuild. A change of spacing needs it too, as spacing is part of a dash run's width.
    std::string text;
    text.swap(text_);
    style_ = style;
    charSpace_ = charSpace;
    SetText(text);
}

void CTextLineSprite::SetText(const std::string& text)
{
    if (text == text_)
        return;
    // A lone line feed leaves no sprites, yet GetHeight still answers the style's size, so the
    // line keeps its height.
    if (text == "\n") {
        ClearCharSprites();
        text_ = text;
        return;
    }
    const std::vector<Piece> pieces = SplitCharacters(text);
    if (chars_.size() > pieces.size())
        chars_.resize(pieces.size());
    while (chars_.size() < pieces.size())
        chars_.push_back(std::make_unique<Char>(sprites_));
    chipmunk::CTextSpriteProperty* property = sprites_ ? sprites_->GetTextProperty() : nullptr;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        CLLSprite& sprite = chars_[i]->sprite;
        // The property belongs to the engine wrapper, not to this line, so the style is written
        // again before each piece.
        if (property)
            WriteTextProperty(*property, style_);
        const Piece& piece = pieces[i];
        // A character that cannot be drawn leaves its sprite without a
        // picture; the segment goes on without it.
        if (piece.dashes > 0) {
            int dash = 0;
            if (property)
                sprites_->MeasureText(*property, kDash, dash);
            const int n = piece.dashes;
            // The box includes the spacing inside the run: three dashes of 20 with spacing 2 give
            // 3 * 20 + 2 * 2 = 64. The 1LL factors keep the products from overflowing int before
            // the clamp.
            sprite.SetDash(SaturateToInt(1LL * n * dash + 1LL * (n - 1) * charSpace_), style_.GetCharCellSize());
        } else {
            sprite.SetText(std::string(piece.text));
        }
    }
    text_ = text;
}

int CTextLineSprite::WidthOf(const CLLSprite& sprite)
{
    const chipmunk::CSprite* engine = EngineOf(sprite);
    return engine ? engine->GetWidth() : 0;
}

int CTextLineSprite::GetWidth(int charSpace) const
{
    if (chars_.empty())
        return 0;
    // A sprite without a picture adds no width but still counts for spacing. Widths 10, 12 and 10
    // with spacing 2 give 4 + 32 = 36.
    long long width = 1LL * charSpace * (static_cast<long long>(chars_.size()) - 1);
    for (const auto& c : chars_)
        width += WidthOf(c->sprite);
    return SaturateToInt(width);
}

int CTextLineSprite::GetHeight() const
{
    int height = style_.size;
    for (const auto& c : chars_)
        if (const chipmunk::CSprite* engine = EngineOf(c->sprite))
            height = std::max(height, int(engine->GetHeight()));
    return height;
}

void CTextLineSprite::Place(float x, float y, int charSpace, int& width, int& height)
{
    height = GetHeight();
    float pen = x;
    for (const auto& c : chars_) {
        c->outside = false;
        if (chipmunk::CSprite* engine = EngineOf(c->sprite)) {
            engine->x = pen;
            engine->y = y + float(height - engine->GetHeight());
            // A window taken away since the last placement leaves no cut behind.
            engine->clipRect = {};
            engine->show = shown_ ? 1 : 0;
        }
        pen += float(WidthOf(c->sprite)) + float(charSpace);
    }
    width = GetWidth(charSpace);
    UpdateHighlight(x, y, charSpace, width, height);
}

void CTextLineSprite::UpdateHighlight(float x, float y, int charSpace, int width, int height)
{
    if (highlights_.empty()) {
        highlight_.Release();
        return;
    }
    // A sprite of the right size is wiped to full transparency instead of being made anew, which
    // also removes the ranges painted last time.
    const chipmunk::CSprite* held = EngineOf(highlight_);
    if (held && held->GetWidth() == width && held->GetHeight() == height)
        highlight_.FillWithAlpha(0, 0, width, height, 255, 255, 255, 0);
    else
        highlight_.CreateFilledSurface(width, height, 255, 255, 255, 0);
    chipmunk::CSprite* engine = EngineOf(highlight_);
    if (!engine)
        return;
    highlightOutside_ = false;
    engine->x = x;
    engine->y = y;
    engine->clipRect = {};
    engine->show = shown_ ? 1 : 0;
    const int count = int(chars_.size());
    for (const CTextHighlightModel& range : highlights_) {
        long long start = 0;
        for (int i = 0; i < count && i < range.first; ++i)
            start += WidthOf(chars_[std::size_t(i)]->sprite) + charSpace;
        // The end includes the spacing after the last sprite, which the cut to width takes off at
        // the line's end. With three sprites of 10, spacing 2 and width 34, range 1 to 2 starts at
        // 12 and ends at min(34, 36), so the box is 22 wide.
        long long end = 0;
        for (int i = 0; i < count && i <= range.last; ++i)
            end += WidthOf(chars_[std::size_t(i)]->sprite) + charSpace;
        highlight_.FillWithAlpha(SaturateToInt(start), 0, SaturateToInt(std::min<long long>(width, end) - start),
                                 height, range.r, range.g, range.b, 255);
    }
}

// Cuts a sprite to the window and moves it so that the window's top left corner lands on the
// origin. It overwrites the position it reads, so a second call without a new Place would shift
// the sprite twice. The outside flag is only raised here; Place clears it.
void CTextLineSprite::ClipSprite(CLLSprite& sprite, const CRect& window, float originX, float originY, bool* outside)
{
    chipmunk::CSprite* engine = EngineOf(sprite);
    if (!engine)
        return;
    engine->clipRect = {};
    const float left = float(window.x);
    const float top = float(window.y);
    const float right = float(window.x) + float(window.width);
    const float bottom = float(window.y) + float(window.height);
    const float sx = engine->x;
    const float sy = engine->y;
    const float sw = float(engine->GetWidth());
    const float sh = float(engine->GetHeight());
    // Merely touching an edge counts as outside. The flag keeps SetShow and ApplySettings from
    // showing the sprite again.
    if (sx >= right || bottom <= sy || left >= sx + sw || sy + sh <= top) {
        engine->show = 0;
        *outside = true;
        return;
    }
    // A sprite wholly inside keeps the empty clipRect. With a window from 100 to 150, origin 0 and
    // a sprite 20 wide at 90, the cut starts at 10, is min(110, 150) - max(90, 100) = 10 wide, and
    // the sprite moves to 0.
    if (!(sx > left && sy > top && sx + sw < right && sy + sh < bottom)) {
        engine->clipRect.x = std::max(0, TruncatePixel(left - sx));
        engine->clipRect.y = std::max(0, TruncatePixel(top - sy));
        engine->clipRect.width = TruncatePixel(std::min(sx + sw, right) - std::max(sx, left));
        engine->clipRect.height = TruncatePixel(std::min(sy + sh, bottom) - std::max(sy, top));
    }
    engine->x = left > sx ? originX : sx - (left - originX);
    engine->y = top > sy ? originY : sy - (top - originY);
}

void CTextLineSprite::ApplyClipToChars(const CRect& window, float originX, float originY)
{
    for (const auto& c : chars_)
        ClipSprite(c->sprite, window, originX, originY, &c->outside);
}

void CTextLineSprite::ApplyClipToHighlight(const CRect& window, float originX, float originY)
{
    ClipSprite(highlight_, window, originX, originY, &highlightOutside_);
}

template <class Apply>
void CTextLineSprite::ForEachEngineSprite(Apply apply)
{
    for (const auto& c : chars_)
        if (chipmunk::CSprite* engine = EngineOf(c->sprite))
            apply(*engine, c->outside);
    if (chipmunk::CSprite* engine = EngineOf(highlight_))
        apply(*engine, highlightOutside_);
}

void CTextLineSprite::SetAddColor(int r, int g, int b)
{
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool) { WriteColor(s.addColor, r, g, b, 0); });
}

void CTextLineSprite::SetMultiplyColor(int r, int g, int b)
{
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool) { WriteColor(s.multiplyColor, r, g, b, 255); });
}

void CTextLineSprite::SetTextureOptions(int option, bool flag)
{
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool) {
        s.textureOption1 = option;
        s.textureOption2 = flag ? 1 : 0;
    });
}

void CTextLineSprite::SetZ(int z)
{
    // With a highlight at z 10 the characters go to 11. At int's maximum adding one would
    // overflow, so both then share that value.
    const bool behind = EngineOf(highlight_) != nullptr;
    for (const auto& c : chars_)
        if (chipmunk::CSprite* engine = EngineOf(c->sprite))
            engine->z = behind && z < std::numeric_limits<int>::max() ? z + 1 : z;
    if (chipmunk::CSprite* engine = EngineOf(highlight_))
        engine->z = z;
}

void CTextLineSprite::SetShow(bool shown)
{
    shown_ = shown;
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool outside) { s.show = shown && !outside ? 1 : 0; });
}

void CTextLineSprite::SetAlpha(int alpha)
{
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool) { s.alpha = alpha; });
}

void CTextLineSprite::SetDrawType(int type)
{
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool) { s.drawType = type; });
}

void CTextLineSprite::SetAlphaClipper(int number)
{
    ForEachEngineSprite([&](chipmunk::CSprite& s, bool) { s.alphaClipper = number; });
}

// Does in one pass what the single setters do, so the two must stay in step, down to the z step
// and the fixed fourth colour values 0 and 255.
void CTextLineSprite::ApplySettings(const CTextLineSettings& set)
{
    shown_ = set.shown;
    const bool behind = EngineOf(highlight_) != nullptr;
    const int charZ = behind && set.z < std::numeric_limits<int>::max() ? set.z + 1 : set.z;
    const auto write = [&](chipmunk::CSprite& s, int z, bool outside) {
        s.z = z;
        s.show = set.shown && !outside ? 1 : 0;
        s.alpha = set.alpha;
        s.drawType = set.drawType;
        s.alphaClipper = set.alphaClipper;
        WriteColor(s.addColor, set.addColor[0], set.addColor[1], set.addColor[2], 0);
        WriteColor(s.multiplyColor, set.multiplyColor[0], set.multiplyColor[1], set.multiplyColor[2], 255);
        s.textureOption1 = set.textureOption;
        s.textureOption2 = set.textureFlag ? 1 : 0;
    };
    for (const auto& c : chars_)
        if (chipmunk::CSprite* engine = EngineOf(c->sprite))
            write(*engine, charZ, c->outside);
    if (chipmunk::CSprite* engine = EngineOf(highlight_))
        write(*engine, set.z, highlightOutside_);
}

// Appends to numbers without clearing it. A sprite without an engine sprite gives -1, so there is
// one entry for each character sprite and a last one for the highlight.
void CTextLineSprite::CollectSpriteNumbers(std::vector<int>& numbers) const
{
    for (const auto& c : chars_)
        numbers.push_back(NumberOf(c->sprite));
    numbers.push_back(NumberOf(highlight_));
}

bool CTextLineSprite::HitTest(int x, int y, bool alphaTest) const
{
    // The highlight takes no part, so a point on its background alone is no hit.
    return std::any_of(chars_.begin(), chars_.end(),
                       [&](const auto& c) { return EngineOf(c->sprite) && c->sprite.HitTest(x, y, alphaTest); });
}

void CTextLineSprite::ClearCharSprites() { chars_.clear(); }

// Unlike ClearCharSprites, this keeps the character objects.
void CTextLineSprite::ForgetEngineSprites()
{
    for (const auto& c : chars_)
        c->sprite.Forget();
    highlight_.Forget();
}

} // namespace partsengine
