#include "parts/core/gui_component.h"

#include <algorithm>

#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/sprites/cg_name_format.h"
#include "parts/sprites/cg_sprite.h"

namespace partsengine {

void CGUIComponent::CursorLinkFadeStep(int elapsed, bool fast)
{
    float rate = 1.0f;
    if (model_.cursorLinkPart != 0 && list_ && list_->IsComponentExists(model_.cursorLinkPart)) {
        if (fast)
            elapsed *= model_.fastMultiplier;
        CGUIComponent* link = list_->FindComponent(model_.cursorLinkPart);
        if (!link || !link->view_)
            return;
        const int state = link->view_->GetDisplayState();
        const float direction = state == 2 || state == 3 ? 1.0f : -1.0f;
        rate = std::clamp(direction * float(elapsed) / float(fadeTime) + model_.fadeRate, 0.0f, 1.0f);
    }
    if (rate != model_.fadeRate)
        model_.fadeRate = rate, model_.dirty = true;
}

void CGUIComponent::UpdateSelf(int elapsed, bool fast, bool messageWindow)
{
    CursorLinkFadeStep(elapsed, fast);
    if (model_.messageWindowLink && messageWindow != messageWindowSeen_)
        messageWindowSeen_ = messageWindow, model_.dirty = true;
    const int h = GetLinkedScrollValue(model_.hScrollLink);
    const int v = GetLinkedScrollValue(model_.vScrollLink);
    if (h != hScrollSeen_ || v != vScrollSeen_)
        model_.dirty = true;
    hScrollSeen_ = h;
    vScrollSeen_ = v;
    const float rate = GetLinkedScrollRate(model_.rateScrollLink);
    if (rate != rateSeen_)
        model_.dirty = true;
    rateSeen_ = rate;
    const bool check = GetCheckBoxLinkState();
    if (check && !checkSeen_)
        model_.dirty = true;
    checkSeen_ = check;
    // A plain view updates only when it, its sprites or the model up the
    // tree changed, or when its sprites move with time.
    if (view_ && (viewType_ != kPartsView || viewChanged_ || IsDirtyInTree() || IsTimed()))
        view_->Update(elapsed, fast, messageWindow);
}

bool CGUIComponent::IsTimed() const
{
    return viewType_ == kPartsView && view_ && static_cast<const CGUIPartsView*>(view_.Get())->IsTimed();
}

bool CGUIComponent::IsQuiet() const
{
    // Everything UpdateSelf reads, at the values for which it changes nothing.
    const CGUIModel& m = model_;
    return viewType_ == kPartsView && !viewChanged_ && !IsTimed() && !m.dirty && m.parent < 1 && m.children.empty() &&
        m.cursorLinkPart == 0 && m.fadeRate == 1.0f && !m.messageWindowLink && m.hScrollLink < 1 && m.vScrollLink < 1 &&
        m.rateScrollLink < 1 && m.checkBoxLink < 1 && hScrollSeen_ == 0 && vScrollSeen_ == 0 && rateSeen_ == 1.0f &&
        checkSeen_;
}

void CGUIComponent::AssignZ(int& counter)
{
    if (!view_)
        return;
    if (viewType_ != kPartsView) {
        view_->AssignZ(counter);
        return;
    }
    if (!drawOrderStale_ && counter == firstDrawOrder_) {
        counter += drawOrderCount_;
        return;
    }
    const int first = counter;
    view_->AssignZ(counter);
    firstDrawOrder_ = first;
    drawOrderCount_ = counter - first;
    drawOrderStale_ = false;
}

void CGUIComponent::ClearChanges()
{
    model_.dirty = false;
    // A plain view's marks are all clear while nothing raised them.
    if (view_ && (viewType_ != kPartsView || viewChanged_))
        view_->ClearChanges();
    viewChanged_ = false;
}

void CGUIComponent::Update(int elapsed, bool fast, bool messageWindow)
{
    // Depth first through the children, each child's subtree before the next
    // child, on a stack of our own so that a deep tree cannot overflow the
    // thread's. Each part's child list is copied before its children run, as
    // they may change it. The work space is kept between frames; an update
    // started from inside one gets its own.
    struct Frame {
        CGUIComponent* part;
        std::size_t first;
        std::size_t next;
        std::size_t end;
    };
    static std::vector<Frame> sharedFrames;
    static std::vector<int> sharedChildren;
    static bool busy = false;
    // Most parts have no children, a widget's inner parts never: they need
    // no stack (an update nested in a widget's would make one of its own).
    // Nothing holds the shared stack yet, so a nested update may take it.
    UpdateSelf(elapsed, fast, messageWindow);
    if (model_.children.empty())
        return;
    std::vector<Frame> ownFrames;
    std::vector<int> ownChildren;
    const bool nested = busy;
    std::vector<Frame>& frames = nested ? ownFrames : sharedFrames;
    std::vector<int>& children = nested ? ownChildren : sharedChildren;
    busy = true;
    const std::size_t baseFrames = frames.size();
    const std::size_t baseChildren = children.size();

    auto push = [&](CGUIComponent* part) {
        const std::size_t first = children.size();
        children.insert(children.end(), part->model_.children.begin(), part->model_.children.end());
        frames.push_back({part, first, first, children.size()});
    };
    auto enter = [&](CGUIComponent* part) {
        part->UpdateSelf(elapsed, fast, messageWindow);
        push(part);
    };
    push(this);
    while (frames.size() > baseFrames) {
        Frame& frame = frames.back();
        if (frame.next == frame.end) {
            children.resize(frame.first);
            frames.pop_back();
            continue;
        }
        CGUIComponent* parent = frame.part;
        const int number = children[frame.next++];
        // Only children whose parent is this part: a child list read from
        // outside can name parts elsewhere in the tree, and must never lead
        // round a loop.
        CGUIComponent* child = number > 0 && parent->list_ ? parent->list_->FindComponent(number) : nullptr;
        if (child && child != parent && child->GetParent() == parent)
            enter(child);
    }
    children.resize(baseChildren);
    busy = nested;
}

void CGUIComponent::UpdateMotion(int step, bool fast)
{
    model_.UpdateMotions(step, fast);
    std::string name;
    if (model_.GetCGMotionName(name)) {
        CGUIPartsView* view = MakePartsView();
        const int slot = view->GetDisplayState();
        CSprite* sprite = view->Parts().GetSprite(slot);
        const int transform =
            sprite && sprite->GetType() == kCGSprite ? static_cast<CCGSprite*>(sprite)->GetTransform() : 0;
        if (CCGSprite* cg = view->Parts().GetCGSprite(slot))
            cg->SetCG(name, transform);
    }
    CGUIPartsView* view = GetPartsView();
    if (!view)
        return;
    CGUIMotionLists* m = model_.MotionsIfAny();
    if (!m)
        return;
    const int slot = view->GetDisplayState();
    const int t = model_.motionTime;
    if (!m->hGaugeMotion1.IsEmpty() && !m->hGaugeMotion2.IsEmpty()) {
        const float a = m->hGaugeMotion1.GetValue(t), b = m->hGaugeMotion2.GetValue(t);
        model_.dirty = true;
        if (CHGaugeSprite* gauge = view->Parts().GetHGaugeSprite(slot))
            gauge->SetRate(a, b);
    }
    if (!m->vGaugeMotion1.IsEmpty() && !m->vGaugeMotion2.IsEmpty()) {
        const float a = m->vGaugeMotion1.GetValue(t), b = m->vGaugeMotion2.GetValue(t);
        model_.dirty = true;
        if (CVGaugeSprite* gauge = view->Parts().GetVGaugeSprite(slot))
            gauge->SetRate(a, b);
    }
    if (!m->numeralMotion.IsEmpty()) {
        if (CNumeralSprite* numeral = view->Parts().GetNumeralSprite(slot)) {
            const int value = m->numeralMotion.GetValue(t);
            model_.dirty = true;
            // Only a new value is built: a motion keeps its last value after
            // its end, and every build makes each glyph's engine sprite anew.
            if (value != numeral->value || !numeral->IsCreated()) {
                numeral->value = value;
                numeral->Rebuild();
            }
        }
    }
}

bool CGUIComponent::AddCGMotion(const std::string& format, int firstIndex, int count, int beginTime, int endTime,
                                const std::string& curve)
{
    model_.Motions().cgMotion.Add(
        CMotionDataInt(firstIndex, int(std::int64_t(firstIndex) + count), beginTime, endTime, curve, format));
    return AllCGsExist(format, firstIndex, count);
}

} // namespace partsengine
