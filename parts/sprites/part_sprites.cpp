/*
 * Carries out what part sprites share and much of what each kind adds: placing, settings, hit
 * tests, setters and save records. A holder pushes placement and look through Apply; each setter
 * keeps its value in the settings, marks the sprite dirty on a change and writes into the engine
 * sprite if there is one. Values given earlier wait there until NoteEngineSprite copies them into
 * a new engine sprite, while the draw order waits for the next SetZ. Save and Load of a kind are
 * mirror images: fields carry no tags, so the order of reads must match the order of writes.
 */
#include "parts/sprites/part_sprites.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "base/debug/debug_print.h"
#include "parts/core/component_list.h"
#include "parts/flat/flat.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/motion.h"
#include "parts/sprites/sounds.h"
#include "parts/sprites/text_sprite.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

// A position in whole pixels; one read from a save may lie beyond any
// screen, so it is held to a range where the origin offsets still add.
int ToPixel(float v)
{
    // The limit leaves room below INT_MAX (about 2.1e9) for the origin offset added afterwards.
    constexpr float kLimit = 1.0e9f;
    const float floor = std::floor(v);
    // Rounds down, not towards zero, so -0.5 becomes -1 and 2.9 becomes 2. The test floor == floor
    // fails only for a NaN, which gives 0; converting a NaN or an out-of-range float to int would
    // be undefined.
    return floor >= kLimit ? int(kLimit) : floor <= -kLimit ? -int(kLimit) : floor == floor ? int(floor) : 0;
}

// Tests the box unscaled and unturned: only the position and the origin mode of the placement
// count here.
bool InBox(const CSpritePlacement& p, int w, int h, int x, int y)
{
    // The position is floored before the whole-pixel offset is added, so the box keeps its exact
    // width wherever the part stands.
    const int left = ToPixel(p.x) + COriginPosMode::GetOffsetX(p.originMode, w);
    const int top = ToPixel(p.y) + COriginPosMode::GetOffsetY(p.originMode, h);
    return CRect(left, top, w, h).Contains(x, y);
}

int ClampColor(int v) { return std::clamp(v, 0, 255); }

// Unscaled, and each angle a whole number of turns: nothing to project.
bool IsPlain(const CSpritePlacement& p)
{
    // The remainder is exactly zero for 0, 360 or -720, and a negative zero compares equal too.
    // 359.9 is no whole turn, and a NaN angle fails the test, so both take the projected path.
    const auto whole = [](float a) { return std::fmod(a, 360.0f) == 0.0f; };
    return p.scaleX == 1.0f && p.scaleY == 1.0f && whole(p.angleX) && whole(p.angleY) && whole(p.angleZ);
}

// A screen coordinate beyond any screen (one read from a save) is held where
// whole-pixel arithmetic on it still holds.
float HoldOnScreen(float v)
{
    constexpr float kLimit = 1.0e9f;
    // Unlike ToPixel this keeps the fraction, so a sprite can stand between pixels; a NaN becomes
    // 0.
    return v >= kLimit ? kLimit : v <= -kLimit ? -kLimit : v == v ? v : 0.0f;
}

// Combines one more rotation into m. The angle is negated on its way to the matrix maker, and a
// zero angle skips the multiplication and leaves m as it was.
void Turn(math::Matrix4& m, void (*rotation)(math::Matrix4&, float), float degrees)
{
    if (degrees == 0.0f)
        return;
    math::Matrix4 r;
    rotation(r, -degrees);
    math::MultiplyMatrix4(m, r);
}

// The text goes out as a zero-terminated string, so anything after a zero byte inside it is not
// written.
void WriteText(fileimage::CFileImageMaker& image, const std::string& text) { image.WriteString(text.c_str()); }

} // namespace

