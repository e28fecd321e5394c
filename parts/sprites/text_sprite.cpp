/*
 * Text is held three ways that have to agree: as one whole string, as the pieces it was added in,
 * and as segments (character runs and single line feeds) that own the engine sprites. Adding text
 * extends all three; a changed style lays everything out anew, while spacings and highlights are
 * only recorded and read at the next placement. A placement measures the text, deals the
 * highlights out to the segments, moves a pen through the rows, clips, and last writes the kept
 * settings into every segment. Position queries run a placement first, because they answer from
 * the rectangle it leaves behind.
 */
#include "parts/sprites/text_sprite.h"

#include <algorithm>
#include <cstdint>

#include "parts/sprites/parts_services.h"
#include "parts/sprites/text_line_sprite.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {
namespace {

// Works on a copy, because SetCharSpriteProperty compares the new style with the current one.
// Editing the current style in place would make the two equal, and the text would never be laid
// out again.
template <class Change>
CCharSpriteProperty Changed(CCharSpriteProperty style, Change change)
{
    change(style);
    return style;
}

// The last index is inclusive: first 3 and length 4 give last 6. A length of 0 gives a last index
// one below the first.
CTextHighlightModel MakeHighlight(int first, int length, int r, int g, int b)
{
    CTextHighlightModel h;
    h.first = first;
    // As given, unchecked: wrapping as the 32-bit sum would.
    h.last = int(std::uint32_t(first) + std::uint32_t(length) - 1u);
    h.length = length;
    h.r = r;
    h.g = g;
    h.b = b;
    return h;
}

// The offset of the first line feed of the text, or npos; the second byte
// of a two-byte character is never taken for one.
std::size_t FindLineFeed(const std::string& text)
{
    for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next())
        if (c.Char() == "\n")
            return c.Offset();
    return std::string::npos;
}

} // namespace

CTextSprite::CTextSprite(const PartsServices* services)
    : CTextSprite(services ? services->sprites : nullptr, services ? services->spriteGraph : nullptr)
{}

CTextSprite::CTextSprite(CSpriteEngineWrapper* sprites, CGraph* graph) : sprites_(sprites), graph_(graph) {}

// Defined here rather than in the header, where CTextLineSprite is only declared: destroying the
// unique_ptrs needs the complete type.
CTextSprite::~CTextSprite() = default;

// "ab\ncd" gives "ab", "\n", "cd"; with the space at line breaks it gives "ab ", "\n", "cd". Only
// a row closed by a line feed gets the space, so the tail after the last feed stays as it is.
std::vector<std::string> CTextSprite::SplitLines(const std::string& text) const
{
    std::vector<std::string> segments;
    std::string collected;
    for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next()) {
        if (c.Char() != "\n") {
            collected += c.Char();
            continue;
        }
        if (spaceAtLineBreak_)
            collected += ' ';
        // An empty row adds no segment of its own, so two feeds in a row become two neighbouring
        // line feed segments. GetHeight recognises empty rows by that.
        if (!collected.empty())
            segments.push_back(std::move(collected));
        // A moved-from string has no specified content, so it is emptied before the next row is
        // collected.
        collected.clear();
        segments.emplace_back("\n");
    }
    if (!collected.empty())
        segments.push_back(std::move(collected));
    return segments;
}

// Touches neither the pieces nor the whole text, which lets DeleteFirstLine lay out the remaining
// pieces again without adding them twice. The style goes in before the text, so the characters are
// rendered in it from the start.
void CTextSprite::AddLines(const std::string& text, const CTextDecoration& decoration)
{
    for (const std::string& segment : SplitLines(text)) {
        auto line = std::make_unique<CTextLineSprite>(sprites_, graph_);
        line->SetStyle(decoration.style, decoration.charSpace);
        line->SetText(segment);
        lines_.push_back(std::move(line));
    }
    LinesChanged();
}

// Clearing the flag makes the next SetShow walk the segments even when its value is the one
// already kept.
void CTextSprite::LinesChanged()
{
    showWritten_ = false;
    ForgetDrawOrder();
}

// Leaves the whole text alone, so a caller has to empty it before AddText, which appends to it.
// SetText and Load clear it, and Rebuild swaps it out.
void CTextSprite::DeleteAll()
{
    lines_.clear();
    texts_.clear();
    LinesChanged();
}

void CTextSprite::AddText(const std::string& text)
{
    whole_ += text;
    CDecoratedText& piece = texts_.emplace_back();
    piece.decoration = decoration_;
    piece.text = text;
    AddLines(text, decoration_);
    dirty = true;
}

