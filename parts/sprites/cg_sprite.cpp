/*
 * Shows one CG, save-folder picture or enlarged thumbnail through a single engine sprite. SetCG
 * loads the picture and remembers its name and transform; SetThumbnailMode swaps the sprite's
 * content using that name, so it comes after SetCG and SetReductionSize. Update then places the
 * sprite, either by clip rectangle and origin or snapped to the reduction grid. Save and Load keep
 * only the name, the transform and the clip rectangle.
 */
#include "parts/sprites/cg_sprite.h"

#include <array>
#include <climits>
#include <cstdint>

#include "base/common/path.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file_ops.h"
#include "base/usernotice/message_box.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/parts_services.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

constexpr std::string_view kSavePrefix = "<save>";

void ReportMissingCG(std::string_view name)
{
    DebugPrint(platform::text::Sjis("ＣＧファイルが存在しませんでした。\n【%s】\n\n"), std::string(name).c_str());
}

// A coordinate cut toward zero, held where the origin offsets still add.
int Truncate(float v)
{
    constexpr float kLimit = 1.0e9f;
    // Both comparisons are false for NaN, which ends as 0; the limit of 1e9 leaves over 1.1e9 of
    // int range for the offsets.
    return v >= kLimit ? int(kLimit) : v <= -kLimit ? -int(kLimit) : v == v ? int(v) : 0;
}

// A thumbnail side times the reduction size; an oversized one fails as a
// picture rather than overflowing.
int Enlarge(int size, int by)
{
    const std::int64_t v = std::int64_t(size) * by;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// Shared by sprites made without services, so that engine_ is never null.
CSpriteEngineWrapper g_defaultEngine;

} // namespace

// engine_ is declared before sprite_ and so is set by the time it is passed on; the order of the
// two members matters.
CCGSprite::CCGSprite(const PartsServices* services)
    : engine_(services && services->sprites ? services->sprites : &g_defaultEngine),
      sprite_(engine_, services ? services->spriteSurfaces : nullptr, services ? services->spriteGraph : nullptr)
{}

void CCGSprite::ForgetEngineSprites()
{
    // Forget rather than Release: the engine has already dropped its sprites when this is called.
    sprite_.Forget();
    CSprite::ForgetEngineSprites();
}

void CCGSprite::Reset()
{
    sprite_.Release();
    ResetSettings();
    name_.clear();
    transform_ = 0;
    reductionSize_ = 0;
    thumbnailMode_ = false;
    thumbnailWarned_ = false;
}

bool CCGSprite::SetCG(std::string_view name, int transform)
{
    // Compares with the last picture stored, not with what the sprite shows, so in thumbnail mode
    // the same name leaves the thumbnail in place.
    if (name == name_ && transform == transform_)
        return true;
    bool ok = true;
    if (name.empty()) {
        sprite_.Release();
    } else if (name.substr(0, kSavePrefix.size()) == kSavePrefix) {
        const std::string_view rest = name.substr(kSavePrefix.size());
        const std::string path = CKelpxPath().GetUserDataFolder() +
            common::AddBackslashIfMissing(CKelp0Ini().GetSaveFolder()) + std::string(rest);
        // A name that leads out of the save folder is refused just like a missing file, and the
        // current picture stays.
        if (!common::StaysInsideFolder(rest) || !filesystem::FileExists(path)) {
            ReportMissingCG(name);
            return false;
        }
        ok = sprite_.SetCGFromFileWithTransform(path, transform);
    } else {
        const std::string cg(name);
        // Without an engine sprite a failed picture leaves nothing behind,
        // so the CG is looked up once, by loading it, and asked after only
        // when that fails; a held picture stays unless the CG exists.
        const bool held = sprite_.GetSprite() != nullptr;
        if (held && !engine_->ExistsCG(cg)) {
            ReportMissingCG(name);
            return false;
        }
        ok = sprite_.SetCGWithTransform(cg, transform, 0, 0);
        // Only a CG that is really missing is reported here; one that exists but fails to load
        // returns false further down without this message.
        if (!ok && !held && !engine_->ExistsCG(cg)) {
            ReportMissingCG(name);
            return false;
        }
    }
    // Done before the result is checked, so the base class is told of the sprite after a failed
    // load as well.
    NoteEngineSprite(sprite_);
    if (!ok)
        return false;
    // Stored only on success, so a failed picture can be asked for again without being taken for
    // the current one.
    name_.assign(name);
    transform_ = transform;
    dirty = true;
    return true;
}

void CCGSprite::SetClipRect(int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return;
    clip = {x, y, width, height};
    dirty = true;
}

bool CCGSprite::SetReductionSize(int size)
{
    if (size != reductionSize_) {
        // The size is only noted: a thumbnail already shown keeps its stretch until
        // SetThumbnailMode is called again, though its grid changes at the next Update.
        reductionSize_ = size;
        thumbnailWarned_ = false;
        dirty = true;
    }
    return true;
}