void PlaceSprite(CLLSprite& sprite, const CRect& visible, const CSpritePlacement& p)
{
    chipmunk::CSprite* s = sprite.GetSprite();
    if (!s)
        return;
    const int w = visible.width, h = visible.height;
    const float ox = float(COriginPosMode::GetOffsetX(p.originMode, w));
    const float oy = float(COriginPosMode::GetOffsetY(p.originMode, h));
    // A plain placement must clear the transformed mark, since the sprite may have been projected
    // the frame before. Only x and y are written then; the visible rectangle's own origin plays no
    // part in this branch.
    if (IsPlain(p)) {
        s->transformed = 0;
        s->x = HoldOnScreen(p.x + ox);
        s->y = HoldOnScreen(p.y + oy);
        return;
    }
    // A quad needs an area. With no width or height the engine sprite keeps whatever placement it
    // had.
    if (w < 1 || h < 1)
        return;
    // The matrix starts as a pure scale and is then turned about y, x and z in that order.
    // Rotations do not commute, so reordering these calls changes the picture as soon as two
    // angles are set.
    math::Matrix4 m{};
    m(0, 0) = p.scaleX;
    m(1, 1) = p.scaleY;
    m(2, 2) = 1.0f;
    m(3, 3) = 1.0f;
    Turn(m, math::MakeRotationYMatrix, p.angleY);
    Turn(m, math::MakeRotationXMatrix, p.angleX);
    Turn(m, math::SetRotationZMatrix, p.angleZ);
    const float fw = float(w), fh = float(h), rx = float(visible.x), ry = float(visible.y);
    // Corners and source points run top left, top right, bottom left, bottom right and must stay
    // paired. For a visible rectangle at 10,20 of 100 × 50 with offsets -50 and -25, the corners
    // span -50,-25 to 50,25 and the sources 10,20 to 110,70. The corners are relative to the
    // part's position, which is passed separately, so scale and turn act about the origin point.
    const float corners[4][2] = {{ox, oy}, {ox + fw, oy}, {ox, oy + fh}, {ox + fw, oy + fh}};
    const float sources[4][2] = {{rx, ry}, {rx + fw, ry}, {rx, ry + fh}, {rx + fw, ry + fh}};
    sprite.SetProjection(corners, HoldOnScreen(p.x), HoldOnScreen(p.y), m, sources, p.projection);
}

CSprite::~CSprite() = default;

// Forgetting the draw order goes with dropping the numbers: otherwise SetZ would take an unchanged
// value as already written and a later engine sprite would never get it.
void CSprite::DropEngineSprites()
{
    engineSprites_.clear();
    ForgetDrawOrder();
}

void CSprite::NoteEngineSprite(const CLLSprite& sprite)
{
    // Call this after the wrapper has created or released its engine sprite, as the number is read
    // from the wrapper's present state.
    chipmunk::CSprite* s = sprite.GetSprite();
    const int number = s ? s->GetNumber() : -1;
    // The same single number as before counts as no change: nothing is copied again and the draw
    // order stays written.
    if (engineSprites_.size() == 1 && engineSprites_.front() == number)
        return;
    engineSprites_.clear();
    if (s)
        engineSprites_.push_back(number);
    // The draw order is not among the settings copied below. This makes the next SetZ write it
    // even when its value is the old one, and tells the holder not to skip that call.
    ForgetDrawOrder();
    if (!s)
        return;
    const Settings& k = settings_;
    s->show = k.shown ? 1 : 0;
    s->alpha = k.alpha;
    s->drawType = k.drawType;
    s->alphaClipper = k.alphaClipper;
    std::copy(k.addColor.begin(), k.addColor.end(), s->addColor);
    std::copy(k.multiplyColor.begin(), k.multiplyColor.end(), s->multiplyColor);
    s->textureOption1 = k.textureOption;
    s->textureOption2 = k.textureFlag ? 1 : 0;
}

// The reference count and the links to the holder survive a reset, so the holder can go on using
// the same object and still sees the dirty mark raised.
void CSprite::ResetSettings()
{
    DropEngineSprites();
    settings_ = Settings();
    clip = {};
    dirty = true;
}

void CSprite::Update(const CSpritePlacement& p)
{
    // The least kinds keep the transform for the day they draw.
    Keep(settings_.transform, {p.scaleX, p.scaleY, p.angleX, p.angleY, p.angleZ});
    // Only the address is kept, so the projection must outlive its use here. Neither a new
    // projection nor a new position marks the sprite dirty; scale and angles do.
    settings_.projection = &p.projection;
}

void CSprite::SetZ(int z)
{
    // Both conditions are needed: after ForgetDrawOrder an equal value must still go through,
    // because the engine sprite has not received it.
    if (zWritten_ && z == settings_.z)
        return;
    Keep(settings_.z, z);
    // Set even without an engine sprite. That is sound because NoteEngineSprite clears it again
    // when one arrives.
    zWritten_ = true;
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->z = z;
}