void CTextSprite::SetText(const std::string& text)
{
    if (text == whole_)
        return;
    DeleteAll();
    whole_.clear();
    AddText(text);
}

// Merges all pieces into one: "ab" and "c\n" come back as the single piece "abc\n" in the current
// decoration. The swap both saves the text and leaves the member empty for AddText to fill.
void CTextSprite::Rebuild()
{
    std::string whole;
    whole.swap(whole_);
    DeleteAll();
    AddText(whole);
}

// Pieces without a line feed are dropped until one with a feed is found: "ab" and "c\nde" leave
// only "de". The remaining pieces keep their own decorations, where Rebuild would merge them.
void CTextSprite::DeleteFirstLine()
{
    if (texts_.empty())
        return;
    for (auto t = texts_.begin(); t != texts_.end();) {
        const std::size_t feed = FindLineFeed(t->text);
        if (feed == std::string::npos) {
            t = texts_.erase(t);
            continue;
        }
        // A piece that ends at its feed would be left empty, so it goes entirely. The erase
        // invalidates the iterator, which is not used again because the loop ends here.
        if (feed + 1 == t->text.size())
            texts_.erase(t);
        else
            t->text.erase(0, feed + 1);
        break;
    }
    lines_.clear();
    LinesChanged();
    // The whole text loses the line too, or the next rebuild would bring it back.
    whole_.clear();
    for (const CDecoratedText& t : texts_) {
        AddLines(t.text, t.decoration);
        whole_ += t.text;
    }
    dirty = true;
}

// The equality test spares a full new rendering when a setter repeats the current value. Past it,
// the pieces are merged into one, so the bounds between them are lost.
void CTextSprite::SetCharSpriteProperty(const CCharSpriteProperty& style)
{
    if (style == decoration_.style)
        return;
    decoration_.style = style;
    Rebuild();
    dirty = true;
}

void CTextSprite::SetFont(int fontType)
{
    SetCharSpriteProperty(Changed(decoration_.style, [&](CCharSpriteProperty& s) { s.fontType = fontType; }));
}

void CTextSprite::SetFontSize(int size)
{
    SetCharSpriteProperty(Changed(decoration_.style, [&](CCharSpriteProperty& s) { s.size = size; }));
}

void CTextSprite::SetTextColor(int r, int g, int b)
{
    SetCharSpriteProperty(
        Changed(decoration_.style, [&](CCharSpriteProperty& s) { MakeOpaqueColor(s.textColor, r, g, b); }));
}

void CTextSprite::SetEdgeColor(int r, int g, int b)
{
    SetCharSpriteProperty(
        Changed(decoration_.style, [&](CCharSpriteProperty& s) { MakeOpaqueColor(s.edgeColor, r, g, b); }));
}

void CTextSprite::SetCharWidth(float width)
{
    SetCharSpriteProperty(Changed(decoration_.style, [&](CCharSpriteProperty& s) { s.charWidth = width; }));
}

void CTextSprite::SetEdgeWidth(float width)
{
    SetCharSpriteProperty(Changed(decoration_.style, [&](CCharSpriteProperty& s) { s.edgeWidth = width; }));
}

// Needs no rebuild, because measuring and placing pass the sprite's current spacing to the
// segments instead of using the one each was created with.
void CTextSprite::SetCharSpace(int space)
{
    if (space != decoration_.charSpace)
        decoration_.charSpace = space, dirty = true;
}

void CTextSprite::SetLineSpace(int space)
{
    if (space != decoration_.lineSpace)
        decoration_.lineSpace = space, dirty = true;
}

// The range is only stored here; DistributeHighlights cuts it to the segments at the next
// placement, so it may be set before the text it covers.
void CTextSprite::SetHighlight(int first, int length, int r, int g, int b)
{
    highlights_.assign(1, MakeHighlight(first, length, r, g, b));
    dirty = true;
}

void CTextSprite::AddHighlight(int first, int length, int r, int g, int b)
{
    highlights_.push_back(MakeHighlight(first, length, r, g, b));
    dirty = true;
}

void CTextSprite::ClearHighlights()
{
    highlights_.clear();
    dirty = true;
}

void CTextSprite::SetSpaceAtLineBreak(bool on)
{
    if (on != spaceAtLineBreak_)
        spaceAtLineBreak_ = on, dirty = true;
}