bool CCGSprite::SetThumbnailMode(bool on)
{
    // The mode is kept even when there is no name or no thumbnail yet.
    thumbnailMode_ = on;
    thumbnailWarned_ = false;
    if (name_.empty())
        return true;
    bool ok = true;
    if (on) {
        const std::string thumbnail = platform::text::Sjis("サムネ／") + name_;
        // Not a failure: the picture held stays, and Update places it on the grid.
        if (!engine_->ExistsCG(thumbnail))
            return true;
        // The thumbnail is stretched back to about full size: 80 by 60 with a reduction size of 8
        // becomes 640 by 480.
        const int w = Enlarge(engine_->GetCGWidth(thumbnail), reductionSize_);
        const int h = Enlarge(engine_->GetCGHeight(thumbnail), reductionSize_);
        ok = sprite_.SetCG(thumbnail) && sprite_.Stretch(w, h);
        if (chipmunk::CSprite* s = ok ? sprite_.GetSprite() : nullptr)
            s->x = s->y = 0.0f;
    } else {
        ok = sprite_.SetCGWithTransform(name_, transform_, 0, 0);
    }
    NoteEngineSprite(sprite_);
    if (!ok)
        return false;
    dirty = true;
    return true;
}

CRect CCGSprite::Visible() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? ClipSizeToRect(GetClipRect(), s->GetWidth(), s->GetHeight()) : CRect();
}

void CCGSprite::PlaceThumbnail(const CSpritePlacement& p)
{
    chipmunk::CSprite* s = sprite_.GetSprite();
    // The sprite is not checked here; Update calls this only when there is one.
    s->transformed = 0;
    // A size below 1 would make the remainders below divide by zero. The sprite stays where it
    // was, and only the first complaint opens a message box, as later updates would repeat it.
    if (reductionSize_ < 1) {
        const char* text = platform::text::Sjis("ReductionSizeが設定されないまま、サムネイルが作成されようとしました");
        if (thumbnailWarned_) {
            DebugPrint("%s\n", text);
        } else {
            thumbnailWarned_ = true;
            ShowErrorMessage("%s", text);
        }
        return;
    }
    const int x = Truncate(p.x) + COriginPosMode::GetOffsetX(p.originMode, s->GetWidth());
    const int y = Truncate(p.y) + COriginPosMode::GetOffsetY(p.originMode, s->GetHeight());
    // The clip rectangle is in the full picture's coordinates, so it is not applied to the
    // thumbnail.
    sprite_.SetClipRect(CRect());
    // Snaps toward zero to a multiple of the size: with 8, 637 becomes 632 and -5 becomes 0.
    s->x = float(x - x % reductionSize_);
    s->y = float(y - y % reductionSize_);
}

void CCGSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    if (!sprite_.GetSprite())
        return;
    if (thumbnailMode_) {
        PlaceThumbnail(p);
        return;
    }
    sprite_.SetClipRect(GetClipRect());
    // The origin is worked out from the visible part, so a clipped CG is aligned by its rectangle
    // and not by the whole picture.
    PlaceSprite(sprite_, Visible(), p);
}

void CCGSprite::Apply(const CSpritePlacement& p, const CSpriteLook& look)
{
    CCGSprite::Update(p);
    ApplyLook(look, sprite_.GetSprite());
}

void CCGSprite::CollectSpriteNumbers(std::vector<int>& out) const { out.push_back(GetSpriteNumber()); }

bool CCGSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    if (!sprite_.GetSprite())
        return false;
    // The sprite is moved to the given placement first and stays there after the test.
    Update(p);
    return sprite_.HitTest(x, y, alphaTest);
}

float CCGSprite::GetLeft(const CSpritePlacement& p)
{
    // The edge of the visible part: an origin offset of -50 at x 320 gives 270. Without an engine
    // sprite the width counts as 0.
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, Visible().width));
}

float CCGSprite::GetTop(const CSpritePlacement& p)
{
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, Visible().height));
}

int CCGSprite::GetWidth() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? s->GetWidth() : 0;
}

int CCGSprite::GetHeight() const
{
    const chipmunk::CSprite* s = sprite_.GetSprite();
    return s ? s->GetHeight() : 0;
}

bool CCGSprite::Save(fileimage::CFileImageMaker& image) const
{
    // Load reads these fields in this order and SaveEmpty writes the same layout, so the three
    // change together.
    image.WriteString(name_.c_str());
    image.WriteInt(transform_);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

void CCGSprite::SaveEmpty(fileimage::CFileImageMaker& image)
{
    image.WriteString("");
    image.WriteInt(0);
    for (int i = 0; i < 4; ++i)
        image.WriteInt(0);
}

bool CCGSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string_view name;
    int transform = 0;
    std::array<int, 4> rect{};
    // The whole record is read before anything is changed, so a record cut short leaves the sprite
    // as it was.
    if (!image.ReadStringView(name) || !image.ReadInt(transform))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    // A record saved in thumbnail mode comes back as the ordinary CG.
    if (thumbnailMode_) {
        thumbnailMode_ = false;
        // The sprite may hold the thumbnail; an empty name keeps SetCG from taking a record of the
        // same CG as already shown.
        name_.clear();
    }
    // A CG gone since the save leaves the slot empty rather than failing the
    // load; its rectangle belonged to that picture and is not taken.
    if (SetCG(name, transform))
        SetClipRect(rect[0], rect[1], rect[2], rect[3]);
    else
        SetCG("", 0);
    dirty = true;
    return true;
}

} // namespace partsengine