// Goes through the virtual setters, so a kind that overrides one of them is still reached from
// here.
void CSprite::Apply(const CSpritePlacement& p, const CSpriteLook& look)
{
    Update(p);
    SetAlpha(look.alpha);
    SetDrawType(look.drawType);
    SetAddColor(look.addColor[0], look.addColor[1], look.addColor[2]);
    SetMultiplyColor(look.multiplyColor[0], look.multiplyColor[1], look.multiplyColor[2]);
    SetTextureOptions(look.textureOption, look.textureFlag);
}

// As in the setters below, Keep marks the sprite dirty only on a change, but the engine sprite is
// written every time. Without an engine sprite the value waits in the settings.
void CSprite::SetShow(bool shown)
{
    Keep(settings_.shown, shown);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->show = shown ? 1 : 0;
}

void CSprite::SetAlpha(int alpha)
{
    Keep(settings_.alpha, alpha);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->alpha = alpha;
}

void CSprite::SetDrawType(int type)
{
    Keep(settings_.drawType, type);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->drawType = type;
}

void CSprite::SetAlphaClipper(int spriteNumber)
{
    Keep(settings_.alphaClipper, spriteNumber);
    if (chipmunk::CSprite* s = GetEngineSprite())
        s->alphaClipper = spriteNumber;
}

void CSprite::SetAddColor(int r, int g, int b)
{
    // 300, -5, 128 is kept as 255, 0, 128. Clamping comes before the comparison, so 300 after 255
    // is no change. The fourth component stays 0, as in a new sprite's settings.
    Keep(settings_.addColor, {ClampColor(r), ClampColor(g), ClampColor(b), 0});
    if (chipmunk::CSprite* s = GetEngineSprite())
        std::copy(settings_.addColor.begin(), settings_.addColor.end(), s->addColor);
}

void CSprite::SetMultiplyColor(int r, int g, int b)
{
    // The fourth component is fixed at 255 here, matching the default, so setting white on a new
    // sprite does not count as a change.
    Keep(settings_.multiplyColor, {ClampColor(r), ClampColor(g), ClampColor(b), 255});
    if (chipmunk::CSprite* s = GetEngineSprite())
        std::copy(settings_.multiplyColor.begin(), settings_.multiplyColor.end(), s->multiplyColor);
}

void CSprite::SetTextureOptions(int option, bool flag)
{
    Keep(settings_.textureOption, option);
    Keep(settings_.textureFlag, flag);
    if (chipmunk::CSprite* s = GetEngineSprite()) {
        s->textureOption1 = option;
        s->textureOption2 = flag ? 1 : 0;
    }
}

// The base ignores the alpha test flag and the scale and angles: it tests a plain box of the
// sprite's width and height. Without an engine sprite nothing is hit, though the placement is
// still taken over.
bool CSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    Update(p);
    return IsCreated() && InBox(p, GetWidth(), GetHeight(), x, y);
}

// Scale and angles do not enter into the edge, and unlike the box of the hit test it keeps the
// position's fraction.
float CSprite::GetLeft(const CSpritePlacement& p)
{
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, GetWidth()));
}

float CSprite::GetTop(const CSpritePlacement& p)
{
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, GetHeight()));
}

void CSprite::SetClipUnlessNegative(const std::array<int, 4>& rect)
{
    // {10, 20, -1, 40} therefore changes nothing at all, not even the three values that are valid.
    if (std::none_of(rect.begin(), rect.end(), [](int v) { return v < 0; }))
        SetClip(rect);
}

// {10, -1, 30, -1} over a clip of {0, 0, 5, 5} gives {10, 0, 30, 5}. If every value is negative or
// equal, the sprite is not marked dirty.
void CSprite::SetClipEach(const std::array<int, 4>& rect)
{
    for (std::size_t i = 0; i < 4; ++i)
        if (rect[i] >= 0 && clip[i] != rect[i])
            clip[i] = rect[i], dirty = true;
}

// A gauge adds at least one entry: -1 stands in while it has no engine sprite, where the base
// would add nothing.
void CGaugeSprite::CollectSpriteNumbers(std::vector<int>& out) const
{
    if (engineSprites_.empty())
        out.push_back(-1);
    CSprite::CollectSpriteNumbers(out);
}

