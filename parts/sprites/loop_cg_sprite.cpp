/*
 * Plays a numbered run of pictures as an animation, with one engine sprite per frame. SetCG loads
 * the frames, or rewinds a series already loaded, and AdvanceTime turns passed time into a new
 * current_ and a remainder. AdvanceTime writes no show flag itself; SetShow turns current_ into
 * flags, at most one of them set. Setters call the base class first and then write into the
 * frames, and frames loaded later take the kept settings over.
 */
#include "parts/sprites/loop_cg_sprite.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "parts/sprites/cg_name_format.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/parts_services.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

// Shared by the loop sprites built without a sprite engine of their own, so sprites_ is never
// null.
CSpriteEngineWrapper g_defaultEngine;

// first + i as the 32-bit sum wraps, without overflowing.
int FrameNumber(int first, int i) { return int(std::uint32_t(first) + std::uint32_t(i)); }

} // namespace

CLoopCGSprite::CLoopCGSprite(const PartsServices* services)
    : sprites_(services && services->sprites ? services->sprites : &g_defaultEngine)
{}

CLoopCGSprite::~CLoopCGSprite() = default;

// Null for an index out of range and also for a frame that holds no engine sprite.
chipmunk::CSprite* CLoopCGSprite::Frame(int i) const
{
    return i >= 0 && std::size_t(i) < frames_.size() ? frames_[std::size_t(i)]->GetSprite() : nullptr;
}

CRect CLoopCGSprite::VisibleOf(int i) const
{
    const chipmunk::CSprite* s = Frame(i);
    CRect r =
        ClipSizeToRectTwin(CRect(clip[0], clip[1], clip[2], clip[3]), s ? s->GetWidth() : 0, s ? s->GetHeight() : 0);
    // A clip size read from a save may be anything: it is held where the
    // origin offsets can still negate it.
    constexpr int kHold = 1000000000;
    // Negating -2147483648 would overflow an int; held to -1000000000 it can be negated.
    r.width = std::clamp(r.width, -kHold, kHold);
    r.height = std::clamp(r.height, -kHold, kHold);
    return r;
}

template <class Write>
void CLoopCGSprite::ForFrames(Write write)
{
    for (const auto& frame : frames_)
        if (chipmunk::CSprite* s = frame->GetSprite())
            write(*s);
}

void CLoopCGSprite::DropFrames()
{
    if (frames_.empty())
        return;
    frames_.clear();
    DropEngineSprites();
}

// Show depends on current_, so current_ has to be right before this runs. Clip and position are
// not copied here; Update writes them.
void CLoopCGSprite::TakeSettings(int i)
{
    chipmunk::CSprite* s = Frame(i);
    if (!s)
        return;
    const Settings& k = settings_;
    s->z = k.z;
    s->show = k.shown && i == current_ ? 1 : 0;
    s->alpha = k.alpha;
    s->drawType = k.drawType;
    s->alphaClipper = k.alphaClipper;
    std::copy(k.addColor.begin(), k.addColor.end(), s->addColor);
    std::copy(k.multiplyColor.begin(), k.multiplyColor.end(), s->multiplyColor);
    s->textureOption1 = k.textureOption;
    s->textureOption2 = k.textureFlag ? 1 : 0;
}

// The old frames go first, even when the new series is then refused. A count of zero or less loads
// nothing and still answers true.
bool CLoopCGSprite::LoadFrames(const std::string& f, int firstNumber, int frameCount)
{
    DropFrames();
    if (frameCount > kMaxFrames)
        return false;
    for (int i = 0; i < frameCount; ++i) {
        auto frame = std::make_unique<CLLSprite>(sprites_);
        // First 5 and count 3 ask for the numbers 5, 6 and 7. An empty name succeeds too and gives
        // a frame without an engine sprite.
        if (!frame->SetCG(FormatCGName(f, FrameNumber(firstNumber, i)))) {
            DropFrames();
            return false;
        }
        frames_.push_back(std::move(frame));
    }
    current_ = 0;
    // Settings and numbers are handed over only once every frame has loaded, so a series that
    // fails halfway adds no number to engineSprites_.
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        TakeSettings(int(i));
        if (const chipmunk::CSprite* s = frames_[i]->GetSprite())
            engineSprites_.push_back(s->GetNumber());
    }
    ForgetDrawOrder();
    return true;
}

