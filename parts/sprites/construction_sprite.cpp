/*
 * Keeps a picture as a list of drawing steps and shows the result as one engine sprite. The
 * adders, Append and Load only fill the list; Build hands it to the surface maker, which returns a
 * finished surface, perhaps shared with other sprites through its cache, and sprite_ then shows
 * it. Adding steps therefore changes nothing on screen until Build runs, which Load does by
 * itself. The step table ties three things together: the order of the adders' arguments, of the
 * saved words and of the loaded words. The reference in built_ must go back through the maker, so
 * that its cache can drop surfaces nobody shows.
 */
#include "parts/sprites/construction_sprite.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "parts/sprites/construction_surface_maker.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/part_motion.h"
#include "parts/sprites/parts_services.h"
#include "render/sprites/sprite.h"

namespace partsengine {

namespace {

using Word = CConstructionProcess::Word;
using P = CConstructionProcess;

// Kinds 0 to 2 make a new picture, so whatever steps stood before them would be lost work. The
// default kind -1 is not one of them.
bool StartsList(int kind) { return kind >= 0 && kind <= 2; }

// The integer words of each step kind's record, in record order: the CG
// steps write their CG name first, the text steps their text, style and
// spacings after x and y, the filters their whole-surface flag last. The
// adders fill the same words in the same order.
struct StepRecord {
    // Only the first count entries of words are meant. The rest are zero, which is kKind, so a
    // loop running past count would touch the step's kind.
    std::size_t count;
    Word words[10];
};
// Shared by kinds 11 to 14. The source rectangle comes before the destination, the reverse of the
// order in which the CG part adders take their arguments.
constexpr StepRecord kCGPartRecord = {
    9, {P::kSourceX, P::kSourceY, P::kSourceWidth, P::kSourceHeight, P::kX, P::kY, P::kWidth, P::kHeight, P::kScaling}};
// Indexed by kind, so the position of a row is its kind number. Reordering a row's words changes
// the save format and also where Add puts its arguments.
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

void WriteStep(fileimage::CFileImageMaker& image, const P& step)
{
    const int kind = step.Kind();
    image.WriteInt(kind);
    // An unknown kind is written as its number alone, which is also all that ReadStep takes in for
    // such a kind.
    if (kind < 0 || kind > 18)
        return;
    if (HasCGName(kind))
        image.WriteString(step.cgName.c_str());
    const StepRecord& record = kStepRecords[kind];
    for (std::size_t i = 0; i < record.count; ++i)
        image.WriteInt(step.values[record.words[i]]);
    if (IsTextStep(kind)) {
        // The colours' alphas are not kept: a read step's are 255.
        const CCharSpriteProperty& s = step.style;
        image.WriteString(step.text.c_str());
        // Red comes first and each width follows its own colour, so this layout differs from
        // WriteTextStyleRecord and the two can't stand in for each other.
        image.WriteInt(s.fontType).WriteInt(s.size).WriteInt(s.textColor[0]).WriteInt(s.textColor[1]);
        image.WriteInt(s.textColor[2]).WriteFloat(s.charWidth).WriteInt(s.edgeColor[0]).WriteInt(s.edgeColor[1]);
        image.WriteInt(s.edgeColor[2]).WriteFloat(s.edgeWidth);
        image.WriteInt(step.values[P::kCharSpace]).WriteInt(step.values[P::kLineSpace]);
    }
    // The flag is saved for filters only; on other kinds it loads as false.
    if (IsFilter(kind))
        image.WriteU8(step.final ? 1 : 0);
}

// A kind outside 0-18 reads as a default step.
bool ReadStep(fileimage::CFileImageAnalyser& image, P& step)
{
    // Starting from a default step gives the words that the kind's record lacks their default
    // values, such as a scaling of 1.
    step = P();
    int kind = -1;
    if (!image.ReadInt(kind))
        return false;
    // This still counts as success, so the rest of the list is read on. The number itself is not
    // kept: a saved 19 comes back as -1, a step the maker passes over.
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
        // This constructor clamps the colours to 0..255 and sets both alphas to 255.
        step.style = CCharSpriteProperty(font, size, r, g, b, charWidth, edgeWidth, edgeR, edgeG, edgeB);
    }
    std::uint8_t whole = 0;
    if (IsFilter(kind)) {
        if (!image.ReadU8(whole))
            return false;
        // Only the byte 1 means the whole surface; any other value selects the rectangle.
        step.final = whole == 1;
    }
    return true;
}

// Shared by all sprites made without an engine wrapper in their services, so engine_ is never
// null.
CSpriteEngineWrapper g_defaultEngine;

} // namespace