// The name format is stored without asking whether any CG matches it, so the result is true either
// way. An identical call leaves the dirty mark alone.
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
    WriteText(image, format);
    image.WriteInt(first).WriteInt(count).WriteInt(period);
    return true;
}

bool CLoopCGSprite::Load(fileimage::CFileImageAnalyser& image)
{
    // The chain stops at the first failed read, and its order is the order Save writes in.
    return image.ReadString(format) && image.ReadInt(first) && image.ReadInt(count) && image.ReadInt(period);
}

bool CGaugeSprite::SetCG(const std::string& name)
{
    if (name == cgName)
        return true;
    // Raised before the check because a failure changes the sprite too: the old name is cleared.
    // An empty name is accepted without asking the engine and is the way to take the CG away.
    dirty = true;
    if (!name.empty() && !CSpriteEngineWrapper().ExistsCG(name)) {
        cgName.clear();
        return false;
    }
    cgName = name;
    return true;
}

// The record holds just the two values; the CG name is not part of it.
bool CGaugeSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteFloat(first).WriteFloat(second);
    return true;
}

bool CGaugeSprite::Load(fileimage::CFileImageAnalyser& image)
{
    return image.ReadFloat(first) && image.ReadFloat(second);
}

void CNumeralSprite::SetCGFormat(const std::string& format)
{
    // The mode is compared along with the name because the strip setter stores its name in the
    // same field. Going from a strip to a format of the same name still has to rebuild.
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
    // The widths stay stored when another mode is set later, so comparing them is meaningful only
    // together with the mode.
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
    // The count goes before the widths so that Load knows how many to read.
    image.WriteU32(std::uint32_t(glyphWidths.size()));
    for (int w : glyphWidths)
        image.WriteInt(w);
    WriteCharSpriteProperty(image, style);
    image.WriteU8(fullWidth).WriteU8(showComma).WriteInt(spacing).WriteInt(minDigits);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

// Everything is read into a temporary sprite first, so a record that breaks off leaves this one
// unchanged.
bool CNumeralSprite::Load(fileimage::CFileImageAnalyser& image)
{
    CNumeralSprite n;
    std::uint32_t count = 0;
    // The count is checked against kGlyphCount before the resize, so a damaged record cannot ask
    // for a huge list.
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
    // The new values are marked by the dirty flag alone; Rebuild is not called from here.
    dirty = true;
    return true;
}

// The points lie relative to the part's position, and origin mode, scale and angles are not
// applied. Corners 0,0 10,2 10,8 0,6 give a box of 10 × 8: with the part at 100,50 the point
// 109,57 is inside and 110,57 is not, as the right and bottom edges are excluded.
bool CRectangleDetectionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    // The box around the four corners.
    int left = points[0], right = points[0], top = points[1], bottom = points[1];
    // Even indices hold x and odd ones y. Taking the extremes of all corners makes their order
    // irrelevant.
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

// The name and sizes are stored even if the engine has no such CG; the result of that call is what
// reports it.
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

// Unlike the base test this asks for no engine sprite, since the area comes from the stored CG
// size alone.
bool CCGDetectionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool)
{
    return InBox(p, width, height, x, y);
}

bool CCGDetectionSprite::Save(fileimage::CFileImageMaker& image) const
{
    WriteText(image, name);
    return true;
}

bool CCGDetectionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string cgName;
    if (!image.ReadString(cgName))
        return false;
    // The result is ignored on purpose of the record: a CG the engine lacks does not make the load
    // fail.
    SetCG(cgName);
    return true;
}

bool CFlatSprite::SetFlatName(const std::string& flatName, const CFlatEngine& engine)
{
    if (flatName == name)
        return true;
    // From here the old animation is gone, whether or not the new name exists. An unknown name
    // leaves the sprite with no name and stopped at time 0.
    dirty = true;
    name.clear();
    // The replacements belong to the sprite and stay for the next animation.
    view.playing = false;
    view.time = 0;
    if (flatName.empty())
        return true;
    if (!engine.Exists(flatName))
        return false;
    name = flatName;
    return true;
}