// Rows of 20 x 16 and 10 x 16 with a line space of 4 give 20 x 36. The space counts only when a
// segment follows the feed, so a closing line feed adds none. Sums run in long long and are held
// to int's range only at the end.
void CTextSprite::GetTextExtent(int& width, int& height) const
{
    long long widest = 0, total = 0, rowWidth = 0;
    int rowHeight = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const CTextLineSprite& line = *lines_[i];
        if (!line.IsLineFeed()) {
            rowWidth += line.GetWidth(decoration_.charSpace);
            rowHeight = std::max(rowHeight, line.GetHeight());
            continue;
        }
        widest = std::max(widest, rowWidth);
        total += rowHeight;
        if (i + 1 < lines_.size())
            total += decoration_.lineSpace;
        rowWidth = rowHeight = 0;
    }
    widest = std::max(widest, rowWidth);
    if (rowHeight > 0)
        total += rowHeight;
    width = SaturateToInt(widest);
    height = SaturateToInt(total);
}

int CTextSprite::GetWidth() const
{
    int width = 0, height = 0;
    GetTextExtent(width, height);
    return ClipInForce() ? std::min(width, clip[2]) : width;
}

// For "a\n\nb" with every height 16 and a line space of 4 this gives 16 + 4 + 16 + 4 + 16 = 56.
// GetTextExtent gives the empty row no height and arrives at 40, so the two are not
// interchangeable.
int CTextSprite::GetHeight() const
{
    long long total = 0;
    int rowHeight = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const CTextLineSprite& line = *lines_[i];
        if (!line.IsLineFeed()) {
            rowHeight = std::max(rowHeight, line.GetHeight());
            continue;
        }
        // An empty row between two line feeds is as high as its line feed.
        total += i > 0 && lines_[i - 1]->IsLineFeed() ? line.GetHeight() : rowHeight;
        if (i + 1 < lines_.size())
            total += decoration_.lineSpace;
        rowHeight = 0;
    }
    if (rowHeight > 0)
        total += rowHeight;
    const int height = SaturateToInt(total);
    return ClipInForce() ? std::min(height, clip[3]) : height;
}

// Indexes run over the character sprites of all segments, line feeds not counted; a is a segment's
// first index and c is one past its last. With "abc\ndef" and a range of first 2, length 3, "abc"
// gets index 2 alone and "def" gets its own indexes 0 to 1.
void CTextSprite::DistributeHighlights()
{
    int a = 0;
    for (const auto& line : lines_) {
        if (line->IsLineFeed())
            continue;
        std::vector<CTextHighlightModel>& ranges = line->Highlights();
        // Every placement deals the ranges out again, so the old ones must go or they would pile
        // up.
        ranges.clear();
        const int c = a + line->GetCharSpriteCount();
        for (const CTextHighlightModel& h : highlights_) {
            // The range covers the segment's start, reaches its end, or lies inside it. As c is
            // one past the last character, a range that begins exactly at c also passes and gives
            // a part of length 0.
            if ((h.first <= a && a <= h.last) || (h.first <= c && c <= h.last) || (h.first >= a && h.last <= c)) {
                const long long s = std::max(h.first, a);
                // The sum is made in long long because a last index at int's maximum would
                // overflow when 1 is added.
                const long long e = std::min<long long>(c, h.last + 1LL);
                CTextHighlightModel part = h;
                part.first = SaturateToInt(s - a);
                part.last = SaturateToInt(e - a - 1);
                part.length = SaturateToInt(e - s);
                ranges.push_back(part);
            }
        }
        a = c;
    }
}

void CTextSprite::ApplySettings(CTextLineSprite& line) const
{
    const Settings& set = settings_;
    // The values fill CTextLineSettings by position. Their order must follow its fields, since
    // swapping two ints such as alpha and drawType would still compile.
    line.ApplySettings({set.z,
                        set.shown,
                        set.alpha,
                        set.drawType,
                        set.alphaClipper,
                        {set.addColor[0], set.addColor[1], set.addColor[2]},
                        {set.multiplyColor[0], set.multiplyColor[1], set.multiplyColor[2]},
                        set.textureOption,
                        set.textureFlag});
}

// The look is only kept here: the placement writes every setting into every
// engine sprite in one pass.
void CTextSprite::Apply(const CSpritePlacement& p, const CSpriteLook& look)
{
    // The base class versions are named explicitly because the overrides here would each walk all
    // segments, and Update ends by writing every setting anyway.
    CSprite::SetAlpha(look.alpha);
    CSprite::SetDrawType(look.drawType);
    CSprite::SetAddColor(look.addColor[0], look.addColor[1], look.addColor[2]);
    CSprite::SetMultiplyColor(look.multiplyColor[0], look.multiplyColor[1], look.multiplyColor[2]);
    CSprite::SetTextureOptions(look.textureOption, look.textureFlag);
    Update(p);
}