bool CLoopCGSprite::SetCG(const std::string& f, int firstNumber, int frameCount, int framePeriod)
{
    // After ForgetEngineSprites the list is empty while count may still say 5; the sizes differ
    // and the same series is loaded again. A negative count matches an empty list.
    const bool loaded = frames_.size() == std::size_t(std::max(count, 0));
    if (!loaded || f != format || firstNumber != first || frameCount != count || framePeriod != period) {
        if (!LoadFrames(f, firstNumber, frameCount)) {
            // The series set before goes with the frames: what shows and
            // what is named stay one, and setting it again loads it.
            format.clear();
            first = count = period = 0;
            current_ = 0;
            ResetTime();
            return false;
        }
        format = f;
        first = firstNumber;
        count = frameCount;
        period = framePeriod;
    }
    // Only a rewind gets here with another frame current, as loading has already set frame 0.
    // SetShow with the unchanged setting moves the show flag back.
    if (current_ != 0) {
        current_ = 0;
        SetShow(settings_.shown);
    }
    elapsed_ = 0;
    restart_ = true;
    dirty = true;
    return true;
}

void CLoopCGSprite::GetCGNames(std::vector<std::string>& names) const
{
    for (std::size_t i = 0; i < frames_.size(); ++i)
        names.push_back(FormatCGName(format, FrameNumber(first, int(i))));
}

// Places every frame, not just the current one, up to the first frame without an engine sprite.
void CLoopCGSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    const CRect rect(clip[0], clip[1], clip[2], clip[3]);
    for (std::size_t i = 0; i < frames_.size() && frames_[i]->GetSprite(); ++i) {
        frames_[i]->SetClipRect(rect);
        PlaceSprite(*frames_[i], VisibleOf(int(i)), p);
    }
}

void CLoopCGSprite::SetZ(int z)
{
    CSprite::SetZ(z);
    ForFrames([this](chipmunk::CSprite& s) { s.z = settings_.z; });
}

// Also moves the show flag to the current frame, so it has work to do after current_ changes even
// when shown stays the same.
void CLoopCGSprite::SetShow(bool shown)
{
    CSprite::SetShow(shown);
    for (std::size_t i = 0; i < frames_.size(); ++i)
        if (chipmunk::CSprite* s = frames_[i]->GetSprite())
            s->show = shown && int(i) == current_ ? 1 : 0;
}

void CLoopCGSprite::SetAlpha(int alpha)
{
    CSprite::SetAlpha(alpha);
    ForFrames([alpha](chipmunk::CSprite& s) { s.alpha = alpha; });
}

void CLoopCGSprite::SetDrawType(int type)
{
    CSprite::SetDrawType(type);
    ForFrames([type](chipmunk::CSprite& s) { s.drawType = type; });
}

void CLoopCGSprite::SetAlphaClipper(int spriteNumber)
{
    CSprite::SetAlphaClipper(spriteNumber);
    ForFrames([spriteNumber](chipmunk::CSprite& s) { s.alphaClipper = spriteNumber; });
}

// The base call comes first because the frames copy the colour from settings_, not from the
// arguments.
void CLoopCGSprite::SetAddColor(int r, int g, int b)
{
    CSprite::SetAddColor(r, g, b);
    ForFrames(
        [this](chipmunk::CSprite& s) { std::copy(settings_.addColor.begin(), settings_.addColor.end(), s.addColor); });
}

void CLoopCGSprite::SetMultiplyColor(int r, int g, int b)
{
    CSprite::SetMultiplyColor(r, g, b);
    ForFrames([this](chipmunk::CSprite& s) {
        std::copy(settings_.multiplyColor.begin(), settings_.multiplyColor.end(), s.multiplyColor);
    });
}

void CLoopCGSprite::SetTextureOptions(int option, bool flag)
{
    CSprite::SetTextureOptions(option, flag);
    ForFrames([option, flag](chipmunk::CSprite& s) {
        s.textureOption1 = option;
        s.textureOption2 = flag ? 1 : 0;
    });
}