namespace {

using Word = CConstructionProcess::Word;
using P = CConstructionProcess;

// Kinds 0 to 2 create the surface, so each begins a new list and makes earlier steps pointless.
bool StartsList(int kind) { return kind >= 0 && kind <= 2; }

// The integer words of each step kind's record, in record order: the CG
// steps write their CG name first, the text steps their text, style and
// spacings after x and y, the filters their whole-surface flag last. The
// adders fill the same words in the same order.
struct StepRecord {
    std::size_t count;
    Word words[10];
};
// The source rectangle comes before the destination, the reverse of the order in which the CG part
// adders take their parameters.
constexpr StepRecord kCGPartRecord = {
    9, {P::kSourceX, P::kSourceY, P::kSourceWidth, P::kSourceHeight, P::kX, P::kY, P::kWidth, P::kHeight, P::kScaling}};
// Indexed by the step kind. The position of an entry and the order of its words are the record
// layout, so inserting or reordering here changes how existing records read.
constexpr StepRecord kStepRecords[19] = {
    {2, {P::kWidth, P::kHeight}},
    {2, {P::kWidth, P::kHeight}},
    {0, {}},
    {7, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue}},
    {8, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue, P::kAlpha}},
    {5, {P::kX, P::kY, P::kWidth, P::kHeight, P::kAlpha}},
    {8, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue, P::kAlpha}},
    {2, {P::kX, P::kY}},
    {2, {P::kX, P::kY}},
    {10, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue, P::kEndRed, P::kEndGreen, P::kEndBlue}},
    {7, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue}},
    kCGPartRecord,
    kCGPartRecord,
    kCGPartRecord,
    kCGPartRecord,
    {4, {P::kX, P::kY, P::kWidth, P::kHeight}},
    {7, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue}},
    {7, {P::kX, P::kY, P::kWidth, P::kHeight, P::kRed, P::kGreen, P::kBlue}},
    {8, {P::kX, P::kY, P::kX2, P::kY2, P::kRed, P::kGreen, P::kBlue, P::kAlpha}},
};

bool HasCGName(int kind) { return kind == 2 || (kind >= 11 && kind <= 14); }
bool IsTextStep(int kind) { return kind == 7 || kind == 8; }
bool IsFilter(int kind) { return kind >= 15 && kind <= 17; }

// Must mirror ReadStep word for word. A fill of kind 3 at 10,20 of 30 × 40 in pure red writes 3,
// 10, 20, 30, 40, 255, 0, 0.
void WriteStep(fileimage::CFileImageMaker& image, const P& step)
{
    const int kind = step.Kind();
    image.WriteInt(kind);
    // An unknown kind is written as its number alone, and ReadStep expects nothing after it
    // either.
    if (kind < 0 || kind > 18)
        return;
    if (HasCGName(kind))
        WriteText(image, step.cgName);
    const StepRecord& record = kStepRecords[kind];
    for (std::size_t i = 0; i < record.count; ++i)
        image.WriteInt(step.values[record.words[i]]);
    if (IsTextStep(kind)) {
        // The colours' alphas are not kept: a read step's are 255.
        const CCharSpriteProperty& s = step.style;
        WriteText(image, step.text);
        image.WriteInt(s.fontType).WriteInt(s.size).WriteInt(s.textColor[0]).WriteInt(s.textColor[1]);
        image.WriteInt(s.textColor[2]).WriteFloat(s.charWidth).WriteInt(s.edgeColor[0]).WriteInt(s.edgeColor[1]);
        image.WriteInt(s.edgeColor[2]).WriteFloat(s.edgeWidth);
        image.WriteInt(step.values[P::kCharSpace]).WriteInt(step.values[P::kLineSpace]);
    }
    if (IsFilter(kind))
        image.WriteU8(step.final ? 1 : 0);
}

