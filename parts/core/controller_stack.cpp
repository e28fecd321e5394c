/*
 * Owns one root layer and an ordered pile of stacked layers, and passes lookups, input activation,
 * motions, frame updates, saving and loading on to them. Part lookups try the root first and then
 * the stack from the top down, while a frame update runs the stack from the bottom up with the
 * root last. current_ points at one of these layers or is null, in which case the top stacked
 * layer stands in for it. Layer ids and parts draw their automatic numbers from one shared pool.
 * For a load that re-reads parts in place, RetireLayers comes first, then Load, then
 * ReleaseRetiredParts.
 */
#include "parts/core/controller_stack.h"

#include <algorithm>
#include <functional>

#include "parts/core/gui_view.h"
#include "parts/sprites/layer_3d_sprite.h"
#include "parts/sprites/sounds.h"

namespace partsengine {
namespace {
// How far past the end of the flags an index may lie and still grow them. With 10 flags, index
// 4105 extends them and index 4106 goes to farNumbers_.
constexpr std::size_t kDenseSlack = 4096;
} // namespace

CGUIControllerStack::~CGUIControllerStack()
{
    // A part gives its clipper use back through its list when it is destroyed, so the clippers are
    // cleared after the layers have gone.
    ReleaseRetiredParts();
    ReleaseAllLayers();
    clippers_.Clear();
}

void CGUIControllerStack::AddFreeIndex(std::int32_t index)
{
    // std::greater turns the heap into a min-heap, so the lowest index is popped first. The same
    // index may go in twice; AllocateNumber sorts that out.
    freeIndexes_.push_back(index);
    std::push_heap(freeIndexes_.begin(), freeIndexes_.end(), std::greater<>());
}

// Reuses the lowest free index before growing the flags. With flags 1, 0, 1 and index 1 in the
// heap it returns 1000001001; the next call finds the heap empty, appends a flag and returns
// 1000001003.
int CGUIControllerStack::AllocateNumber()
{
    // The lowest flag that is 0.
    while (!freeIndexes_.empty()) {
        std::pop_heap(freeIndexes_.begin(), freeIndexes_.end(), std::greater<>());
        const std::int32_t index = freeIndexes_.back();
        freeIndexes_.pop_back();
        // An index is stale if MarkNumber set its flag after it was queued, or if an earlier copy
        // of it was already handed out. Both are dropped here, since handing them out would give
        // two owners one number.
        if (index < std::int32_t(numberFlags_.size()) && numberFlags_[std::size_t(index)] == 0) {
            numberFlags_[std::size_t(index)] = 1;
            return kFirstAutomaticNumber + index;
        }
    }
    // Numbers read from a save beyond the dense flags join them as they are reached.
    while (!farNumbers_.empty() && *farNumbers_.begin() == int(numberFlags_.size())) {
        // With 5 flags, all set, and far index 5, that index becomes a set flag and the number
        // handed out is the one for index 6.
        farNumbers_.erase(farNumbers_.begin());
        numberFlags_.push_back(1);
    }
    numberFlags_.push_back(1);
    return kFirstAutomaticNumber + int(numberFlags_.size() - 1);
}

bool CGUIControllerStack::IsNumberInUse(int number) const
{
    // The subtraction is done in 64 bits because a very low int number would overflow in 32.
    // Numbers below the first automatic number are not tracked and count as not in use here, even
    // if a part has them.
    const std::int64_t index = std::int64_t(number) - kFirstAutomaticNumber;
    if (index < 0)
        return false;
    if (index < std::int64_t(numberFlags_.size()))
        return numberFlags_[std::size_t(index)] != 0;
    return farNumbers_.count(int(index)) != 0;
}

void CGUIControllerStack::MarkNumber(int number)
{
    const std::int64_t index = std::int64_t(number) - kFirstAutomaticNumber;
    if (index < 0)
        return;
    if (index < std::int64_t(numberFlags_.size() + kDenseSlack)) {
        // The indexes skipped over are free and must be queued, or they would never be handed out.
        // With 2 flags and index 5, indexes 2, 3 and 4 are queued and flag 5 is set. This has to
        // run before the resize, which moves the end the loop starts from.
        for (std::int64_t gap = std::int64_t(numberFlags_.size()); gap < index; ++gap)
            AddFreeIndex(std::int32_t(gap));
        if (index >= std::int64_t(numberFlags_.size()))
            numberFlags_.resize(std::size_t(index) + 1, 0);
        numberFlags_[std::size_t(index)] = 1;
    } else {
        farNumbers_.insert(int(index));
    }
}

void CGUIControllerStack::ReleaseComponentNumber(CGUIComponent* part)
{
    if (part)
        ReleaseNumber(part->GetNumber());
}

void CGUIControllerStack::ReleaseNumber(int number)
{
    const std::int64_t index = std::int64_t(number) - kFirstAutomaticNumber;
    if (index >= 0 && index < std::int64_t(numberFlags_.size())) {
        // Only a flag that is still set queues its index, so releasing a number twice does not
        // queue it twice.
        if (numberFlags_[std::size_t(index)] != 0)
            AddFreeIndex(std::int32_t(index));
        numberFlags_[std::size_t(index)] = 0;
    } else if (index >= 0)
        farNumbers_.erase(int(index));
}

// A fresh number normally has no holder, so FindComponent falls through to GetComponent on the
// current or top layer.
CGUIComponent* CGUIControllerStack::CreateComponent() { return FindComponent(AllocateNumber()); }

void CGUIControllerStack::Init(const PartsServices& services)
{
    // The services are stored before the root is made, because the new layer is handed this stack
    // and can ask it for them. No stacked layer exists afterwards; GetTopLayer pushes one on
    // demand.
    services_ = services;
    ReleaseAllLayers();
    root_ = new CGUIController(AllocateNumber(), observer_, this);
}

void CGUIControllerStack::EnsureRoot()
{
    if (!root_)
        root_ = new CGUIController(AllocateNumber(), observer_, this);
}

// If the root and a stacked layer both hold the number, the root wins; among stacked layers the
// uppermost wins. Numbers below 1 have no holder.
CGUIController* CGUIControllerStack::FindHolder(int number) const
{
    if (number < 1)
        return nullptr;
    if (root_ && root_->Parts().IsComponentExists(number))
        return root_;
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
        if ((*it)->Parts().IsComponentExists(number))
            return *it;
    return nullptr;
}

CGUIComponent* CGUIControllerStack::FindComponent(int number)
{
    // The order of FindHolder with one lookup a layer: every script call that
    // names a part comes through here.
    if (number >= 1) {
        if (root_)
            if (CGUIComponent* part = root_->Parts().FindComponent(number))
                return part;
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
            if (CGUIComponent* part = (*it)->Parts().FindComponent(number))
                return part;
    }
    // Reached when no layer has the number, and also for numbers below 1. The request then goes to
    // the current layer, or to the top one, which GetTopLayer creates if the stack is empty.
    CGUIController* target = current_ ? current_ : GetTopLayer();
    return target->Parts().GetComponent(number);
}

bool CGUIControllerStack::IsComponentExists(int number) const { return FindHolder(number) != nullptr; }

void CGUIControllerStack::RemoveComponent(int number)
{
    if (CGUIController* holder = FindHolder(number))
        holder->Parts().RemoveComponent(number);
}

void CGUIControllerStack::RemoveAllComponents(std::vector<std::int32_t>& tags)
{
    tags.clear();
    std::vector<CGUIController*> layers;
    if (root_)
        layers.push_back(root_);
    layers.insert(layers.end(), layers_.begin(), layers_.end());
    // The tags are collected before RemoveAll, while the parts are still in the list. The layers
    // themselves stay, and the root's tags come first, followed by those of the stack from the
    // bottom up.
    for (CGUIController* layer : layers) {
        std::vector<std::int32_t> layerTags;
        layer->Parts().CollectTags(layerTags);
        tags.insert(tags.end(), layerTags.begin(), layerTags.end());
        layer->Parts().RemoveAll();
    }
}

void CGUIControllerStack::RemoveScriptComponents(std::vector<std::int32_t>& tags)
{
    tags.clear();
    // The root layer is not visited. The bound passed is 999999999, so automatic numbers, which
    // begin at 1000001000, lie well above it.
    for (CGUIController* layer : layers_) {
        std::vector<std::int32_t> layerTags;
        layer->Parts().RemoveComponentsUpTo(kScriptNumberLimit - 1, layerTags);
        tags.insert(tags.end(), layerTags.begin(), layerTags.end());
    }
}

int CGUIControllerStack::PositionOf(int id) const
{
    // Searches from the top, so if two layers share an id the upper one is found. The root is not
    // part of the stack and gives -1.
    for (int i = int(layers_.size()) - 1; i >= 0; --i)
        if (layers_[std::size_t(i)]->GetId() == id)
            return i;
    return -1;
}

// Inserts a layer and makes it current. A negative index means just above the current layer: with
// A, B, C stacked and B current, the new layer lands between B and C. If the current layer is null
// or the root, or the index is past the end, it goes on top. At kLayerLimit nothing happens and
// the current layer stays.
void CGUIControllerStack::PushLayer(int id, int index)
{
    if (int(layers_.size()) >= kLayerLimit)
        return;
    auto* layer = new CGUIController(id, observer_, this);
    if (index < 0) {
        const auto it = std::find(layers_.begin(), layers_.end(), current_);
        index = it == layers_.end() ? int(layers_.size()) : int(it - layers_.begin()) + 1;
    }
    if (index >= int(layers_.size()))
        layers_.push_back(layer);
    else
        layers_.insert(layers_.begin() + index, layer);
    current_ = layer;
}

void CGUIControllerStack::PushLayerAbove(int layerId, int newId)
{
    // An unknown layerId passes -1 on, which places the new layer above the current one.
    const int position = PositionOf(layerId);
    PushLayer(newId, position < 0 ? -1 : position + 1);
}

void CGUIControllerStack::PopLayer(int index, std::vector<std::int32_t>& tags)
{
    tags.clear();
    if (layers_.empty())
        return;
    // A negative index means the current layer, or the top one if the current layer is not in the
    // stack. An index past the end also means the top one.
    if (index < 0) {
        const auto it = std::find(layers_.begin(), layers_.end(), current_);
        index = it == layers_.end() ? int(layers_.size()) - 1 : int(it - layers_.begin());
    }
    if (index >= int(layers_.size()))
        index = int(layers_.size()) - 1;
    CGUIController* layer = layers_[std::size_t(index)];
    layers_.erase(layers_.begin() + index);
    // The tags must be read before the delete, which takes the layer's list with it.
    layer->Parts().CollectTags(tags);
    delete layer;
    // current_ may point at the layer just deleted, so it is cleared before PushLayer can look at
    // it. The stack is never left empty: popping the last layer pushes a fresh one.
    current_ = nullptr;
    if (layers_.empty())
        PushLayer(AllocateNumber(), 0);
    // The layer below the popped one becomes current, whichever was current before. Popping index
    // 2 selects layer 1; popping index 0 selects the new layer 0.
    const int below = std::max(index - 1, 0);
    current_ = below < int(layers_.size()) ? layers_[std::size_t(below)] : nullptr;
}

void CGUIControllerStack::RemoveLayer(int layerId, std::vector<std::int32_t>& tags)
{
    PopLayer(PositionOf(layerId), tags);
}

CGUIController* CGUIControllerStack::GetTopLayer()
{
    // Asking for the top layer can change the stack: on an empty one it uses up a number, and the
    // pushed layer becomes current.
    if (layers_.empty())
        PushLayer(AllocateNumber(), 0);
    return layers_.empty() ? nullptr : layers_.back();
}

void CGUIControllerStack::SelectCurrentLayer(int id)
{
    if (root_ && root_->GetId() == id) {
        current_ = root_;
        return;
    }
    const int position = PositionOf(id);
    // An unknown id leaves no current layer, so GetInputLayer and FindComponent fall back to the
    // top of the stack.
    current_ = position < 0 ? nullptr : layers_[std::size_t(position)];
}

void CGUIControllerStack::ReleaseAllLayers()
{
    // Cleared first because it points at one of the layers about to be deleted.
    current_ = nullptr;
    delete root_;
    root_ = nullptr;
    for (CGUIController* layer : layers_)
        delete layer;
    layers_.clear();
}

void CGUIControllerStack::RetireLayers()
{
    // Parts left from an earlier retirement go first, so retired_ only holds parts of the layers
    // retired now.
    ReleaseRetiredParts();
    std::vector<CGUIController*> layers;
    if (root_)
        layers.push_back(root_);
    layers.insert(layers.end(), layers_.begin(), layers_.end());
    root_ = current_ = nullptr;
    layers_.clear();
    // In the order in which ReleaseAllLayers releases them.
    for (CGUIController* layer : layers) {
        layer->Retire();
        const std::vector<std::int32_t>& numbers = layer->Parts().Numbers();
        // The binary search relies on Numbers() being in ascending order. It skips the numbers
        // below 1000001000, which the pool does not track.
        for (auto it = std::lower_bound(numbers.begin(), numbers.end(), kFirstAutomaticNumber); it != numbers.end();
             ++it)
            ReleaseNumber(*it);
        // The parts are handed over after their numbers have been read and before the layer is
        // deleted, so that they outlive it.
        retired_.Add(layer->Parts());
        delete layer;
    }
    // What releasing the parts would do beyond them, done now, each part
    // visited only when there is something to do: the uses of alpha
    // clippers go, and no part keeps a sound while the load makes sounds
    // (sounds are shared and claim channels by how many hold them). 3D
    // layers let go of their plug-ins, each bound by an old sprite number
    // that a layer of the load may take.
    const bool sounds = services_.sounds && services_.sounds->HeldByParts() > 0;
    const bool clippers = !clippers_.Entries().empty();
    const bool layers3D = C3DLayerSprite::HeldLayers() > 0;
    if (sounds || clippers || layers3D)
        retired_.ForEach([&](CGUIComponent* part) {
            // The same test as in the destructor of CGUIComponent, which gives a use back only
            // while the part still has a list.
            const int clipper = part->Model().alphaClipper;
            if (clippers && clipper > 0 && clippers_.Has(clipper))
                clippers_.RemoveUse(clipper);
            if (sounds && part->GetView())
                part->GetView()->DropHeldSounds();
            // Every engine sprite is gone already: forgetting them lets the
            // layers' plug-ins go now.
            if (layers3D && part->GetView())
                part->GetView()->ForgetEngineSprites();
        });
}

CGUIController* CGUIControllerStack::GetInputLayer() { return current_ ? current_ : GetTopLayer(); }

CGUIController* CGUIControllerStack::LayerOf(const CGUIComponent* part) const
{
    // A layer is recognised by the address of its list, so a part that has left its list belongs
    // to no layer.
    if (!part || !part->GetList())
        return nullptr;
    if (root_ && &root_->Parts() == part->GetList())
        return root_;
    for (CGUIController* layer : layers_)
        if (&layer->Parts() == part->GetList())
            return layer;
    return nullptr;
}

void CGUIControllerStack::ActivateInput()
{
    // If input is already active, every layer is deactivated first, so that each activation starts
    // again from an inactive state.
    if (activationCount_ >= 1) {
        for (CGUIController* layer : layers_)
            layer->Deactivate();
        if (root_)
            root_->Deactivate();
    }
    if (root_)
        root_->ActivateInput();
    for (CGUIController* layer : layers_)
        layer->ActivateInput();
    ++activationCount_;
}

void CGUIControllerStack::DeactivateInput()
{
    for (CGUIController* layer : layers_)
        layer->Deactivate();
    if (root_)
        root_->Deactivate();
    // Activations nest. After two ActivateInput calls, the first DeactivateInput stops the layers,
    // starts them again and leaves the count at 1; the second leaves them stopped at 0. Further
    // calls keep the count at 0.
    if (activationCount_ > 1) {
        if (root_)
            root_->ActivateInput();
        for (CGUIController* layer : layers_)
            layer->ActivateInput();
    }
    activationCount_ = std::max(activationCount_ - 1, 0);
}

template <class F>
void CGUIControllerStack::ForEachPart(bool rootFirst, F f)
{
    auto visit = [&](CGUIController* layer) {
        if (!layer)
            return;
        // A copy, so f may change the layer's draw order during the walk. The copy holds plain
        // pointers, so f must not delete a part that is still ahead.
        const std::vector<CGUIComponent*> parts = layer->Parts().DrawOrder();
        for (CGUIComponent* part : parts)
            f(part);
    };
    if (rootFirst)
        visit(root_);
    for (CGUIController* layer : layers_)
        visit(layer);
    if (!rootFirst)
        visit(root_);
}

bool CGUIControllerStack::SetCGReductionSize(int size)
{
    // Stops at the first layer that refuses; the layers before it have already been given the new
    // size.
    if (root_ && !root_->Parts().SetCGReductionSize(size))
        return false;
    for (CGUIController* layer : layers_)
        if (!layer->Parts().SetCGReductionSize(size))
            return false;
    return true;
}

bool CGUIControllerStack::SetCGThumbnailMode(bool on)
{
    if (root_ && !root_->Parts().SetCGThumbnailMode(on))
        return false;
    for (CGUIController* layer : layers_)
        if (!layer->Parts().SetCGThumbnailMode(on))
            return false;
    return true;
}

void CGUIControllerStack::StartMotions()
{
    ForEachPart(true, [](CGUIComponent* part) { part->Model().StartMotions(); });
}

void CGUIControllerStack::ClearMotions()
{
    ForEachPart(false, [](CGUIComponent* part) { part->Model().ClearMotions(); });
}

void CGUIControllerStack::SeekMotionsToEnd()
{
    // Each part goes to its own end time, not to a common one.
    ForEachPart(true, [](CGUIComponent* part) { part->UpdateMotion(part->Model().motionEndTime, false); });
}

bool CGUIControllerStack::IsAnyMotionRunning()
{
    bool running = false;
    ForEachPart(true, [&](CGUIComponent* part) {
        // A part at time 100 of 300 is running; one whose time equals its end, including 0 of 0,
        // is not.
        running = running || part->Model().motionTime < part->Model().motionEndTime;
    });
    return running;
}

void CGUIControllerStack::PushPopMotions(bool push)
{
    ForEachPart(true, [push](CGUIComponent* part) {
        if (push)
            part->Model().PushMotions();
        else
            part->Model().PopMotions();
    });
}

void CGUIControllerStack::UpdateLayers(int elapsed, bool fast, bool messageWindow, bool motion, int step,
                                       bool motionFast)
{
    // Fetched before layers_ is copied: on an empty stack this call pushes a layer, which would
    // otherwise miss the frame.
    CGUIController* input = GetInputLayer();
    int drawOrder = 1;
    // Kept between frames: a frame allocates nothing here.
    std::vector<CGUIController*>& order = layerOrder_;
    // Walking a copy also keeps the loop valid if a layer is pushed while input is handled.
    order = layers_;
    if (root_)
        order.push_back(root_);
    for (CGUIController* layer : order) {
        layer->Parts().SortDrawOrder();
        // Only the input layer handles input, and only while its input is active. This comes
        // before the motion step and Update, so changes made by input are picked up in the same
        // frame.
        if (layer == input && layer->IsInputActive()) {
            layer->UpdateInput(messageWindow, elapsed);
            layer->Parts().ForgetQuietParts();
        }
        if (motion) {
            std::vector<CGUIComponent*>& parts = motionParts_;
            // This assignment copies the draw order into the member's storage, so UpdateMotion may
            // change the list's own order during the loop.
            parts = layer->Parts().DrawOrder();
            for (CGUIComponent* part : parts)
                part->UpdateMotion(step, motionFast);
            layer->Parts().ForgetQuietParts();
        }
        layer->Parts().Update(elapsed, fast, messageWindow, drawOrder);
    }
}

void CGUIControllerStack::Update(int elapsed, bool fast, bool messageWindow)
{
    UpdateLayers(elapsed, fast, messageWindow, false, 0, false);
}

void CGUIControllerStack::UpdateWithMotion(int elapsed, bool fast, int step, bool motionFast, bool messageWindow)
{
    UpdateLayers(elapsed, fast, messageWindow, true, step, motionFast);
}

bool CGUIControllerStack::Save(fileimage::CFileImageMaker& image, SaveMode mode) const
{
    image.WriteInt(backgroundPressSound);
    clippers_.Save(image);
    // Load reads these values back in exactly this order, so the two must change together. An id
    // of 0 stands for no current layer or no root, and without a root the save fails.
    image.WriteInt(current_ ? current_->GetId() : 0);
    image.WriteInt(root_ ? root_->GetId() : 0);
    if (!root_ || !root_->Save(image, mode, false))
        return false;
    image.WriteU32(std::uint32_t(layers_.size()));
    for (CGUIController* layer : layers_) {
        image.WriteInt(layer->GetId());
        // The last argument is true only for stacked layers in ShownOnly mode; the root always
        // gets false.
        if (!layer->Save(image, mode, mode == SaveMode::ShownOnly))
            return false;
    }
    return true;
}

bool CGUIControllerStack::Load(fileimage::CFileImageAnalyser& image)
{
    // The old layers go before anything is read, so a load that fails leaves only what was read up
    // to that point.
    ReleaseAllLayers();
    std::int32_t currentId = 0, rootId = 0;
    if (!image.ReadInt(backgroundPressSound) || !clippers_.Load(image) || !image.ReadInt(currentId) ||
        !image.ReadInt(rootId))
        return false;
    CRetiredParts* retired = retired_.Empty() ? nullptr : &retired_;
    root_ = new CGUIController(rootId, observer_, this);
    fileimage::CRecordScope rootRecord(image, "root layer", rootId);
    if (!rootRecord.Close(root_->Load(image, retired)))
        return false;
    std::uint32_t count = 0;
    // A save holds at least one stacked layer; a count of 0 fails the load.
    if (!image.ReadU32(count) || count < 1)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t id = 0;
        if (!image.ReadInt(id) || int(layers_.size()) >= kLayerLimit)
            return false;
        // Each pushed layer becomes current and the next goes just above it, so the saved order is
        // kept and layers_.back() is the layer just pushed.
        PushLayer(id, -1);
        fileimage::CRecordScope record(image, "layer", id);
        if (!record.Close(layers_.back()->Load(image, retired)))
            return false;
    }
    // The pool is rebuilt from what was loaded, with layer ids and part numbers marked alike. If
    // only 1000001000 and 1000001003 were marked, indexes 1 and 2 would be free for the next
    // allocations.
    numberFlags_.clear();
    farNumbers_.clear();
    freeIndexes_.clear();
    MarkNumber(root_->GetId());
    std::vector<std::int32_t> numbers;
    root_->Parts().CollectNumbers(numbers);
    for (CGUIController* layer : layers_) {
        MarkNumber(layer->GetId());
        layer->Parts().CollectNumbers(numbers);
    }
    for (int number : numbers)
        MarkNumber(number);
    // With a saved id of 0 the last layer pushed stays current.
    if (currentId != 0)
        SelectCurrentLayer(currentId);
    return true;
}

} // namespace partsengine