void CTextSprite::Place(float x, float y, int originMode)
{
    int textWidth = 0, textHeight = 0;
    GetTextExtent(textWidth, textHeight);
    // Must come before the segments are placed, since placing one rebuilds its highlight sprite
    // from the ranges it holds.
    DistributeHighlights();
    const CRect clipRect = GetClipRect();
    const CRect visible = ClipSizeToRectTwin(clipRect, textWidth, textHeight);
    // The origin offset comes from the visible size, not the full extent, so clipped text is
    // anchored by the part that shows.
    const float left = x + float(COriginPosMode::GetOffsetX(originMode, visible.width));
    const float top = y + float(COriginPosMode::GetOffsetY(originMode, visible.height));
    float penX = left;
    float penY = top;
    int rowHeight = 0;
    for (const auto& line : lines_) {
        int width = 0, height = 0;
        line->Place(penX, penY, decoration_.charSpace, width, height);
        rowHeight = std::max(rowHeight, height);
        if (line->IsLineFeed()) {
            // The feed's own height has been taken into the row by now, so an empty row still
            // moves the pen down. With a row height of 16 and a line space of 4, a row at 100 is
            // followed by one at 120.
            penY += float(rowHeight) + float(decoration_.lineSpace);
            rowHeight = 0;
            penX = left;
        } else {
            penX += float(width);
        }
    }
    if (ClipInForce()) {
        // The clip rectangle is relative to the text's top-left corner. A clip of (10, 0, 50, 20)
        // on text at (200, 100) gives a window at (210, 100), whose content is then shifted back
        // to start at (200, 100).
        const CRect window(TruncatePixel(float(clipRect.x) + left), TruncatePixel(float(clipRect.y) + top),
                           clipRect.width, clipRect.height);
        for (const auto& line : lines_) {
            line->ApplyClipToChars(window, left, top);
            line->ApplyClipToHighlight(window, left, top);
        }
        textWidth = std::min(clipRect.width, textWidth);
        textHeight = std::min(clipRect.height, textHeight);
    }
    // A new layout may have made engine sprites since the last SetZ.
    for (const auto& line : lines_)
        ApplySettings(*line);
    // The settings just written include the shown state, so a SetShow repeating it can return at
    // once.
    showWritten_ = true;
    drawn_ = CRect(TruncatePixel(left), TruncatePixel(top), textWidth, textHeight);
}

// The value is kept for segments added later, which receive it at the next placement, and written
// at once into those that exist. The other setters follow the same pattern.
void CTextSprite::SetZ(int z)
{
    Keep(settings_.z, z);
    ForLines(&CTextLineSprite::SetZ, z);
}

// The holder calls this every frame: the walk is needed only when the
// setting changed or new segments' characters have not been told (a hidden
// part's new characters must hide too).
void CTextSprite::SetShow(bool shown)
{
    // If text is added to a hidden sprite, SetShow(false) repeats the kept value but must still
    // reach the new characters; the flag is what lets it through.
    if (showWritten_ && shown == settings_.shown)
        return;
    Keep(settings_.shown, shown);
    ForLines(&CTextLineSprite::SetShow, shown);
    showWritten_ = true;
}

void CTextSprite::SetAlpha(int alpha)
{
    Keep(settings_.alpha, alpha);
    ForLines(&CTextLineSprite::SetAlpha, alpha);
}

void CTextSprite::SetDrawType(int type)
{
    Keep(settings_.drawType, type);
    ForLines(&CTextLineSprite::SetDrawType, type);
}

void CTextSprite::SetAlphaClipper(int spriteNumber)
{
    Keep(settings_.alphaClipper, spriteNumber);
    ForLines(&CTextLineSprite::SetAlphaClipper, spriteNumber);
}

void CTextSprite::SetAddColor(int r, int g, int b)
{
    CSprite::SetAddColor(r, g, b);
    ForLines(&CTextLineSprite::SetAddColor, r, g, b);
}

void CTextSprite::SetMultiplyColor(int r, int g, int b)
{
    CSprite::SetMultiplyColor(r, g, b);
    ForLines(&CTextLineSprite::SetMultiplyColor, r, g, b);
}

void CTextSprite::SetTextureOptions(int option, bool flag)
{
    CSprite::SetTextureOptions(option, flag);
    ForLines(&CTextLineSprite::SetTextureOptions, option, flag);
}

void CTextSprite::CollectSpriteNumbers(std::vector<int>& numbers) const
{
    for (const auto& line : lines_)
        line->CollectSpriteNumbers(numbers);
}