// A kind outside 0-18 reads as a default step.
bool ReadStep(fileimage::CFileImageAnalyser& image, P& step)
{
    step = P();
    int kind = -1;
    if (!image.ReadInt(kind))
        return false;
    // Returning true lets the steps that follow still be read; since WriteStep adds nothing after
    // such a kind, the next read starts at the right place.
    if (kind < 0 || kind > 18)
        return true;
    step.values[P::kKind] = kind;
    if (HasCGName(kind) && !image.ReadString(step.cgName))
        return false;
    const StepRecord& record = kStepRecords[kind];
    for (std::size_t i = 0; i < record.count; ++i)
        if (!image.ReadInt(step.values[record.words[i]]))
            return false;
    if (IsTextStep(kind)) {
        int font = 0, size = 0, r = 0, g = 0, b = 0, edgeR = 0, edgeG = 0, edgeB = 0;
        float charWidth = 0, edgeWidth = 0;
        if (!image.ReadString(step.text) || !image.ReadInt(font) || !image.ReadInt(size) || !image.ReadInt(r) ||
            !image.ReadInt(g) || !image.ReadInt(b) || !image.ReadFloat(charWidth) || !image.ReadInt(edgeR) ||
            !image.ReadInt(edgeG) || !image.ReadInt(edgeB) || !image.ReadFloat(edgeWidth) ||
            !image.ReadInt(step.values[P::kCharSpace]) || !image.ReadInt(step.values[P::kLineSpace]))
            return false;
        // The constructor takes both widths before the edge colour, while the record has the edge
        // width last, hence the local variables instead of reading in argument order.
        step.style = CCharSpriteProperty(font, size, r, g, b, charWidth, edgeWidth, edgeR, edgeG, edgeB);
    }
    std::uint8_t whole = 0;
    if (IsFilter(kind)) {
        if (!image.ReadU8(whole))
            return false;
        // Only the value 1 sets the flag; any other byte reads as false.
        step.final = whole == 1;
    }
    return true;
}

} // namespace

// Takes a finished step under the same rule as Add: a create step empties the list first. It
// changes the list only and does not raise the dirty mark.
void CConstructionSprite::Append(const CConstructionProcess& step)
{
    if (StartsList(step.Kind()))
        processes.clear();
    processes.push_back(step);
}

// The kind must be 0 to 18 and the words must follow its record in number and order. Null comes
// back only when a CG name is given and the engine lacks that CG; no step is added then. The
// returned pointer refers into the list, so use it before the list changes again.
CConstructionProcess* CConstructionSprite::Add(int kind, std::initializer_list<int> words, const std::string* cgName)
{
    // A create step empties the list even when its CG then fails.
    if (StartsList(kind))
        processes.clear();
    if (cgName && !CSpriteEngineWrapper().ExistsCG(*cgName))
        return nullptr;
    CConstructionProcess& step = processes.emplace_back();
    step.values[P::kKind] = kind;
    const StepRecord& record = kStepRecords[kind];
    // Checked in debug builds only; with more words than the record holds, the loop below would
    // run past the entry's used words.
    assert(words.size() == record.count);
    const Word* word = record.words;
    for (int value : words)
        step.values[*word++] = value;
    if (cgName)
        step.cgName = *cgName;
    return &step;
}

bool CConstructionSprite::AddText(int kind, int x, int y, const std::string& text, const CCharSpriteProperty& style,
                                  int charSpace, int lineSpace)
{
    // No CG name is passed, so Add cannot return null here and the result needs no check.
    CConstructionProcess* step = Add(kind, {x, y});
    step->values[P::kCharSpace] = charSpace;
    step->values[P::kLineSpace] = lineSpace;
    step->text = text;
    step->style = style;
    return true;
}

bool CConstructionSprite::AddCreateProcess(int width, int height) { return Add(0, {width, height}) != nullptr; }

bool CConstructionSprite::AddCreatePixelOnlyProcess(int width, int height)
{
    return Add(1, {width, height}) != nullptr;
}

bool CConstructionSprite::AddCreateFromCGProcess(const std::string& cgName) { return Add(2, {}, &cgName) != nullptr; }

bool CConstructionSprite::AddFillProcess(int x, int y, int width, int height, int r, int g, int b)
{
    return Add(3, {x, y, width, height, r, g, b}) != nullptr;
}

bool CConstructionSprite::AddBlendFillProcess(int x, int y, int width, int height, int r, int g, int b, int a)
{
    return Add(4, {x, y, width, height, r, g, b, a}) != nullptr;
}

bool CConstructionSprite::AddFillAlphaOnlyProcess(int x, int y, int width, int height, int a)
{
    return Add(5, {x, y, width, height, a}) != nullptr;
}

bool CConstructionSprite::AddFillWithAlphaProcess(int x, int y, int width, int height, int r, int g, int b, int a)
{
    return Add(6, {x, y, width, height, r, g, b, a}) != nullptr;
}

