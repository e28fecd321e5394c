#include "parts/sprites/numeral_sprite.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "parts/sprites/cg_name_format.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/parts_services.h"
#include "parts/sprites/text_line_sprite.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite.h"
#include "render/sprites/text_pictures.h"

namespace partsengine {
namespace {

CSpriteEngineWrapper g_defaultEngine;

// The glyph texts of text mode, half-width and full-width.
constexpr std::array<const char*, CNumeralSprite::kGlyphCount> kHalfWidth = {"0", "1", "2", "3", "4", "5",
                                                                             "6", "7", "8", "9", "-", ","};
constexpr std::array<const char*, CNumeralSprite::kGlyphCount> kFullWidth = {"０", "１", "２", "３", "４", "５",
                                                                             "６", "７", "８", "９", "－", "，"};

// A screen coordinate held where whole-pixel arithmetic on it still holds
// (a position or spacing from a save may be anything).
float HoldOnScreen(float v)
{
    constexpr float kLimit = 1.0e9f;
    return v >= kLimit ? kLimit : v <= -kLimit ? -kLimit : v == v ? v : 0.0f;
}

} // namespace

CNumeralSprite::CNumeralSprite(const PartsServices* services)
    : engine_(services && services->sprites ? services->sprites : &g_defaultEngine)
{}

CNumeralSprite::~CNumeralSprite() = default;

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

void CNumeralSprite::SetMinDigits(int count)
{
    count = std::max(count, 0);
    if (count == minDigits)
        return;
    minDigits = count;
    Rebuild();
}

std::vector<int> CNumeralSprite::GetGlyphIndices() const
{
    // The magnitude unsigned, so that the least value has its digits too.
    std::uint32_t magnitude = value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value);
    std::vector<int> digits; // least significant first
    do {
        digits.push_back(int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    const int least = std::min(minDigits, kMostDigits);
    while (int(digits.size()) < least)
        digits.push_back(0);
    std::vector<int> glyphs;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (showComma && i > 0 && i % 3 == 0)
            glyphs.push_back(kSeparatorGlyph);
        glyphs.push_back(digits[i]);
    }
    if (value < 0)
        glyphs.push_back(kMinusGlyph);
    std::reverse(glyphs.begin(), glyphs.end());
    return glyphs;
}

void CNumeralSprite::DeleteGlyphs()
{
    for (CLLSprite*& glyph : glyphs_.sprites) {
        delete glyph; // its engine sprite and number go
        glyph = nullptr;
    }
    glyphs_.sprites.clear();
    indices_.clear();
    DropEngineSprites();
}

void CNumeralSprite::Draw(CLLSprite& glyph, int index)
{
    switch (glyphMode) {
    case 0: glyph.SetCG(FormatCGName(cgName, index)); break;
    case 1: {
        // The strip's glyphs lie side by side in index order.
        long long x = 0;
        for (int i = 0; i < index && std::size_t(i) < glyphWidths.size(); ++i)
            x += glyphWidths[std::size_t(i)];
        const int width = std::size_t(index) < glyphWidths.size() ? glyphWidths[std::size_t(index)] : 0;
        glyph.SetCGRect(SaturateToInt(x), 0, width, 65535, cgName);
        break;
    }
    case 2:
        // The engine's text property stays as the style left it, as text
        // drawing everywhere expects.
        if (chipmunk::CTextSpriteProperty* property = engine_->GetTextProperty())
            WriteTextProperty(*property, style);
        glyph.SetText(fullWidth ? platform::text::Sjis(kFullWidth[std::size_t(index)])
                                : kHalfWidth[std::size_t(index)]);
        break;
    default: break; // no picture
    }
}

void CNumeralSprite::Dress(chipmunk::CSprite& s) const
{
    const Settings& k = settings_;
    s.z = k.z;
    s.show = k.shown ? 1 : 0;
    s.alpha = k.alpha;
    s.drawType = k.drawType;
    s.alphaClipper = k.alphaClipper;
    std::copy(k.addColor.begin(), k.addColor.end(), s.addColor);
    std::copy(k.multiplyColor.begin(), k.multiplyColor.end(), s.multiplyColor);
    s.textureOption1 = k.textureOption;
    s.textureOption2 = k.textureFlag ? 1 : 0;
}

void CNumeralSprite::Rebuild()
{
    ++rebuilds;
    DeleteGlyphs();
    indices_ = GetGlyphIndices();
    long long total = 0;
    int tallest = 0;
    // Text is drawn once per glyph index and its picture shared by the
    // glyphs that repeat it: a row may hold hundreds of glyphs, but only
    // twelve pictures, and drawing text is the costly part.
    std::array<const CLLSprite*, kGlyphCount> drawn{};
    glyphs_.sprites.reserve(indices_.size());
    for (int index : indices_) {
        CLLSprite* glyph = glyphs_.sprites.emplace_back(new CLLSprite(engine_));
        const CLLSprite*& first = drawn[std::size_t(index)];
        if (glyphMode != 2 || !first)
            Draw(*glyph, index);
        else if (ISurface* picture = first->GetSprite() ? first->GetSprite()->GetSurface() : nullptr)
            glyph->SetSurface(picture);
        if (!first)
            first = glyph;
        chipmunk::CSprite* s = glyph->GetSprite();
        if (!s)
            continue;
        total += s->GetWidth();
        tallest = std::max(tallest, s->GetHeight());
        // New engine sprites start with the look given so far, so that a
        // rebuild between frames shows nothing the part does not.
        Dress(*s);
        engineSprites_.push_back(s->GetNumber());
    }
    if (!indices_.empty())
        total += (static_cast<long long>(indices_.size()) - 1) * spacing;
    // A spacing far below 0 gives a width below 0; the origin offsets negate it.
    totalWidth_ = std::max(SaturateToInt(total), -INT_MAX);
    height_ = tallest;
    ShowGlyphs(settings_.shown);
    showWritten_ = true;
    leadingZerosWritten_ = showLeadingZeros;
    dirty = true;
}

void CNumeralSprite::ShowGlyphs(bool shown)
{
    const std::vector<CLLSprite*>& glyphs = glyphs_.sprites;
    for (std::size_t i = 0; i < indices_.size() && i < glyphs.size(); ++i) {
        if (indices_[i] != 0 && indices_[i] != kSeparatorGlyph)
            break;
        if (chipmunk::CSprite* s = glyphs[i]->GetSprite())
            s->show = shown && showLeadingZeros ? 1 : 0;
    }
    if (!glyphs.empty())
        if (chipmunk::CSprite* s = glyphs.back()->GetSprite())
            s->show = shown ? 1 : 0;
}

// Each glyph shows what of it lies in the clip window over the row, and the
// window's left edge lands at the placed position.
void CNumeralSprite::Update(const CSpritePlacement& p)
{
    const CRect v = ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), totalWidth_, height_);
    const float ox = float(COriginPosMode::GetOffsetX(p.originMode, v.width));
    const float oy = float(COriginPosMode::GetOffsetY(p.originMode, v.height));
    const long long right = 1LL * v.x + v.width, top = std::max(v.y, 0), bottom = 1LL * v.y + v.height;
    long long at = 0; // the glyph's left edge in the row
    for (CLLSprite* glyph : glyphs_.sprites) {
        chipmunk::CSprite* s = glyph->GetSprite();
        const long long w = s ? s->GetWidth() : 0, h = s ? s->GetHeight() : 0;
        if (s) {
            const long long from = std::max<long long>(at, v.x);
            const CRect cut(SaturateToInt(from - at), int(top),
                            SaturateToInt(std::max(std::min(at + w, right) - from, 0LL)),
                            SaturateToInt(std::max(std::min(h, bottom) - top, 0LL)));
            s->transformed = 0;
            s->x = HoldOnScreen(p.x + ox + float(from - v.x));
            s->y = HoldOnScreen(p.y + oy);
            glyph->SetClipRect(EngineClip(cut));
        }
        at += w + spacing;
    }
}