bool CLoopCGSprite::IsCreated() const
{
    return std::any_of(frames_.begin(), frames_.end(), [](const auto& frame) { return frame->GetSprite() != nullptr; });
}

int CLoopCGSprite::GetSpriteNumber() const
{
    const chipmunk::CSprite* s = Frame(current_);
    return s ? s->GetNumber() : -1;
}

// The -1 entries keep the appended numbers in step with the frame indexes.
void CLoopCGSprite::CollectSpriteNumbers(std::vector<int>& out) const
{
    for (const auto& frame : frames_)
        out.push_back(frame->GetSprite() ? frame->GetSprite()->GetNumber() : -1);
}

// Places the frames at p before testing, so the answer fits the placement asked about. They stay
// at p afterwards.
bool CLoopCGSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    if (current_ < 0 || std::size_t(current_) >= frames_.size())
        return false;
    Update(p);
    return frames_[std::size_t(current_)]->HitTest(x, y, alphaTest);
}

float CLoopCGSprite::GetLeft(const CSpritePlacement& p)
{
    if (current_ < 0 || std::size_t(current_) >= frames_.size())
        return 0.0f;
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, VisibleOf(current_).width));
}

float CLoopCGSprite::GetTop(const CSpritePlacement& p)
{
    if (current_ < 0 || std::size_t(current_) >= frames_.size())
        return 0.0f;
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, VisibleOf(current_).height));
}

int CLoopCGSprite::GetWidth() const
{
    const chipmunk::CSprite* s = Frame(current_);
    return s ? s->GetWidth() : 0;
}

int CLoopCGSprite::GetHeight() const
{
    const chipmunk::CSprite* s = Frame(current_);
    return s ? s->GetHeight() : 0;
}

void CLoopCGSprite::AdvanceTime(int elapsed)
{
    if (period <= 0 || frames_.empty())
        return;
    // The first step after a restart is dropped whole, so the current frame gets its full period
    // from the next step on.
    if (restart_) {
        restart_ = false;
        return;
    }
    // A negative step (a fast-forward factor read from a save) stands still.
    const std::int64_t s = std::int64_t(elapsed_) + std::max(elapsed, 0);
    // With 3 frames, period 100, current_ 2 and elapsed_ 30, a step of 250 gives s = 280: two
    // frames on, wrapped to frame 1, with 80 left over.
    current_ = int((current_ + s / period) % std::int64_t(frames_.size()));
    elapsed_ = int(s % period);
    dirty = true;
}

// Rewinds the time within the frame only; current_ stays, and SetCG sets it to 0 itself.
void CLoopCGSprite::ResetTime()
{
    restart_ = true;
    elapsed_ = 0;
    dirty = true;
}

void CLoopCGSprite::ForgetEngineSprites()
{
    // The frames go with their numbers: the series loads anew when set again.
    for (const auto& frame : frames_)
        frame->Forget();
    // Forget has to run on every frame before this, so that no wrapper is destroyed holding an
    // engine sprite whose number may name another. The format and count stay, and SetCG then
    // notices the missing frames.
    frames_.clear();
    CSprite::ForgetEngineSprites();
}

// Load reads the same fields in the same order. The current frame and its elapsed time are not
// written, so a loaded series starts at frame 0.
bool CLoopCGSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(format.c_str());
    image.WriteInt(first).WriteInt(count).WriteInt(period);
    for (int v : clip)
        image.WriteInt(v);
    return true;
}

// Everything is read into locals first, so a short image answers false and leaves the sprite as it
// was.
bool CLoopCGSprite::Load(fileimage::CFileImageAnalyser& image)
{
    std::string f;
    int firstNumber = 0, frameCount = 0, framePeriod = 0;
    std::array<int, 4> rect{};
    if (!image.ReadString(f) || !image.ReadInt(firstNumber) || !image.ReadInt(frameCount) ||
        !image.ReadInt(framePeriod))
        return false;
    for (int& v : rect)
        if (!image.ReadInt(v))
            return false;
    SetClipRect(rect[0], rect[1], rect[2], rect[3]);
    // A series gone since the save leaves the slot without frames; the load
    // goes on, as for a CG sprite whose CG is gone.
    SetCG(f, firstNumber, frameCount, framePeriod);
    return true;
}

} // namespace partsengine
