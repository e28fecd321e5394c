/*
 * Plays one flat animation from a millisecond clock. SetData fits the projection to the
 * animation's stage and builds the root layer view; after that the owner changes the public
 * settings and the clock, and Update turns them into a root matrix and a number of timeline steps.
 * Steps given no matrix pass silently, and the final one gets the matrix and draws. Update,
 * RunToEnd and HitTest compose that matrix afresh from the settings, so a changed setting shows at
 * the next of these calls.
 */
#include "parts/flat/flat_view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/flat/flat_key_matrix.h"

namespace partsengine {

namespace {

int TruncInt(double v)
{
    // Only NaN differs from itself; it becomes 0, and the clamp below keeps other values within
    // what the cast to int can hold.
    if (!(v == v))
        return 0;
    return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

} // namespace

CFlatView::CFlatView(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory, CGraph* graph, CSoundManager* sounds,
                     const CFlatProxyData* proxies)
    : rootKey_(RefPtr<CFlatKeyDataGraphic>::Adopt(new CFlatKeyDataGraphic))
{
    context_.sprites = sprites;
    context_.factory = factory;
    context_.graph = graph;
    // A pointer to the member, so the field of view SetData sets later reaches users of the
    // context without passing it again.
    context_.projection = &projection_;
    context_.sounds = sounds;
    context_.proxies = proxies;
    projection_.SetFieldOfView(1024, 768, 30);
}

CFlatView::~CFlatView() { ReleaseData(); }

int CFlatView::Release()
{
    // The count starts at 1 for the creator, and no member may be touched once the object has
    // deleted itself.
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

void CFlatView::ResetSettings()
{
    posX = posY = 0;
    shown = true;
    scaleX = scaleY = 1;
    srcX = srcY = srcWidth = srcHeight = 0;
    rotX = rotY = rotZ = 0;
    pivotX = pivotY = 0;
    flipH = flipV = false;
    std::fill(std::begin(mulColor), std::end(mulColor), 255);
    std::fill(std::begin(addColor), std::end(addColor), 0);
    drawType = 0;
    textureOption = 1;
    alpha = 255;
    alphaClipper = -1;
    clock = 0;
    lastTick = 0;
    restart = true;
    paused = false;
    frameRequest = false;
    requestedFrames = 0;
}

void CFlatView::ReleaseData()
{
    // The views go before the data they were set up from.
    root_.Reset();
    data_.Reset();
    ResetSettings();
}

void CFlatView::SetData(CFlatData* data)
{
    // Setting the same animation again does not restart it, and null does not drop it; ReleaseData
    // does that.
    if (!data || data == data_.Get())
        return;
    // This also resets the settings and the clock, so they have to be set after SetData, not
    // before.
    ReleaseData();
    data->AddRef();
    data_.Reset(data);
    // The full horizontal angle in degrees at which the stage width fills the view: a width of 2
    // at distance 1 gives 2 * atan(1), or 90.
    const float angle = 2 * std::atan2(data->stageWidthMetres * 0.5f, data->cameraDistance) * 180 * 0.31830987f;
    projection_.SetFieldOfView(data->stageWidth, data->stageHeight, angle);
    root_ = RefPtr<CFlatLayerView>::Adopt(new CFlatLayerView(context_));
    if (CFlatTimeLineData* main = data->GetMainTimeLine())
        root_->SetData(data, main);
}

CFlatKeyDataGraphic* CFlatView::GetKey(int)
{
    // One key object is overwritten on each call, so a pointer kept from an earlier call shows the
    // newest settings.
    CFlatKeyDataGraphic& k = *rootKey_.Get();
    k.posX = posX;
    k.posY = posY;
    k.scaleX = scaleX;
    k.scaleY = scaleY;
    k.srcX = srcX;
    k.srcY = srcY;
    k.srcWidth = srcWidth;
    k.srcHeight = srcHeight;
    k.rotX = rotX;
    k.rotY = rotY;
    k.rotZ = rotZ;
    k.pivotX = pivotX;
    k.pivotY = pivotY;
    k.flipH = flipH;
    k.flipV = flipV;
    for (int i = 0; i < 3; ++i) {
        k.addColor[i] = addColor[i];
        k.mulColor[i] = mulColor[i];
    }
    k.blend = drawType;
    k.textureOption = textureOption;
    k.alpha = alpha;
    k.originMode = 1;
    return &k;
}

void CFlatView::StepSilently(std::int64_t n)
{
    n = std::min<std::int64_t>(n, kMaxSilentSteps);
    for (std::int64_t i = 0; i < n; ++i)
        root_->Advance(this, true, shown, alphaClipper, nullptr);
}

void CFlatView::Update()
{
    if (!root_ || !data_)
        return;
    const float frameMs = 1000.0f / float(data_->frameRate);
    // The frame the clock has reached: at 30 frames per second, 110 ms is 3.3 frames, so tick 3.
    const int tick = TruncInt(double(float(clock) / frameMs));
    CFlatKeyDataGraphicMatrix m(&projection_);
    m.Compose(*GetKey(0));
    if (frameRequest && requestedFrames >= 1) {
        // A timeline just sought (or new) shows its frame on its next step
        // without moving: that step is not one of the frames asked for.
        const std::int64_t steps = std::int64_t(requestedFrames) + (root_->IsHeld() ? 1 : 0);
        std::vector<int> visited;
        // All steps but the last are silent: 3 frames asked of a held timeline make 4 steps, 3
        // silent and one drawn.
        for (std::int64_t i = 0; i < std::min<std::int64_t>(steps - 1, kMaxSilentSteps); ++i) {
            visited.clear();
            root_->AdvanceFrame(visited, shown, alphaClipper, true, this, nullptr);
        }
        visited.clear();
        root_->AdvanceFrame(visited, shown, alphaClipper, true, this, &m);
        // This update drew without catching up with the clock, as a restart
        // after a seek would: a restart left over would step again at once.
        restart = false;
    } else if (frameRequest && requestedFrames == 0) {
        root_->Refresh(shown, alphaClipper, this, &m);
    } else if (restart) {
        restart = false;
        root_->Advance(this, true, shown, alphaClipper, &m);
    } else if (paused || lastTick == tick) {
        // No step is due, but drawing again lets changed settings show.
        root_->Refresh(shown, alphaClipper, this, &m);
    } else if (std::int64_t(lastTick) < std::int64_t(tick) - 1) {
        // From tick 10 to 15, four silent steps cover 11 to 14 and the drawn one is 15. A clock
        // set back fails this test and takes the single step below.
        StepSilently(std::int64_t(tick) - 1 - lastTick);
        root_->Advance(this, true, shown, alphaClipper, &m);
    } else {
        root_->Advance(this, true, shown, alphaClipper, &m);
    }
    frameRequest = false;
    requestedFrames = 0;
    // Stored while paused too, so time that passes during a pause is not caught up afterwards.
    lastTick = tick;
}

void CFlatView::RunToEnd()
{
    if (!root_)
        return;
    const CFlatTimeLineData* main = data_ ? data_->GetMainTimeLine() : nullptr;
    // Without a main timeline the end is -1 and the loop is skipped, leaving just the drawn step.
    const std::int64_t end = main ? main->GetEndFrame() : -1;
    std::vector<int> visited;
    // Stops one step short, as the last is drawn below: from tick 0 to end frame 10, nine are
    // silent.
    for (std::int64_t i = lastTick, steps = 0; i < end - 1 && steps < kMaxSilentSteps; ++i, ++steps) {
        const bool held = root_->IsHeld();
        const int frame = root_->GetCurrentFrame();
        visited.clear();
        root_->AdvanceFrame(visited, shown, alphaClipper, false, this, nullptr);
        // Any move other than to the next frame is a stop or a jump and ends the run. A held
        // timeline is exempt, since its first step shows the frame without moving.
        if (!held && (root_->IsStopped() || std::int64_t(root_->GetCurrentFrame()) != std::int64_t(frame) + 1))
            break;
    }
    CFlatKeyDataGraphicMatrix m(&projection_);
    m.Compose(*GetKey(0));
    visited.clear();
    root_->AdvanceFrame(visited, shown, alphaClipper, false, this, &m);
}

bool CFlatView::HitTest(int x, int y, bool alphaTest)
{
    if (!root_)
        return false;
    CFlatKeyDataGraphicMatrix m(&projection_);
    m.Compose(*GetKey(0));
    std::vector<int> visited;
    // Places the sprites by the current settings without stepping, so the test does not depend on
    // an earlier Update.
    root_->RefreshFrame(visited, shown, alphaClipper, this, &m);
    return root_->HitTest(x, y, alphaTest);
}

std::string CFlatView::GetInfoText() const { return data_ ? data_->GetInfoText() : std::string(); }

} // namespace partsengine