void CNumeralSprite::SetZ(int z)
{
    CSprite::SetZ(z);
    ForGlyphs([z](chipmunk::CSprite& s) { s.z = z; });
}

// Called every frame: the glyphs are walked only when the flag or the
// leading-zero rule changed since they were last told.
void CNumeralSprite::SetShow(bool shown)
{
    if (showWritten_ && shown == settings_.shown && leadingZerosWritten_ == showLeadingZeros)
        return;
    Keep(settings_.shown, shown);
    ForGlyphs([shown](chipmunk::CSprite& s) { s.show = shown ? 1 : 0; });
    ShowGlyphs(shown);
    showWritten_ = true;
    leadingZerosWritten_ = showLeadingZeros;
}

void CNumeralSprite::SetAlpha(int alpha)
{
    CSprite::SetAlpha(alpha);
    ForGlyphs([alpha](chipmunk::CSprite& s) { s.alpha = alpha; });
}

void CNumeralSprite::SetDrawType(int type)
{
    CSprite::SetDrawType(type);
    ForGlyphs([type](chipmunk::CSprite& s) { s.drawType = type; });
}

void CNumeralSprite::SetAlphaClipper(int spriteNumber)
{
    CSprite::SetAlphaClipper(spriteNumber);
    ForGlyphs([spriteNumber](chipmunk::CSprite& s) { s.alphaClipper = spriteNumber; });
}