// sprite_ is built from engine_, so engine_ has to stay declared before it in the class. maker_
// may be null, which Build checks.
CConstructionSprite::CConstructionSprite(const PartsServices* services)
    : engine_(services && services->sprites ? services->sprites : &g_defaultEngine),
      maker_(services ? services->construction : nullptr),
      sprite_(engine_, services ? services->spriteSurfaces : nullptr, services ? services->spriteGraph : nullptr)
{}

CConstructionSprite::~CConstructionSprite()
{
    // The engine sprite goes first, since it shows the surface given back next.
    sprite_.Release();
    GiveBackSurface();
}

void CConstructionSprite::GiveBackSurface()
{
    // built_ is set only by a Build that had a maker, so maker_ needs no check here. The exchange
    // clears built_, which makes a second call do nothing.
    if (built_)
        maker_->Release(std::exchange(built_, nullptr));
}

void CConstructionSprite::ForgetEngineSprites()
{
    sprite_.Forget();
    // The reference to the surface is this object's own and has to be returned here too. The steps
    // stay, so a later Build can make the picture again.
    GiveBackSurface();
    CSprite::ForgetEngineSprites();
}

bool CConstructionSprite::Build()
{
    if (processes.empty())
        return true;
    sprite_.Release();
    NoteEngineSprite(sprite_);
    // Set before anything can fail, because the old picture is already gone by now.
    dirty = true;
    if (!maker_)
        return false;
    // The old surface is given back after the new one is made, so that a
    // build of an equal list finds it still cached.
    ISurface* previous = std::exchange(built_, nullptr);
    bool failed = false;
    ISurface* surface = maker_->Make(processes, failed);
    // On a first build previous is null, which the maker's Release accepts. This runs before the
    // result is checked, so the old reference is returned on failure as well.
    maker_->Release(previous);
    if (!surface)
        return false;
    // The maker can return a surface on which only some of the steps ran. It comes with a
    // reference that must be given back, and it is not shown.
    if (failed) {
        maker_->Release(surface);
        return false;
    }
    // Takes over the reference that Make added. It is kept even if SetSurface fails, and the next
    // Build or the destructor returns it.
    built_ = surface;
    const bool shown = sprite_.SetSurface(surface);
    NoteEngineSprite(sprite_);
    return shown;
}

CConstructionProcess CConstructionSprite::GetProcess(int index) const
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && std::size_t(index) < processes.size() ? processes[std::size_t(index)] : P();
}

CRect CConstructionSprite::Visible() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), s->GetWidth(), s->GetHeight()) : CRect();
}

void CConstructionSprite::Update(const CSpritePlacement& p)
{
    // The base class gets the placement even when there is no picture.
    CSprite::Update(p);
    if (!sprite_.GetSprite())
        return;
    sprite_.SetClipRect(CRect(clip[0], clip[1], clip[2], clip[3]));
    PlaceSprite(sprite_, Visible(), p);
}

bool CConstructionSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    if (!sprite_.GetSprite())
        return false;
    // The sprite is first moved to p, so the test is made against this placement; the sprite stays
    // there afterwards.
    Update(p);
    return sprite_.HitTest(x, y, alphaTest);
}

float CConstructionSprite::GetLeft(const CSpritePlacement& p)
{
    // The origin offset comes from the clipped width, so narrowing the clip rectangle can move the
    // edge. Without a picture the width counts as 0.
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, Visible().width));
}

float CConstructionSprite::GetTop(const CSpritePlacement& p)
{
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, Visible().height));
}

int CConstructionSprite::GetWidth() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? s->GetWidth() : 0;
}

int CConstructionSprite::GetHeight() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? s->GetHeight() : 0;
}

// Unlike Add, this does not ask whether the step's CG exists; a missing one only shows when the
// maker runs the step.
void CConstructionSprite::Append(const CConstructionProcess& step)
{
    if (StartsList(step.Kind()))
        processes.clear();
    processes.push_back(step);
}

