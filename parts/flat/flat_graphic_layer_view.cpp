/*
 * Shows one layer of an animation through a single inner view: a picture or picture series, a
 * nested timeline, or an emitter. SetData picks the kind from the layer's reference and sets its
 * flag; Update then looks up the frame's key, combines it with the matrix from above and passes
 * the result down. Outside the keys a picture is only hidden, while a timeline or emitter view is
 * dropped and made again on return. The flag outlives the dropped view and tells Update what to
 * rebuild.
 */
#include "parts/flat/flat_graphic_layer_view.h"

#include "parts/flat/flat_emitter_view.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/flat/flat_sprite_view.h"

namespace partsengine {

int CFlatLayerGraphicView::Release()
{
    // The count is copied first because the member is gone once the object deletes itself.
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

CFlatLayerGraphicView::CFlatLayerGraphicView(const CFlatViewContext& context) : context_(context) {}

CFlatLayerGraphicView::~CFlatLayerGraphicView() { Clear(); }

void CFlatLayerGraphicView::Clear()
{
    lastFrame_ = -1;
    picture_ = timeLine_ = emitter_ = false;
    spriteView_.Reset();
    emitterView_.Reset();
    nestedView_.Reset();
    layer_.Reset();
    data_.Reset();
}

// Keys are stored from the layer's first frame on: with firstFrame 10 and 5 keys, frames 10 to 14
// give keys 0 to 4, and 9 or 15 give null. The subtraction is done in 64 bits so that it cannot
// overflow.
CFlatKeyDataGraphic* CFlatLayerGraphicView::GetKey(int frame)
{
    if (!layer_ || layer_->kind != CFlatLayerData::kGraphic)
        return nullptr;
    const std::int64_t i = std::int64_t(frame) - layer_->firstFrame;
    if (i < 0 || i >= std::int64_t(layer_->graphicKeys.size()))
        return nullptr;
    return layer_->graphicKeys[std::size_t(i)].Get();
}

void CFlatLayerGraphicView::SetData(CFlatData* data, CFlatLayerData* layer)
{
    // A null argument leaves the current layer as it is.
    if (!data || !layer)
        return;
    Clear();
    // Reset takes over a reference, so one is added beforehand.
    data->AddRef();
    data_.Reset(data);
    layer->AddRef();
    layer_.Reset(layer);
    const std::string& r = layer->reference;
    // The order matters when a name exists as several kinds: texture, then stop motion, timeline,
    // emitter. A name of no kind leaves every flag false, and the layer shows nothing.
    if (data->HasTexture(r)) {
        picture_ = true;
        spriteView_ = RefPtr<CFlatSpriteView>::Adopt(new CFlatSpriteView(
            context_.sprites, context_.factory, context_.graph, context_.projection, context_.proxies));
        spriteView_->SetUp(CFlatStopMotionData::kSingle, data, r, 0);
    } else if (data->HasStopMotion(r)) {
        picture_ = true;
        if (const CFlatStopMotionData* series = data->GetStopMotion(r)) {
            spriteView_ = RefPtr<CFlatSpriteView>::Adopt(new CFlatSpriteView(
                context_.sprites, context_.factory, context_.graph, context_.projection, context_.proxies));
            spriteView_->SetUp(series->loopMode, data, series->firstPictureName, series->framesPerPicture);
        }
    } else if (data->HasTimeLine(r)) {
        timeLine_ = true;
        MakeNestedView();
    } else if (data->HasEmitter(r)) {
        emitter_ = true;
        MakeEmitterView();
    }
}

// Needs data_ and layer_ to be set, since Update calls it too, long after SetData.
void CFlatLayerGraphicView::MakeNestedView()
{
    nestedView_ = RefPtr<CFlatLayerView>::Adopt(new CFlatLayerView(context_));
    nestedView_->SetData(data_.Get(), data_->GetTimeLine(layer_->reference));
}

void CFlatLayerGraphicView::MakeEmitterView()
{
    emitterView_ = RefPtr<CFlatEmitterView>::Adopt(new CFlatEmitterView(context_));
    emitterView_->SetData(data_.Get(), data_->GetEmitter(layer_->reference));
}

void CFlatLayerGraphicView::Update(int frame, bool shown, int alphaClipper, bool soundsOn, bool advance,
                                   IFlatGraphicLayer* owner, const CFlatKeyDataGraphicMatrix* matrix)
{
    if (!data_ || !layer_)
        return;
    owner_ = owner;
    lastFrame_ = frame;
    const CFlatKeyDataGraphic* key = GetKey(frame);
    if (!key) {
        // Entering the layer again starts its timeline or emitter anew.
        if (spriteView_ && picture_)
            spriteView_->HideAll();
        else if (nestedView_ && timeLine_)
            nestedView_.Reset();
        else if (emitterView_ && emitter_)
            emitterView_.Reset();
        return;
    }
    if (spriteView_ && picture_) {
        // Without a matrix the picture is not touched and keeps its last state. The key is
        // composed into a copy, as the caller's matrix must stay unchanged.
        if (matrix) {
            CFlatKeyDataGraphicMatrix m = *matrix;
            m.ComposeQuick(*key);
            // Under an owner the picture counts frames from the layer's start: with firstFrame 10,
            // frame 12 is passed as 2. Without one it is passed as 12.
            spriteView_->SetFrame(owner ? frame - layer_->firstFrame : frame, shown, alphaClipper, m);
        }
        return;
    }
    if (timeLine_) {
        if (!nestedView_)
            MakeNestedView();
        CFlatKeyDataGraphicMatrix m(context_.projection);
        if (matrix) {
            m = *matrix;
            m.Compose(*key);
        }
        // A missing matrix is passed on as null, not as the default-built m, so the nested layers
        // can tell the difference. Only Advance is given the sound switch.
        if (advance)
            nestedView_->Advance(this, soundsOn, shown, alphaClipper, matrix ? &m : nullptr);
        else
            nestedView_->Refresh(shown, alphaClipper, this, matrix ? &m : nullptr);
    }
    if (emitter_) {
        if (!emitterView_)
            MakeEmitterView();
        // The emitter gets the unshifted frame and just whether a matrix exists; it reads the keys
        // itself through this layer and its parents.
        if (emitterView_->HasData())
            emitterView_->Update(frame, this, shown, alphaClipper, matrix != nullptr);
    }
}

// A timeline or emitter layer outside its keys has no view and so reports false until Update
// rebuilds it.
bool CFlatLayerGraphicView::HasSprites() const
{
    if (spriteView_)
        return spriteView_->GetPictureCount() > 0;
    if (nestedView_)
        return nestedView_->HasSprites();
    if (emitterView_)
        return emitterView_->HasSprites();
    return false;
}

void CFlatLayerGraphicView::ReloadTexture(const std::string& name)
{
    if (spriteView_ && picture_)
        spriteView_->ReloadTexture(name);
    else if (timeLine_ && nestedView_)
        nestedView_->ReloadTexture(name);
    else if (emitter_ && emitterView_)
        emitterView_->ReloadTexture(name);
}

void CFlatLayerGraphicView::ForgetEngineSprites()
{
    // The kind flags need no check here, as at most one of the three views exists at a time.
    if (spriteView_)
        spriteView_->ForgetEngineSprites();
    if (nestedView_)
        nestedView_->ForgetEngineSprites();
    if (emitterView_)
        emitterView_->ForgetEngineSprites();
}

// A picture takes one z and leaves the next: given 5 it uses 5 and the following layer starts at
// 6. Timelines and emitters move z on themselves, and a layer without a view uses none.
void CFlatLayerGraphicView::AssignZ(int& z)
{
    if (spriteView_ && picture_) {
        spriteView_->SetZ(z);
        ++z;
    } else if (timeLine_ && nestedView_) {
        nestedView_->AssignZ(z);
    } else if (emitter_ && emitterView_) {
        emitterView_->AssignZ(z);
    }
}

void CFlatLayerGraphicView::CollectSpriteNumbers(std::vector<int>& out) const
{
    if (spriteView_)
        spriteView_->CollectSpriteNumbers(out);
    if (nestedView_)
        nestedView_->CollectSpriteNumbers(out);
    if (emitterView_)
        emitterView_->CollectSpriteNumbers(out);
}

bool CFlatLayerGraphicView::HitTest(int x, int y, bool alphaTest) const
{
    // The picture tested is the one for the frame the sprite view last showed, and it counts only
    // while it has an engine sprite.
    if (spriteView_)
        if (CLLSprite* p = spriteView_->SelectPicture(spriteView_->GetLastFrame());
            p && p->GetSprite() && p->HitTest(x, y, alphaTest))
            return true;
    if (nestedView_ && nestedView_->HitTest(x, y, alphaTest))
        return true;
    return emitterView_ && (alphaTest ? emitterView_->HitTest(x, y) : emitterView_->HitTestBounds(x, y));
}

} // namespace partsengine