void CNumeralSprite::SetAddColor(int r, int g, int b)
{
    CSprite::SetAddColor(r, g, b);
    glyphs_.SetAddColor(r, g, b);
}

void CNumeralSprite::SetMultiplyColor(int r, int g, int b)
{
    CSprite::SetMultiplyColor(r, g, b);
    glyphs_.SetMultiplyColor(r, g, b);
}

void CNumeralSprite::SetTextureOptions(int option, bool flag)
{
    CSprite::SetTextureOptions(option, flag);
    ForGlyphs([option, flag](chipmunk::CSprite& s) {
        s.textureOption1 = option;
        s.textureOption2 = flag ? 1 : 0;
    });
}

void CNumeralSprite::CollectSpriteNumbers(std::vector<int>& out) const
{
    for (const CLLSprite* glyph : glyphs_.sprites)
        out.push_back(glyph->GetSprite() ? glyph->GetNumber() : -1);
}

bool CNumeralSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    Update(p);
    return std::any_of(glyphs_.sprites.begin(), glyphs_.sprites.end(),
                       [&](CLLSprite* glyph) { return glyph->GetSprite() && glyph->HitTest(x, y, alphaTest); });
}

float CNumeralSprite::GetLeft(const CSpritePlacement& p)
{
    const CRect v = ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), totalWidth_, height_);
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, v.width));
}

float CNumeralSprite::GetTop(const CSpritePlacement& p)
{
    const CRect v = ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), totalWidth_, height_);
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, v.height));
}

void CNumeralSprite::ForgetEngineSprites()
{
    for (CLLSprite* glyph : glyphs_.sprites)
        glyph->Forget();
    showWritten_ = false;
    CSprite::ForgetEngineSprites();
}

bool CNumeralSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(cgName.c_str());
    image.WriteInt(glyphMode);
    image.WriteInt(static_cast<std::int32_t>(glyphWidths.size()));
    for (int w : glyphWidths)
        image.WriteInt(w);
    image.WriteInt(value).WriteU8(showComma ? 1 : 0).WriteInt(spacing);
    WriteTextStyleRecord(image, style);
    image.WriteU8(fullWidth ? 1 : 0).WriteInt(minDigits).WriteU8(showLeadingZeros ? 1 : 0);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CNumeralSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string name;
    int mode = 0, count = 0;
    if (!image.ReadString(name) || !image.ReadInt(mode) || !image.ReadInt(count))
        return false;
    // The widths must be there before any is kept: a count never reserves
    // more than the record holds.
    if (count > 0 && std::size_t(count) > image.GetRemaining() / 4)
        return false;
    std::vector<int> widths(std::size_t(std::max(count, 0)));
    for (int& w : widths)
        if (!image.ReadInt(w))
            return false;
    CCharSpriteProperty loadedStyle;
    int loadedValue = 0, loadedSpacing = 0, digits = 0;
    bool separators = false, wide = false, leadingZeros = false;
    std::array<int, 4> rect{};
    if (!image.ReadInt(loadedValue) || !image.ReadBool(separators) || !image.ReadInt(loadedSpacing) ||
        !ReadTextStyleRecord(image, loadedStyle) || !image.ReadBool(wide) || !image.ReadInt(digits) ||
        !image.ReadBool(leadingZeros))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    SetClip(rect);
    if (mode < 0 || mode > 2)
        return false;
    // What the record does not give is a new numeral's (in modes 0 and 1
    // the style and the full-width flag are not taken), so a numeral loaded
    // over another ends as one loaded new. One build gives what a build
    // after each setting would: every build starts by deleting every glyph.
    glyphMode = mode;
    cgName = std::move(name);
    glyphWidths = mode == 1 ? std::move(widths) : std::vector<int>();
    style = mode == 2 ? loadedStyle : CCharSpriteProperty();
    fullWidth = mode == 2 && wide;
    value = loadedValue;
    showComma = separators;
    spacing = loadedSpacing;
    minDigits = std::max(digits, 0);
    showLeadingZeros = leadingZeros;
    Rebuild();
    return true;
}

} // namespace partsengine