bool CConstructionSprite::AddBlendTextProcess(int x, int y, const std::string& text, const CCharSpriteProperty& style,
                                              int charSpace, int lineSpace)
{
    return AddText(7, x, y, text, style, charSpace, lineSpace);
}

bool CConstructionSprite::AddCopyTextProcess(int x, int y, const std::string& text, const CCharSpriteProperty& style,
                                             int charSpace, int lineSpace)
{
    return AddText(8, x, y, text, style, charSpace, lineSpace);
}

bool CConstructionSprite::AddGradationProcess(int x, int y, int width, int height, int r, int g, int b, int endR,
                                              int endG, int endB)
{
    return Add(9, {x, y, width, height, r, g, b, endR, endG, endB}) != nullptr;
}

bool CConstructionSprite::AddRectangleProcess(int x, int y, int width, int height, int r, int g, int b)
{
    return Add(10, {x, y, width, height, r, g, b}) != nullptr;
}

bool CConstructionSprite::AddBlendCGPartProcess(const std::string& cgName, int x, int y, int width, int height,
                                                int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                                int scaling)
{
    // Destination 5,6,70,80 with source 1,2,30,40 and scaling 0 is passed as 1, 2, 30, 40, 5, 6,
    // 70, 80, 0, because kCGPartRecord puts the source first.
    return Add(11, {sourceX, sourceY, sourceWidth, sourceHeight, x, y, width, height, scaling}, &cgName) != nullptr;
}

bool CConstructionSprite::AddCopyCGPartProcess(const std::string& cgName, int x, int y, int width, int height,
                                               int sourceX, int sourceY, int sourceWidth, int sourceHeight, int scaling)
{
    return Add(12, {sourceX, sourceY, sourceWidth, sourceHeight, x, y, width, height, scaling}, &cgName) != nullptr;
}

bool CConstructionSprite::AddGrayscaleFilterProcess(int x, int y, int width, int height, bool whole)
{
    // Used without a null check, as in the other two filters: a step without a CG name is always
    // added.
    Add(15, {x, y, width, height})->final = whole;
    return true;
}

bool CConstructionSprite::AddAddFilterProcess(int x, int y, int width, int height, int r, int g, int b, bool whole)
{
    Add(16, {x, y, width, height, r, g, b})->final = whole;
    return true;
}

bool CConstructionSprite::AddMultiplyFilterProcess(int x, int y, int width, int height, int r, int g, int b, bool whole)
{
    Add(17, {x, y, width, height, r, g, b})->final = whole;
    return true;
}

bool CConstructionSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU32(std::uint32_t(processes.size()));
    for (const P& step : processes)
        WriteStep(image, step);
    // The clip follows the steps, so it can be reached only by reading every step before it.
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CConstructionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    processes.clear();
    std::uint32_t count = 0;
    // A larger count than the record holds fails at its end: nothing is reserved for it.
    if (!ReadCount(image, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        P step;
        if (!ReadStep(image, step))
            return false;
        processes.push_back(std::move(step));
    }
    // Held apart until all four values are read. A negative one among them then leaves the present
    // clip standing.
    std::array<int, 4> rect{};
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    Build();
    SetClipUnlessNegative(rect);
    return true;
}

bool CConstructionSprite::AddLineProcess(int x, int y, int x2, int y2, int r, int g, int b, int a)
{
    return Add(18, {x, y, x2, y2, r, g, b, a}) != nullptr;
}

// Only the time goes back; whether the animation is playing is left as it is. Without a view there
// is nothing to rewind.
bool CFlatSprite::Rewind()
{
    if (!HasView())
        return false;
    view.time = 0;
    return true;
}

void CFlatSprite::AdvanceTime(int elapsed)
{
    // Any speed a script sets is taken; a step that cannot be counted moves nothing.
    const double step = std::trunc(double(elapsed) * double(proxies.speed));
    if (!std::isfinite(step))
        return;
    // Added as doubles, because the sum of two ints could overflow; the result stops at the ends
    // of the int range.
    view.time = int(std::clamp(double(view.time) + step, double(INT_MIN), double(INT_MAX)));
}

void CFlatSprite::RemoveTextureProxy(const std::string& textureName)
{
    // The replacement goes first, so that the reload no longer meets it.
    proxies.RemoveTextureProxy(textureName);
    view.ReloadTexture(NormalizeFlatName(textureName));
}