// Placing first makes the answer fit the given placement, but it also really moves the engine
// sprites there. Without the alpha test, gaps between characters count as hits.
bool CTextSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    Update(p);
    if (!alphaTest)
        return drawn_.Contains(x, y);
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& line) { return line->HitTest(x, y, true); });
}

// The placement is run for its width, which is already cut to the clip rectangle. The sum is made
// again in float because the drawn rectangle holds only whole pixels.
float CTextSprite::GetLeft(const CSpritePlacement& p)
{
    Update(p);
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, drawn_.width));
}

float CTextSprite::GetTop(const CSpritePlacement& p)
{
    Update(p);
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, drawn_.height));
}

// The text and its segments stay; only the engine sprites are let go. The cleared flag makes the
// next SetShow walk the segments again.
void CTextSprite::ForgetEngineSprites()
{
    for (const auto& line : lines_)
        line->ForgetEngineSprites();
    showWritten_ = false;
    ForgetDrawOrder();
}

// Load reads the fields in exactly this order, so a change here needs the same change there. The
// whole text is not written, because adding the pieces builds it again, nor is a highlight's last
// index, which follows from first and length.
bool CTextSprite::Save(fileimage::CFileImageMaker& image) const
{
    WriteTextStyleRecord(image, decoration_.style);
    image.WriteInt(decoration_.charSpace).WriteInt(decoration_.lineSpace).WriteU8(spaceAtLineBreak_ ? 1 : 0);
    image.WriteInt(static_cast<std::int32_t>(texts_.size()));
    for (const CDecoratedText& t : texts_) {
        WriteTextStyleRecord(image, t.decoration.style);
        // The sprite's spacings, not the piece's own.
        image.WriteInt(decoration_.charSpace).WriteInt(decoration_.lineSpace);
        // Passing a C string ends the text at its first zero byte.
        image.WriteString(t.text.c_str());
    }
    for (int v : clip)
        image.WriteInt(v);
    image.WriteInt(static_cast<std::int32_t>(highlights_.size()));
    for (const CTextHighlightModel& h : highlights_)
        image.WriteInt(h.first).WriteInt(h.length).WriteInt(h.r).WriteInt(h.g).WriteInt(h.b);
    return true;
}

// Each field applies as it is read: a short record stops with what came
// before it applied. Every count is bounded by the bytes its entries take.
bool CTextSprite::Load(fileimage::CFileImageAnalyser& image)
{
    DeleteAll();
    // Loading over a text replaces it rather than appending to it.
    whole_.clear();
    // The sprite's own style and spacings are held back until the end, because each piece below
    // sets the current decoration to its own.
    CCharSpriteProperty own;
    int charSpace = 0, lineSpace = 0;
    bool atBreak = false;
    if (!ReadTextStyleRecord(image, own) || !image.ReadInt(charSpace) || !image.ReadInt(lineSpace) ||
        !image.ReadBool(atBreak))
        return false;
    // Has to be set before any piece is added, since AddText splits by it.
    SetSpaceAtLineBreak(atBreak);
    int count = 0;
    if (!image.ReadInt(count))
        return false;
    for (int i = 0; i < count; ++i) {
        CCharSpriteProperty style;
        int pieceCharSpace = 0, pieceLineSpace = 0;
        std::string text;
        if (!ReadTextStyleRecord(image, style) || !image.ReadInt(pieceCharSpace) || !image.ReadInt(pieceLineSpace) ||
            !image.ReadString(text))
            return false;
        // AddText takes the current decoration, so it is set first. A style that differs from the
        // previous piece's also redraws the text loaded so far in the new style.
        SetCharSpriteProperty(style);
        SetCharSpace(pieceCharSpace);
        SetLineSpace(pieceLineSpace);
        AddText(text);
    }
    // This local array hides the member of the same name, which changes only through SetClipRect
    // once all reads have succeeded.
    int clip[4] = {};
    int ranges = 0;
    if (!image.ReadInt(clip[0]) || !image.ReadInt(clip[1]) || !image.ReadInt(clip[2]) || !image.ReadInt(clip[3]) ||
        !image.ReadInt(ranges))
        return false;
    // The old highlights go only now, so a record that ends earlier leaves them in place.
    ClearHighlights();
    for (int i = 0; i < ranges; ++i) {
        int v[5] = {};
        for (int& value : v)
            if (!image.ReadInt(value))
                return false;
        AddHighlight(v[0], v[1], v[2], v[3], v[4]);
    }
    SetCharSpriteProperty(own);
    SetCharSpace(charSpace);
    SetLineSpace(lineSpace);
    SetClipRect(clip[0], clip[1], clip[2], clip[3]);
    dirty = true;
    return true;
}

} // namespace partsengine