// The kind must be 0 to 18, as it indexes the table. The returned pointer goes into processes and
// holds only until the list next changes.
CConstructionProcess* CConstructionSprite::Add(int kind, std::initializer_list<int> words, const std::string* cgName)
{
    // A create step empties the list even when its CG then fails.
    if (StartsList(kind))
        processes.clear();
    // Checked before the step is appended, so a missing CG leaves no half-filled step behind.
    if (cgName && !engine_->ExistsCG(*cgName))
        return nullptr;
    CConstructionProcess& step = processes.emplace_back();
    step.values[P::kKind] = kind;
    const StepRecord& record = kStepRecords[kind];
    assert(words.size() == record.count);
    const Word* word = record.words;
    // The first argument goes to the record's first word, and so on: a fill called with 10, 20,
    // 30, 40 sets kX, kY, kWidth and kHeight in turn. The assert above guards the count only, not
    // the order.
    for (int value : words)
        step.values[*word++] = value;
    if (cgName)
        step.cgName = *cgName;
    return &step;
}

bool CConstructionSprite::AddText(int kind, int x, int y, const std::string& text, const CCharSpriteProperty& style,
                                  int charSpace, int lineSpace)
{
    // No CG name is passed, so Add can't return null. The two spacings are set by hand because the
    // table's text rows hold only x and y.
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

// The maker skips this step, without failing, when the picture has no alpha map.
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

// The end colour itself is not reached: over a height of 4, red from 0 to 100 gives rows of 0, 25,
// 50 and 75.
bool CConstructionSprite::AddGradationProcess(int x, int y, int width, int height, int r, int g, int b, int endR,
                                              int endG, int endB)
{
    return Add(9, {x, y, width, height, r, g, b, endR, endG, endB}) != nullptr;
}

// The maker draws only the frame, and treats a width or height of zero or less as done.
bool CConstructionSprite::AddRectangleProcess(int x, int y, int width, int height, int r, int g, int b)
{
    return Add(10, {x, y, width, height, r, g, b}) != nullptr;
}

bool CConstructionSprite::AddBlendCGPartProcess(const std::string& cgName, int x, int y, int width, int height,
                                                int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                                                int scaling)
{
    // The source words go first, as in kCGPartRecord. All nine are ints, so the compiler would not
    // notice a swap. The maker reads scaling only for kinds 13 and 14, which have no adder here
    // and arrive through Append or Load.
    return Add(11, {sourceX, sourceY, sourceWidth, sourceHeight, x, y, width, height, scaling}, &cgName) != nullptr;
}

bool CConstructionSprite::AddCopyCGPartProcess(const std::string& cgName, int x, int y, int width, int height,
                                               int sourceX, int sourceY, int sourceWidth, int sourceHeight, int scaling)
{
    return Add(12, {sourceX, sourceY, sourceWidth, sourceHeight, x, y, width, height, scaling}, &cgName) != nullptr;
}

bool CConstructionSprite::AddGrayscaleFilterProcess(int x, int y, int width, int height, bool whole)
{
    // Without a CG name Add returns a step every time, so the result is used unchecked. With whole
    // set, the maker takes the picture's full size instead of the rectangle, which is still stored
    // and saved.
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
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

bool CConstructionSprite::Load(fileimage::CFileImageAnalyser& image)
{
    // The old steps go at once. If the record breaks off, the steps read so far remain and the
    // shown picture is not rebuilt.
    processes.clear();
    std::uint32_t count = 0;
    // A larger count than the record holds fails at its end: nothing is reserved for it.
    if (!fileimage::ReadRecordCount(image, count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        P step;
        if (!ReadStep(image, step))
            return false;
        processes.push_back(std::move(step));
    }
    // Read into a local, so a record that ends early leaves the clip rectangle as it was.
    std::array<int, 4> rect{};
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    // The result is ignored on purpose of the return value: a load reports whether the record was
    // read, not whether the picture could be built.
    Build();
    // A rectangle with a negative number in it is passed over and the current clip stays; 0, 0,
    // -1, -1 changes nothing.
    if (std::none_of(rect.begin(), rect.end(), [](int v) { return v < 0; })) {
        clip = rect;
        dirty = true;
    }
    return true;
}

// The words hold both end points rather than a size. The maker draws the colour first, and the
// alpha only where the picture has an alpha map.
bool CConstructionSprite::AddLineProcess(int x, int y, int x2, int y2, int r, int g, int b, int a)
{
    return Add(18, {x, y, x2, y2, r, g, b, a}) != nullptr;
}

} // namespace partsengine