void CFlatSprite::ClearTextureProxies()
{
    proxies.ClearTextureProxies();
    // Every texture the animation names is reloaded, not only those that had a replacement.
    // Without loaded data the list stays empty and only the replacements are cleared.
    std::vector<std::string> names;
    if (view.data)
        view.data->GetTextureNames(names);
    for (const std::string& texture : names)
        view.ReloadTexture(texture);
}

void CFlatSprite::ClearSoundProxies()
{
    proxies.ClearSoundProxies();
    std::vector<std::string> names;
    if (view.data)
        view.data->GetSoundNames(names);
    for (const std::string& sound : names)
        view.ReloadSound(sound);
}

// The view's time and playing mark are not written, so a record tells which animation is shown but
// not how far it had run.
bool CFlatSprite::Save(fileimage::CFileImageMaker& image) const
{
    WriteText(image, name);
    for (int v : clip)
        image.WriteInt(v);
    proxies.Save(image);
    return true;
}

bool CFlatSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string flatName;
    std::array<int, 4> rect{};
    if (!image.ReadString(flatName))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    if (!proxies.Load(image))
        return false;
    // Set directly and not through SetFlatName, so the name is neither checked against an engine
    // nor allowed to reset the view. It is replaced only after the whole record has been read.
    name = flatName;
    SetRect(rect[0], rect[1], rect[2], rect[3]);
    dirty = true;
    return true;
}

// Services may be null; the engine sprite wrapper is then built with null pointers.
CMovieSprite::CMovieSprite(const PartsServices* services)
    : sprite_(services ? services->sprites : nullptr, services ? services->spriteSurfaces : nullptr,
              services ? services->spriteGraph : nullptr)
{}

void CMovieSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    // The base has stored the real scale and angles, but the picture is placed with neutral ones,
    // so PlaceSprite takes its plain branch and a movie is neither scaled nor turned.
    const CSpritePlacement plain{p.x, p.y, p.originMode, 1, 1, 0, 0, 0, p.projection};
    PlaceSprite(sprite_, CRect(0, 0, width, height), plain);
}

void CMovieSprite::ForgetEngineSprites()
{
    // The wrapper holds the engine sprite apart from the number list, so both have to let go of
    // it.
    sprite_.Forget();
    CSprite::ForgetEngineSprites();
}

bool CMovieSprite::CreateFilledSurface(int width, int height, int r, int g, int b)
{
    dirty = true;
    // The size is tested first, so a width or height below 1 never reaches the wrapper and counts
    // as a failure.
    const bool made = width > 0 && height > 0 && sprite_.CreateFilledSurface(width, height, r, g, b, 255);
    if (!made)
        sprite_.Release();
    // Done for success and failure alike: after a release it clears the number list, after a
    // creation it hands the waiting settings to the new engine sprite. On failure the stored size
    // and colour are not touched.
    NoteEngineSprite(sprite_);
    if (!made)
        return false;
    this->width = width;
    this->height = height;
    color = {r, g, b};
    return true;
}

void CMovieSprite::ReleaseSurface()
{
    sprite_.Release();
    // Has to follow the release, since it finds out from the wrapper that no engine sprite is
    // left.
    NoteEngineSprite(sprite_);
    width = height = 0;
    color = {};
    dirty = true;
}

CSprite* MakePartsSprite(int kind, const PartsServices* services)
{
    switch (kind) {
    case kLoopCGSprite: return new CLoopCGSprite();
    case kTextSprite: return new CTextSprite(services);
    case kHGaugeSprite: return new CHGaugeSprite();
    case kVGaugeSprite: return new CVGaugeSprite();
    case kNumeralSprite: return new CNumeralSprite();
    case kRectangleDetectionSprite: return new CRectangleDetectionSprite();
    case kConstructionSprite: return new CConstructionSprite();
    case kCGDetectionSprite: return new CCGDetectionSprite();
    case kFlatSprite: return new CFlatSprite();
    case k3DLayerSprite: return new C3DLayerSprite();
    case kMovieSprite: return new CMovieSprite(services);
    // kCGSprite has no case of its own and arrives here together with unknown codes, so the result
    // is never null.
    default: return new CCGSprite(services);
    }
}

} // namespace partsengine
