/*
 * Plays a timeline frame by frame through one view per layer. SetData builds the views; each
 * advance then picks a frame, runs its script keys, follows the jumps they leave in pendingJump_
 * until a frame stands, and hands that frame to the sound views and then the graphic views. Sound
 * and script views remember the last key they met, so a frame that is redrawn does not act twice.
 * The hold_ and stopped_ flags decide whether the next advance moves on.
 */
#include "parts/flat/flat_layer_view.h"

#include <algorithm>
#include <climits>

#include "parts/flat/flat.h"
#include "parts/flat/flat_graphic_layer_view.h"
#include "parts/sprites/sounds.h"

namespace partsengine {

namespace {

// Adopt takes over a reference without adding one, so a borrowed pointer needs its AddRef first.
// Null gives an empty RefPtr.
template <class T>
RefPtr<T> Share(T* object)
{
    if (object)
        object->AddRef();
    return RefPtr<T>::Adopt(object);
}

} // namespace

// Sound layers.

CFlatLayerSoundView::~CFlatLayerSoundView() { Clear(); }

void CFlatLayerSoundView::Clear()
{
    lastKey_.Reset();
    sound_.Reset();
    layer_.Reset();
    data_.Reset();
}

void CFlatLayerSoundView::Bind(CFlatData* data, CFlatLayerData* layer)
{
    // A null argument leaves the earlier binding as it was.
    if (!data || !layer)
        return;
    Clear();
    data_ = Share(data);
    layer_ = Share(layer);
    Reload();
}

void CFlatLayerSoundView::Reload()
{
    if (!data_ || !layer_)
        return;
    const std::string& name = layer_->reference;
    // Built in a local and stored at the end, so a name without usable sound data clears the old
    // sound instead of leaving it to play on. The replacement is asked for only when the library
    // has the name too.
    RefPtr<CSound> sound;
    if (data_->HasSound(name)) {
        if (CSound* proxy = context_.proxies ? context_.proxies->GetSoundProxySound(name) : nullptr)
            sound = Share(proxy);
        else if (IMemory* bytes = data_->GetSound(name); bytes && context_.sounds && bytes->GetSize() > 0)
            sound = RefPtr<CSound>::Adopt(
                context_.sounds->CreateSoundFromMemory(bytes->GetData(), std::size_t(bytes->GetSize())));
    }
    sound_ = std::move(sound);
}

void CFlatLayerSoundView::UpdateFrame(int frame, bool mayPlay)
{
    if (!data_ || !layer_ || !context_.sounds)
        return;
    CFlatKeyDataSound* key = nullptr;
    if (layer_->kind == CFlatLayerData::kSound) {
        const auto it = layer_->soundKeys.find(frame);
        if (it != layer_->soundKeys.end())
            key = it->second.Get();
    }
    // With keys at frames 5 and 6 both play, being different objects, while a redraw of 5 stays
    // silent. A frame without a key stores null, so coming back to 5 later plays it again.
    if (key == lastKey_.Get())
        return;
    // The key is remembered even when it may not play, so a layer that becomes visible while still
    // on that frame does not sound late.
    lastKey_ = Share(key);
    if (key && sound_ && mayPlay)
        sound_->Play();
}

// Script layers.

CFlatLayerScriptView::CFlatLayerScriptView(CFlatData* data, CFlatLayerData* layer)
    : data_(Share(data)),
      layer_(Share(layer))
{}

void CFlatLayerScriptView::ApplyFrame(int frame, bool& jump, int& jumpFrame, bool& stop)
{
    // jumpFrame is written only together with jump; the caller must test jump before reading it.
    jump = false;
    stop = false;
    if (!data_ || !layer_)
        return;
    CFlatKeyDataScript* key = nullptr;
    if (layer_->kind == CFlatLayerData::kScript) {
        const auto it = layer_->scriptKeys.find(frame);
        if (it != layer_->scriptKeys.end())
            key = it->second.Get();
    }
    // Forgetting the key here lets the same key act again when the timeline returns to its frame.
    if (!key) {
        lastKey_.Reset();
        return;
    }
    if (key == lastKey_.Get())
        return;
    lastKey_ = Share(key);
    // -1 stands for no jump. A key with both a jump and a stop reports the jump alone.
    if (key->jumpFrame != -1) {
        jump = true;
        jumpFrame = key->jumpFrame;
    } else {
        stop = key->stop;
    }
}

// Timelines.

CFlatLayerView::CFlatLayerView(const CFlatViewContext& context) : context_(context) {}

CFlatLayerView::~CFlatLayerView() { Reset(); }

void CFlatLayerView::SetData(CFlatData* data, CFlatTimeLineData* timeLine)
{
    if (!data || !timeLine)
        return;
    Reset();
    data_ = Share(data);
    timeLine_ = Share(timeLine);
    BuildLayers();
}

void CFlatLayerView::Reset()
{
    // Frame 0 with hold_ set makes the first advance show frame 0 itself and not step to 1.
    currentFrame_ = 0;
    hold_ = true;
    stopped_ = false;
    soundViews_.clear();
    scriptViews_.clear();
    graphicViews_.clear();
    timeLine_.Reset();
    data_.Reset();
}

void CFlatLayerView::BuildLayers()
{
    if (!data_ || !timeLine_)
        return;
    // Views keep the file's layer order within their kind; drawing and AssignZ walk graphicViews_
    // from the back and rely on it.
    for (const auto& layer : timeLine_->Layers()) {
        switch (layer->kind) {
        case CFlatLayerData::kGraphic: {
            auto view = RefPtr<CFlatLayerGraphicView>::Adopt(new CFlatLayerGraphicView(context_));
            view->SetData(data_.Get(), layer.Get());
            graphicViews_.push_back(std::move(view));
            break;
        }
        case CFlatLayerData::kScript:
            scriptViews_.push_back(
                RefPtr<CFlatLayerScriptView>::Adopt(new CFlatLayerScriptView(data_.Get(), layer.Get())));
            break;
        case CFlatLayerData::kSound: {
            auto view = RefPtr<CFlatLayerSoundView>::Adopt(new CFlatLayerSoundView(context_));
            view->Bind(data_.Get(), layer.Get());
            soundViews_.push_back(std::move(view));
            break;
        }
        default: break;
        }
    }
}

void CFlatLayerView::Advance(IFlatGraphicLayer* owner, bool soundsOn, bool shown, int alphaClipper,
                             const CFlatKeyDataGraphicMatrix* matrix)
{
    std::vector<int> visited;
    AdvanceFrame(visited, shown, alphaClipper, soundsOn, owner, matrix);
}

void CFlatLayerView::Refresh(bool shown, int alphaClipper, IFlatGraphicLayer* owner,
                             const CFlatKeyDataGraphicMatrix* matrix)
{
    std::vector<int> visited;
    RefreshFrame(visited, shown, alphaClipper, owner, matrix);
}

// Moves at most one frame, then follows jumps. If frame 9 holds a jump to 3, an advance from 8
// runs the keys of 9, goes round again with f = 3 and draws only 3.
void CFlatLayerView::AdvanceFrame(std::vector<int>& visited, bool shown, int alphaClipper, bool soundsOn,
                                  IFlatGraphicLayer* owner, const CFlatKeyDataGraphicMatrix* matrix)
{
    for (;;) {
        if (!data_ || !timeLine_)
            return;
        // A held frame counts as not yet shown: after Seek(5) the first advance draws 5 and the
        // second 6.
        const int step = stopped_ || hold_ ? 0 : 1;
        // The step past INT_MAX stays there; the end frame holds it anyway.
        int f = currentFrame_ == INT_MAX ? currentFrame_ : currentFrame_ + step;
        if (pendingJump_ != -1) {
            f = pendingJump_;
            pendingJump_ = -1;
        }
        // A loop of jumps ends at a frame visited before, drawing nothing.
        if (std::find(visited.begin(), visited.end(), f) != visited.end())
            return;
        visited.push_back(f);
        // Cleared only after step was worked out, so the hold lasts for one advance.
        hold_ = false;
        // The lower bound is applied last, so an end frame below 0 still gives frame 0. With an
        // end of 9 a step to 10 comes back to 9, and the timeline rests there.
        currentFrame_ = std::max(std::min(f, timeLine_->GetEndFrame()), 0);
        RunScriptKeys(currentFrame_);
        if (pendingJump_ == -1)
            break;
    }
    // Sounds wait until the jumps are settled, so frames merely passed through stay silent. With
    // soundsOn false the sound views are not told of the frame at all; with shown false they note
    // the key without playing it.
    if (soundsOn)
        PlaySoundKeys(currentFrame_, shown);
    UpdateGraphicLayers(currentFrame_, shown, alphaClipper, soundsOn, true, owner, matrix);
}

// A redraw takes no step: currentFrame_ is read but not written and hold_ is left alone, so a
// frame held by Seek is still held for the next advance.
void CFlatLayerView::RefreshFrame(std::vector<int>& visited, bool shown, int alphaClipper, IFlatGraphicLayer* owner,
                                  const CFlatKeyDataGraphicMatrix* matrix)
{
    int f = 0;
    for (;;) {
        if (!data_ || !timeLine_)
            return;
        f = currentFrame_;
        if (pendingJump_ != -1) {
            f = pendingJump_;
            pendingJump_ = -1;
        }
        if (std::find(visited.begin(), visited.end(), f) != visited.end())
            return;
        visited.push_back(f);
        RunScriptKeys(f);
        if (pendingJump_ == -1)
            break;
    }
    PlaySoundKeys(f, shown);
    UpdateGraphicLayers(f, shown, alphaClipper, true, false, owner, matrix);
}

void CFlatLayerView::UpdateGraphicLayers(int frame, bool shown, int alphaClipper, bool soundsOn, bool advance,
                                         IFlatGraphicLayer* owner, const CFlatKeyDataGraphicMatrix* matrix)
{
    for (auto it = graphicViews_.rbegin(); it != graphicViews_.rend(); ++it)
        (*it)->Update(frame, shown, alphaClipper, soundsOn, advance, owner, matrix);
}

void CFlatLayerView::RunScriptKeys(int frame)
{
    if (stopped_)
        return;
    // Each script layer runs even after one has asked for a jump, so the last jump wins. A stop
    // from another layer counts as well: the target is still drawn, but its script and sound keys
    // no longer run.
    for (const auto& view : scriptViews_) {
        bool jump = false, stop = false;
        int jumpFrame = -1;
        view->ApplyFrame(frame, jump, jumpFrame, stop);
        if (jump)
            pendingJump_ = jumpFrame;
        else if (stop)
            stopped_ = true;
    }
}

void CFlatLayerView::PlaySoundKeys(int frame, bool mayPlay)
{
    // Script keys run first, so a stop on this very frame also keeps its sound keys from being
    // reached.
    if (stopped_)
        return;
    for (const auto& view : soundViews_)
        view->UpdateFrame(frame, mayPlay);
}

void CFlatLayerView::Seek(int frame)
{
    if (!data_)
        return;
    const CFlatTimeLineData* main = data_->GetMainTimeLine();
    // Without a main timeline the end is -1 and the clamp gives 0. With an end of 30, Seek(50)
    // lands on 30.
    const int end = main ? main->GetEndFrame() : -1;
    hold_ = true;
    currentFrame_ = std::max(std::min(frame, end), 0);
    stopped_ = false;
}

bool CFlatLayerView::SeekToEnd()
{
    if (!data_)
        return false;
    const CFlatTimeLineData* main = data_->GetMainTimeLine();
    // As in Seek, the hold makes the next advance draw the end frame itself.
    hold_ = true;
    currentFrame_ = std::max(main ? main->GetEndFrame() : -1, 0);
    stopped_ = false;
    return true;
}

void CFlatLayerView::AssignZ(int& z)
{
    for (auto it = graphicViews_.rbegin(); it != graphicViews_.rend(); ++it)
        (*it)->AssignZ(z);
}

void CFlatLayerView::CollectSpriteNumbers(std::vector<int>& out) const
{
    for (const auto& view : graphicViews_)
        view->CollectSpriteNumbers(out);
}

bool CFlatLayerView::HasSprites() const
{
    return std::any_of(graphicViews_.begin(), graphicViews_.end(), [](const auto& v) { return v->HasSprites(); });
}

bool CFlatLayerView::HitTest(int x, int y, bool alphaTest) const
{
    return std::any_of(graphicViews_.begin(), graphicViews_.end(),
                       [&](const auto& v) { return v->HitTest(x, y, alphaTest); });
}

void CFlatLayerView::ForgetEngineSprites()
{
    for (const auto& view : graphicViews_)
        view->ForgetEngineSprites();
}

void CFlatLayerView::ReloadTexture(const std::string& name)
{
    for (const auto& view : graphicViews_)
        view->ReloadTexture(name);
}

void CFlatLayerView::ReloadSound(const std::string& name)
{
    // Nested timelines get the name as given, since each call normalises it for its own
    // comparison.
    for (const auto& view : graphicViews_)
        if (CFlatLayerView* nested = view->GetNestedView())
            nested->ReloadSound(name);
    // Both sides are normalised, so spellings that NormalizeFlatName makes equal reach the same
    // layers.
    const std::string wanted = NormalizeFlatName(name);
    for (const auto& view : soundViews_)
        if (view->GetLayer() && NormalizeFlatName(view->GetLayer()->reference) == wanted)
            view->Reload();
}

} // namespace partsengine
