/*
 * Plays one flat animation for a part's state slot by driving a single view. Placement and look
 * values are written into the view as they come and elapsed time is added to its clock, but the
 * animation is stepped in ClearDirty, which then gives out z and notes the engine sprites in use.
 * The name, clip, z and proxies are kept here rather than in the view, so they outlast it when it
 * is dropped or rebuilt. Whatever gives the view other pictures has to be followed by a new z and
 * a new gathering of sprite numbers, at once or at the next ClearDirty.
 */
#include "parts/flat/flat_sprite.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "parts/sprites/geometry.h"
#include "parts/sprites/parts_services.h"

namespace partsengine {

// The services pointer is kept, not copied, and read again by MakeView and Load, so a non-null one
// must outlive the sprite. Null is allowed and leaves the sprite without an engine to load
// animations from.
CFlatSprite::CFlatSprite(const PartsServices* services)
    : proxies(services ? services->sounds : nullptr),
      services_(services)
{
    MakeView();
}

// The view was given the address of proxies, so it is let go here, while that member still stands.
CFlatSprite::~CFlatSprite() { view_.Reset(); }

// Replaces the current view with an empty one that has no animation yet; callers attach the data
// afterwards. The clip is copied over because a new view knows nothing of the sprite's settings.
void CFlatSprite::MakeView()
{
    const PartsServices none;
    const PartsServices& s = services_ ? *services_ : none;
    view_ = RefPtr<CFlatView>::Adopt(new CFlatView(s.sprites, s.spriteSurfaces, s.spriteGraph, s.sounds, &proxies));
    view_->srcX = clip[0];
    view_->srcY = clip[1];
    view_->srcWidth = clip[2];
    view_->srcHeight = clip[3];
}

int CFlatSprite::GetDrawOrderCount() const { return view_ && view_->GetData() ? view_->GetData()->drawOrderCount : 0; }

// Hands the holder the engine sprites now in use. Pictures without an engine sprite report -1 and
// are taken out first, so 12, -1, 13 is noted as 12, 13. The draw order is forgotten only when the
// list differs from the last one, which keeps an unchanged frame cheap.
void CFlatSprite::NoteSprites()
{
    // Once a frame: the emitters' pools grow rarely.
    std::vector<int>& numbers = noted_;
    numbers.clear();
    CollectSpriteNumbers(numbers);
    numbers.erase(std::remove(numbers.begin(), numbers.end(), -1), numbers.end());
    if (numbers == engineSprites_)
        return;
    engineSprites_ = numbers;
    ForgetDrawOrder();
}

void CFlatSprite::ClearDirty()
{
    // Once a frame: the holder may clear the mark twice.
    if (view_ && (dirty || timePassed_)) {
        // The order matters: the pause must be known before the view steps, and z and the numbers
        // are dealt with afterwards because the step itself may make sprites.
        view_->paused = !playing;
        view_->Update();
        // An emitter makes engine sprites as particles are born.
        if (zSet_ && view_->GetRootView()) {
            // A copy is passed so that z_ keeps the value the holder set, whatever AssignZ does
            // with its argument.
            int z = z_;
            view_->GetRootView()->AssignZ(z);
        }
        NoteSprites();
    }
    timePassed_ = false;
    dirty = false;
}

// Only writes the placement into the view. The pivot comes from the origin mode and the
// animation's unscaled part size, taken as 0 by 0 while no animation is attached.
void CFlatSprite::Update(const CSpritePlacement& p)
{
    if (!view_)
        return;
    const CFlatData* data = view_->GetData();
    const int w = data ? data->partWidth : 0, h = data ? data->partHeight : 0;
    view_->posX = p.x;
    view_->posY = p.y;
    view_->pivotX = COriginPosMode::GetOffsetX(p.originMode, w);
    view_->pivotY = COriginPosMode::GetOffsetY(p.originMode, h);
    view_->scaleX = p.scaleX;
    view_->scaleY = p.scaleY;
    view_->rotX = p.angleX;
    view_->rotY = p.angleY;
    view_->rotZ = p.angleZ;
}

void CFlatSprite::SetZ(int z)
{
    // Remembered even without a view, so that pictures made later can be given the same z; zSet_
    // tells a z of 0 that was set from one never set.
    z_ = z;
    zSet_ = true;
    if (view_ && view_->GetRootView())
        view_->GetRootView()->AssignZ(z);
}

// This and the look setters below write to the view alone and keep no copy. A call made without a
// view is lost, and a rebuilt view needs the values set again.
void CFlatSprite::SetShow(bool shown)
{
    if (view_)
        view_->shown = shown;
}

void CFlatSprite::SetAlpha(int alpha)
{
    if (view_)
        view_->alpha = alpha;
}

void CFlatSprite::SetDrawType(int type)
{
    if (view_)
        view_->drawType = type;
}

void CFlatSprite::SetAlphaClipper(int spriteNumber)
{
    if (view_)
        view_->alphaClipper = spriteNumber;
}

void CFlatSprite::SetAddColor(int r, int g, int b)
{
    if (view_)
        view_->addColor[0] = r, view_->addColor[1] = g, view_->addColor[2] = b;
}

void CFlatSprite::SetMultiplyColor(int r, int g, int b)
{
    if (view_)
        view_->mulColor[0] = r, view_->mulColor[1] = g, view_->mulColor[2] = b;
}

void CFlatSprite::SetTextureOptions(int option, bool)
{
    if (view_)
        view_->textureOption = option;
}

void CFlatSprite::CollectSpriteNumbers(std::vector<int>& out) const
{
    if (view_ && view_->GetRootView())
        view_->GetRootView()->CollectSpriteNumbers(out);
}

// The placement is stored in the view before testing, so the view stays at p afterwards.
bool CFlatSprite::HitTest(int x, int y, const CSpritePlacement& p, bool alphaTest)
{
    if (!view_)
        return false;
    Update(p);
    return view_->HitTest(x, y, alphaTest);
}

// The edge follows from position, origin and unscaled width; scale and rotation in p are not
// counted.
float CFlatSprite::GetLeft(const CSpritePlacement& p)
{
    return p.x + float(COriginPosMode::GetOffsetX(p.originMode, GetWidth()));
}

float CFlatSprite::GetTop(const CSpritePlacement& p)
{
    return p.y + float(COriginPosMode::GetOffsetY(p.originMode, GetHeight()));
}

int CFlatSprite::GetWidth() const { return view_ && view_->GetData() ? view_->GetData()->partWidth : 0; }

int CFlatSprite::GetHeight() const { return view_ && view_->GetData() ? view_->GetData()->partHeight : 0; }

// The cut is toward zero and the lost fraction is not carried over: 33 ms at speed 0.5 adds 16,
// and at speed -0.5 takes 16 away. The sum is formed in double and clamped, so the clock stops at
// the int limits instead of overflowing.
void CFlatSprite::AdvanceTime(int elapsed)
{
    timePassed_ = true;
    if (!view_)
        return;
    // Any speed a script sets is taken; a step that cannot be counted moves nothing.
    const double step = std::trunc(double(elapsed) * double(proxies.speed));
    if (!std::isfinite(step))
        return;
    view_->clock = int(std::clamp(double(view_->clock) + step, double(INT_MIN), double(INT_MAX)));
}

void CFlatSprite::ForgetEngineSprites()
{
    // The engine dropped every sprite: the view is built again from its
    // animation, as a new one would be, and takes the part's settings anew.
    if (view_) {
        // The old pictures must forget their engine sprites before MakeView lets the old view go,
        // since the engine has already dropped them.
        if (CFlatLayerView* root = view_->GetRootView())
            root->ForgetEngineSprites();
        RefPtr<CFlatData> data;
        if (CFlatData* d = view_->GetData()) {
            // A reference of our own holds the animation across the change of views.
            d->AddRef();
            data.Reset(d);
        }
        const bool wasPlaying = playing;
        MakeView();
        if (data)
            view_->SetData(data.Get());
        playing = wasPlaying;
    }
    CSprite::ForgetEngineSprites();
    dirty = true;
}

bool CFlatSprite::SetFlatName(const std::string& flatName, CFlatEngine* engine)
{
    if (!engine)
        return false;
    // A new sprite has an empty name and a view, so asking it for the empty name succeeds and
    // leaves that view in place.
    if (flatName == name && (view_ || flatName.empty()))
        return true;
    if (flatName.empty()) {
        view_.Reset();
        name.clear();
        NoteSprites();
        dirty = true;
        return true;
    }
    // The lookup comes before any change: when it fails, the old animation, name and view stay as
    // they were.
    RefPtr<CFlatData> data = RefPtr<CFlatData>::Adopt(engine->GetFlatData(flatName));
    if (!data)
        return false;
    // A name after an empty one attaches a new view.
    if (!view_)
        MakeView();
    view_->SetData(data.Get());
    view_->srcX = clip[0];
    view_->srcY = clip[1];
    view_->srcWidth = clip[2];
    view_->srcHeight = clip[3];
    name = flatName;
    if (zSet_ && view_->GetRootView()) {
        int z = z_;
        view_->GetRootView()->AssignZ(z);
    }
    NoteSprites();
    dirty = true;
    return true;
}

bool CFlatSprite::IsAtEnd() const
{
    if (!view_)
        return false;
    const CFlatLayerView* root = view_->GetRootView();
    if (!root || !view_->GetData())
        return true;
    // Without a timeline the end counts as -1, the same value GetEndFrame gives.
    const CFlatTimeLineData* timeLine = root->GetTimeLine();
    return root->GetCurrentFrame() == (timeLine ? timeLine->GetEndFrame() : -1);
}

// With frame 10 showing, a request for 4 seeks back at once, while one for 25 asks the view for 15
// more frames. Asking for the current frame takes the second way with 0 frames.
bool CFlatSprite::SetFrame(int frame)
{
    CFlatLayerView* root = view_ ? view_->GetRootView() : nullptr;
    if (!root)
        return false;
    const int current = root->GetCurrentFrame();
    if (frame < current) {
        root->Seek(frame);
        view_->restart = true;
    } else {
        view_->frameRequest = true;
        view_->requestedFrames = frame - current; // current is never negative
    }
    dirty = true;
    return true;
}

int CFlatSprite::GetEndFrame() const
{
    if (!view_)
        return 0;
    const CFlatLayerView* root = view_->GetRootView();
    const CFlatTimeLineData* timeLine = root && view_->GetData() ? root->GetTimeLine() : nullptr;
    return timeLine ? timeLine->GetEndFrame() : -1;
}

bool CFlatSprite::Rewind()
{
    if (!view_)
        return false;
    // Set even when there is no timeline to attach again.
    view_->restart = true;
    if (CFlatLayerView* root = view_->GetRootView(); root && root->GetData() && root->GetTimeLine()) {
        RefPtr<CFlatData> data;
        RefPtr<CFlatTimeLineData> timeLine;
        // The root is about to be given the very data and timeline it already has, so both are
        // held here in case SetData releases its own first.
        root->GetData()->AddRef();
        data.Reset(root->GetData());
        root->GetTimeLine()->AddRef();
        timeLine.Reset(root->GetTimeLine());
        root->SetData(data.Get(), timeLine.Get());
        if (zSet_) {
            int z = z_;
            root->AssignZ(z);
        }
        NoteSprites();
    }
    dirty = true;
    return true;
}

void CFlatSprite::SetRect(int x, int y, int width, int height)
{
    // Zeros pass; one negative value leaves the old area untouched.
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return;
    SetClip({x, y, width, height});
    if (view_) {
        view_->srcX = x;
        view_->srcY = y;
        view_->srcWidth = width;
        view_->srcHeight = height;
    }
    dirty = true;
}

void CFlatSprite::ReloadTexture(const std::string& textureName)
{
    if (view_ && view_->GetRootView())
        view_->GetRootView()->ReloadTexture(textureName);
}

void CFlatSprite::ReloadSound(const std::string& soundName)
{
    if (view_ && view_->GetRootView())
        view_->GetRootView()->ReloadSound(soundName);
}

void CFlatSprite::RemoveTextureProxy(const std::string& textureName)
{
    proxies.RemoveTextureProxy(textureName);
    // Pictures are found by exact name, so the name is normalized before the reload, which then
    // falls back to the animation's own texture.
    ReloadTexture(NormalizeFlatName(textureName));
}

void CFlatSprite::ClearTextureProxies()
{
    // The proxies go first: each reload looks for a proxy before the animation's texture and would
    // otherwise find the old one again.
    proxies.ClearTextureProxies();
    std::vector<std::string> names;
    if (view_ && view_->GetData())
        view_->GetData()->GetTextureNames(names);
    for (const std::string& texture : names)
        ReloadTexture(texture);
}

void CFlatSprite::ClearSoundProxies()
{
    proxies.ClearSoundProxies();
    std::vector<std::string> names;
    if (view_ && view_->GetData())
        view_->GetData()->GetSoundNames(names);
    for (const std::string& sound : names)
        ReloadSound(sound);
}

// Load reads in this same order: name, four clip values, proxies. A change here needs the same
// change there.
bool CFlatSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(name.c_str());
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
    // Proxies are read before the animation is attached, so its pictures can pick up the
    // replacement surfaces as they are made.
    if (!proxies.Load(image))
        return false;
    CFlatEngine* engine = services_ ? services_->flat : nullptr;
    if (!flatName.empty() && !SetFlatName(flatName, engine))
        return false;
    if (flatName.empty())
        name.clear();
    // Follows SetFlatName, which puts the old clip into the view; the loaded one must come last.
    SetRect(rect[0], rect[1], rect[2], rect[3]);
    if (view_)
        view_->RunToEnd();
    NoteSprites();
    dirty = true;
    return true;
}

} // namespace partsengine
