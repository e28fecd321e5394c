#include "parts/core/gui_component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "base/math/vector_math.h"
#include "base/usernotice/message_box.h"
#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/widgets/gui_view.h"
#include "platform/text/sjis.h"

namespace partsengine {
namespace {

bool IsWholeTurn(float angle) { return angle == std::floor(angle) && std::fmod(angle, 360.0f) == 0.0f; }

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        m(i, i) = 1.0f;
    return m;
}

void Multiply(math::Matrix4& m, const math::Matrix4& n) { math::MultiplyMatrix4(m, n); }

math::Matrix4 Rotation(int axis, float degrees)
{
    const float a = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    math::Matrix4 r = Identity();
    if (axis == 0) { // x
        r(1, 1) = c, r(1, 2) = s, r(2, 1) = -s, r(2, 2) = c;
    } else if (axis == 1) { // y
        r(0, 0) = c, r(0, 2) = -s, r(2, 0) = s, r(2, 2) = c;
    } else { // z
        r(0, 0) = c, r(0, 1) = s, r(1, 0) = -s, r(1, 1) = c;
    }
    return r;
}

} // namespace

std::string FormatCGName(const std::string& format, int index)
{
    std::string name;
    bool used = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            name += format[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            name += '%';
            i = j;
            continue;
        }
        std::string spec = "%";
        while (j < format.size() && std::strchr("-+ #0123456789", format[j]) && spec.size() < 8)
            spec += format[j++];
        if (!used && j < format.size() && std::strchr("dixXuo", format[j])) {
            spec += format[j];
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, spec.c_str(), index);
            name += buffer;
            used = true;
            i = j;
        } else {
            name += format.substr(i, j - i);
            i = j - 1;
        }
    }
    return name;
}

CGUIComponent::CGUIComponent(CGUIComponent* owner, int number, CGUIComponentList* list, IMakeGUIComponent* viewMaker)
    : number_(number),
      list_(list),
      owner_(owner),
      viewMaker_(viewMaker)
{
    MakePartsView();
}

CGUIComponent::~CGUIComponent()
{
    if (model_.alphaClipper > 0 && list_ && list_->GetAlphaClippers() &&
        list_->GetAlphaClippers()->Has(model_.alphaClipper))
        list_->GetAlphaClippers()->RemoveUse(model_.alphaClipper);
    if (cachedParent_ && list_ && list_->FindComponent(model_.parent) == cachedParent_) {
        const int parentNumber = cachedParent_->GetNumber();
        cachedParent_->model_.RemoveChildNumber(number_);
        CGUIComponent* same = list_->FindComponent(number_);
        if (same && same != this && same->model_.parent == parentNumber)
            same->model_.parent = 0, same->cachedParent_ = nullptr;
    }
    DetachChildren();
    SetView(nullptr);
}

int CGUIComponent::Release()
{
    const int left = --references_;
    if (left == 0)
        delete this;
    return left;
}

int CGUIComponent::GetViewType() const { return viewType_; }

void CGUIComponent::ShowCycle(const std::vector<int>& chain)
{
    using platform::text::Sjis;
    std::string text = Sjis("パーツの親子関係に循環が発生しました。\n");
    text += Sjis("子 ") + std::to_string(chain.front());
    for (std::size_t i = 1; i < chain.size(); ++i)
        text += " -> " + std::to_string(chain[i]);
    text += Sjis(" 親");
    ShowErrorMessage("%s", text.c_str());
}

bool CGUIComponent::CutParentLoop()
{
    if (model_.parent < 1 || !list_)
        return false;
    std::vector<int> chain{number_};
    std::set<const CGUIComponent*> visited{this};
    for (CGUIComponent* r = list_->FindComponent(model_.parent); r; r = list_->FindComponent(r->model_.parent)) {
        chain.push_back(r->GetNumber());
        if (r == this) {
            list_->NoteTreeChange();
            ShowCycle(chain);
            model_.parent = 0;
            model_.dirty = true;
            cachedParent_ = nullptr;
            return true;
        }
        if (!visited.insert(r).second || r->model_.parent < 1)
            return false; // a loop that does not pass here, or the root
    }
    return false;
}

CGUIComponent* CGUIComponent::GetParent()
{
    if (model_.parent < 1 || !list_) {
        if (cachedParent_) // no store when there is nothing to forget: this runs for every part each frame
            cachedParent_ = nullptr;
        return nullptr;
    }
    CGUIComponent* parent = list_->FindComponent(model_.parent);
    if (cachedParent_ && cachedParent_ == parent)
        return parent;
    cachedParent_ = nullptr;
    if (!parent || CutParentLoop())
        return nullptr;
    cachedParent_ = parent;
    parent->model_.RemoveChildNumber(number_);
    parent->model_.children.push_back(number_);
    parent->model_.dirty = true;
    list_->NoteTreeChange();
    return parent;
}

bool CGUIComponent::SetParent(int number)
{
    if (list_)
        list_->NoteTreeChange();
    if (CGUIComponent* old = GetParent())
        old->model_.RemoveChildNumber(number_);
    if (model_.parent != number)
        model_.parent = number, model_.dirty = true;
    cachedParent_ = nullptr;
    CGUIComponent* parent = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    if (!parent)
        return true;
    std::vector<int> chain{number_};
    std::set<const CGUIComponent*> visited{this};
    for (CGUIComponent* r = parent; r; r = r->model_.parent > 0 ? list_->FindComponent(r->model_.parent) : nullptr) {
        chain.push_back(r->GetNumber());
        if (!visited.insert(r).second) {
            ShowCycle(chain);
            if (model_.parent != 0)
                model_.parent = 0, model_.dirty = true;
            return false;
        }
    }
    cachedParent_ = parent;
    parent->model_.RemoveChildNumber(number_);
    parent->model_.children.push_back(number_);
    parent->model_.dirty = true;
    list_->NoteTreeChange();
    return true;
}

void CGUIComponent::DetachChildren()
{
    if (list_ && !model_.children.empty())
        list_->NoteTreeChange();
    const std::vector<int> children = model_.children;
    for (int child : children) {
        model_.RemoveChildNumber(child);
        CGUIComponent* part = list_ ? list_->FindComponent(child) : nullptr;
        if (part && part != this && part->model_.parent == number_) {
            part->model_.parent = 0;
            part->model_.dirty = true;
            part->cachedParent_ = nullptr;
        }
    }
}

template <class F>
void CGUIComponent::ForChainFromRoot(F f)
{
    // Most parts have no parent or a short chain: those stay off the heap.
    constexpr std::size_t kInline = 16;
    CGUIComponent* inlineChain[kInline];
    std::vector<CGUIComponent*> longChain;
    std::size_t count = 0;
    // Parents are resolved loop-free, but a chain can never hold more parts
    // than the list: a longer walk stops there rather than running on.
    const std::size_t limit = (list_ ? list_->Size() : 0) + 1;
    for (CGUIComponent* part = this; part && count <= limit; part = part->GetParent()) {
        if (count < kInline) {
            inlineChain[count] = part;
        } else {
            if (count == kInline)
                longChain.assign(inlineChain, inlineChain + kInline);
            longChain.push_back(part);
        }
        ++count;
    }
    CGUIComponent* const* chain = count <= kInline ? inlineChain : longChain.data();
    for (std::size_t i = count; i-- > 0;)
        f(chain[i]);
}

bool CGUIComponent::IsDirtyInTree()
{
    std::size_t steps = (list_ ? list_->Size() : 0) + 1;
    for (CGUIComponent* part = this; part && steps-- > 0; part = part->GetParent())
        if (part->model_.dirty)
            return true;
    return false;
}

CGUIComponent* CGUIComponent::GetOutermostOwner()
{
    CGUIComponent* part = this;
    while (part->owner_)
        part = part->owner_;
    return part;
}

float CGUIComponent::GetTotalX()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) {
        total = total + float(p->model_.shakeX) + p->model_.x - float(p->GetLinkedScrollValue(p->model_.hScrollLink));
    });
    return total;
}

float CGUIComponent::GetTotalY()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) {
        total = total + float(p->model_.shakeY) + p->model_.y - float(p->GetLinkedScrollValue(p->model_.vScrollLink));
    });
    return total;
}

int CGUIComponent::GetTotalZ()
{
    std::uint32_t total = 0;
    ForChainFromRoot([&](CGUIComponent* p) { total += std::uint32_t(p->model_.z); });
    return int(total);
}

void CGUIComponent::GetTotalPosition(int& z, float& y, float& x)
{
    std::uint32_t totalZ = 0;
    float totalY = 0.0f, totalX = 0.0f;
    auto add = [&](CGUIComponent* p) {
        const CGUIModel& m = p->model_;
        totalZ += std::uint32_t(m.z);
        totalY = totalY + float(m.shakeY) + m.y - float(p->GetLinkedScrollValue(m.vScrollLink));
        totalX = totalX + float(m.shakeX) + m.x - float(p->GetLinkedScrollValue(m.hScrollLink));
    };
    // The draw-order sort asks this of every part each frame; most have no parent.
    if (model_.parent < 1 || !list_) {
        if (cachedParent_)
            cachedParent_ = nullptr;
        add(this);
    } else {
        ForChainFromRoot(add);
    }
    z = int(totalZ);
    y = totalY;
    x = totalX;
}

int CGUIComponent::GetMaxTotalZInTree()
{
    int best = GetTotalZ();
    std::set<const CGUIComponent*> visited{this};
    std::vector<CGUIComponent*> pending{this};
    while (!pending.empty()) {
        CGUIComponent* part = pending.back();
        pending.pop_back();
        for (int child : part->model_.children) {
            CGUIComponent* c = list_ ? list_->FindComponent(child) : nullptr;
            if (c && visited.insert(c).second) {
                best = std::max(best, c->GetTotalZ());
                pending.push_back(c);
            }
        }
    }
    return best;
}

bool CGUIComponent::IsTotalShow(bool messageWindow)
{
    bool shown = true;
    ForChainFromRoot([&](CGUIComponent* p) {
        const bool checked = p->GetCheckBoxLinkState();
        shown = shown && p->model_.show && (!p->model_.messageWindowLink || messageWindow) && checked;
    });
    return shown;
}

int CGUIComponent::GetTotalAlpha()
{
    int total = 255;
    ForChainFromRoot([&](CGUIComponent* p) {
        const float rate = p->GetLinkedScrollRate(p->model_.rateScrollLink);
        // A fade rate or alpha read from a save can be anything: the
        // product is held to 0..255 (NaN as 0) before it becomes an int.
        const float product = rate * p->model_.fadeRate * float(p->model_.alpha);
        const int own = product >= 255.0f ? 255 : product > 0.0f ? int(product) : 0;
        total = int(std::int64_t(total) * own / 255);
    });
    return total;
}

// A colour read from a save can be any int32: each part's own component is
// held to 0..255 first, so the totals neither overflow nor leave 0..255.
int CGUIComponent::GetTotalAddColor(int c)
{
    int total = 0;
    ForChainFromRoot(
        [&](CGUIComponent* p) { total = std::min(total + std::clamp(p->model_.addColor[c], 0, 255), 255); });
    return total;
}

int CGUIComponent::GetTotalMultiplyColor(int c)
{
    int total = 255;
    ForChainFromRoot([&](CGUIComponent* p) { total = total * std::clamp(p->model_.multiplyColor[c], 0, 255) / 255; });
    return total;
}

float CGUIComponent::GetTotalScaleX()
{
    float total = 1.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total *= p->model_.scaleX; });
    return total;
}

float CGUIComponent::GetTotalScaleY()
{
    float total = 1.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total *= p->model_.scaleY; });
    return total;
}

float CGUIComponent::GetTotalRotateX()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total += p->model_.rotateX; });
    return total;
}

float CGUIComponent::GetTotalRotateY()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total += p->model_.rotateY; });
    return total;
}

float CGUIComponent::GetTotalRotateZ()
{
    float total = 0.0f;
    ForChainFromRoot([&](CGUIComponent* p) { total += p->model_.rotateZ; });
    return total;
}

int CGUIComponent::GetAlphaClipperNumber()
{
    std::size_t steps = (list_ ? list_->Size() : 0) + 1;
    for (CGUIComponent* part = this; part && steps-- > 0; part = part->GetParent())
        if (part->model_.alphaClipper != 0)
            return part->model_.alphaClipper;
    return 0;
}

bool CGUIComponent::IsAlphaClipperInTree()
{
    CAlphaClipperManager* clippers = list_ ? list_->GetAlphaClippers() : nullptr;
    if (!clippers)
        return false;
    std::set<const CGUIComponent*> visited{this};
    std::vector<CGUIComponent*> pending{this};
    while (!pending.empty()) {
        CGUIComponent* part = pending.back();
        pending.pop_back();
        if (clippers->Has(part->number_))
            return true;
        for (int child : part->model_.children) {
            CGUIComponent* c = list_->FindComponent(child);
            if (c && visited.insert(c).second)
                pending.push_back(c);
        }
    }
    return false;
}

int CGUIComponent::GetDisplayStateForView()
{
    CGUIComponent* parent = GetParent();
    if (parent && parent->GetViewType() == kPartsView)
        return parent->view_->GetDisplayState();
    return view_ ? view_->GetDisplayState() : 1;
}

int CGUIComponent::GetLinkedScrollValue(int number)
{
    CGUIComponent* linked = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    const int type = linked ? linked->GetViewType() : -1;
    if (type != kVScrollbarView && type != kHScrollbarView)
        return 0;
    return linked->GetWidgetView()->GetValue();
}

float CGUIComponent::GetLinkedScrollRate(int number)
{
    CGUIComponent* linked = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    const int type = linked ? linked->GetViewType() : -1;
    if (type != kVScrollbarView && type != kHScrollbarView)
        return 1.0f;
    return linked->GetWidgetView()->GetRate();
}

bool CGUIComponent::GetCheckBoxLinkState()
{
    const int number = model_.checkBoxLink;
    CGUIComponent* linked = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    if (!linked || linked->GetViewType() != kCheckBoxView)
        return true;
    return linked->GetWidgetView()->model.checked;
}

void CGUIComponent::SetCursorLinkPart(int number)
{
    if (model_.cursorLinkPart != number)
        model_.cursorLinkPart = number, model_.dirty = true;
    if (model_.fadeRate != 0.0f)
        model_.fadeRate = 0.0f, model_.dirty = true;
}

void CGUIComponent::SetHScrollLink(int number)
{
    if (model_.hScrollLink != number)
        model_.hScrollLink = number, model_.dirty = true;
}

void CGUIComponent::SetVScrollLink(int number)
{
    if (model_.vScrollLink != number)
        model_.vScrollLink = number, model_.dirty = true;
}

void CGUIComponent::SetRateScrollLink(int number)
{
    if (model_.rateScrollLink != number)
        model_.rateScrollLink = number, model_.dirty = true;
}

void CGUIComponent::SetCheckBoxLink(int number)
{
    if (model_.checkBoxLink != number)
        model_.checkBoxLink = number, model_.dirty = true;
}

void CGUIComponent::SetAlpha(int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    if (model_.alpha != alpha)
        model_.alpha = alpha, model_.dirty = true;
}

void CGUIComponent::SetAlphaClipperNumber(int number)
{
    if (number == model_.alphaClipper)
        return;
    CAlphaClipperManager* clippers = list_ ? list_->GetAlphaClippers() : nullptr;
    if (clippers) {
        if (model_.alphaClipper > 0 && clippers->Has(model_.alphaClipper))
            clippers->RemoveUse(model_.alphaClipper);
        if (number > 0)
            clippers->AddUse(number);
    }
    model_.alphaClipper = number;
    model_.dirty = true;
}

void CGUIComponent::SetZ(int z)
{
    if (model_.z != z)
        model_.z = z, model_.dirty = true;
}

void CGUIComponent::SetView(CGUIView* view)
{
    if (view_) {
        view_->SetChangeSinks(nullptr, nullptr);
        view_->RemoveObserver(this);
        view_->Release();
    }
    view_ = view;
    viewType_ = view_ ? view_->GetType() : -1;
    viewChanged_ = drawOrderStale_ = true;
    if (view_) {
        view_->AddObserver(this);
        view_->SetChangeSinks(&viewChanged_, &drawOrderStale_);
    }
}

CGUIPartsView* CGUIComponent::MakePartsView()
{
    if (GetViewType() != kPartsView)
        SetView(MakeGUIView(kPartsView, this, list_ && list_->GetServices() ? list_->GetServices()->sounds : nullptr));
    return static_cast<CGUIPartsView*>(view_);
}

CGUIWidgetView* CGUIComponent::MakeWidgetView(int type)
{
    if (type < kButtonView || type > kRadioButtonBoxView)
        return nullptr;
    if (GetViewType() != type)
        SetView(MakeGUIView(type, this, nullptr));
    return static_cast<CGUIWidgetView*>(view_);
}

#define PARTS_MAKE_VIEW(Name, Type)                                                                                    \
    CGUI##Name* CGUIComponent::Make##Name() { return static_cast<CGUI##Name*>(MakeWidgetView(Type)); }
PARTS_MAKE_VIEW(ButtonView, kButtonView)
PARTS_MAKE_VIEW(CheckBoxView, kCheckBoxView)
PARTS_MAKE_VIEW(VScrollbarView, kVScrollbarView)
PARTS_MAKE_VIEW(HScrollbarView, kHScrollbarView)
PARTS_MAKE_VIEW(TextBoxView, kTextBoxView)
PARTS_MAKE_VIEW(ListBoxView, kListBoxView)
PARTS_MAKE_VIEW(ComboBoxView, kComboBoxView)
PARTS_MAKE_VIEW(MultiTextBoxView, kMultiTextBoxView)
PARTS_MAKE_VIEW(LayoutBoxView, kLayoutBoxView)
PARTS_MAKE_VIEW(RadioButtonBoxView, kRadioButtonBoxView)
#undef PARTS_MAKE_VIEW

CGUIPartsView* CGUIComponent::GetPartsView() const
{
    return GetViewType() == kPartsView ? static_cast<CGUIPartsView*>(view_) : nullptr;
}

CGUIWidgetView* CGUIComponent::GetWidgetView() const
{
    const int type = GetViewType();
    return type >= kButtonView && type <= kRadioButtonBoxView ? static_cast<CGUIWidgetView*>(view_) : nullptr;
}

void CGUIComponent::SetType(int code, int slot)
{
    if (code < 0)
        return;
    if (code < kPartsView) {
        MakeWidgetView(code);
        return;
    }
    MakePartsView()->Parts().SetSpriteType(code, slot);
}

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
    // A plain view updates only when it, its sprites or the model up the tree changed.
    if (view_ && (viewType_ != kPartsView || viewChanged_ || IsDirtyInTree()))
        view_->Update(elapsed, fast, messageWindow);
}

bool CGUIComponent::IsQuiet() const
{
    // Everything UpdateSelf reads, at the values for which it changes nothing.
    const CGUIModel& m = model_;
    return viewType_ == kPartsView && !viewChanged_ && !m.dirty && m.parent < 1 && m.children.empty() &&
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
    std::vector<Frame> ownFrames;
    std::vector<int> ownChildren;
    const bool nested = busy;
    std::vector<Frame>& frames = nested ? ownFrames : sharedFrames;
    std::vector<int>& children = nested ? ownChildren : sharedChildren;
    busy = true;
    const std::size_t baseFrames = frames.size();
    const std::size_t baseChildren = children.size();

    auto enter = [&](CGUIComponent* part) {
        part->UpdateSelf(elapsed, fast, messageWindow);
        const std::size_t first = children.size();
        children.insert(children.end(), part->model_.children.begin(), part->model_.children.end());
        frames.push_back({part, first, first, children.size()});
    };
    enter(this);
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
        CPartsSprite* sprite = view->Parts().GetSprite(slot);
        const int transform =
            sprite && sprite->GetKind() == kCGSprite ? static_cast<CCGSprite*>(sprite)->GetTransform() : 0;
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
        if (CHGaugeSprite* gauge = view->Parts().GetHGaugeSprite(slot);
            gauge && (gauge->first != a || gauge->second != b))
            gauge->SetValues(a, b);
    }
    if (!m->vGaugeMotion1.IsEmpty() && !m->vGaugeMotion2.IsEmpty()) {
        const float a = m->vGaugeMotion1.GetValue(t), b = m->vGaugeMotion2.GetValue(t);
        model_.dirty = true;
        if (CVGaugeSprite* gauge = view->Parts().GetVGaugeSprite(slot);
            gauge && (gauge->first != a || gauge->second != b))
            gauge->SetValues(a, b);
    }
    if (!m->numeralMotion.IsEmpty()) {
        if (CNumeralSprite* numeral = view->Parts().GetNumeralSprite(slot)) {
            numeral->value = m->numeralMotion.GetValue(t);
            model_.dirty = true;
            numeral->Rebuild();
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

bool AllCGsExist(const std::string& format, int first, int count)
{
    IPartsSpriteEngine* engine = GetPartsSpriteEngine();
    std::string previous;
    for (int i = 0; i < count; ++i) {
        const std::string name = FormatCGName(format, int(std::int64_t(first) + i));
        if (i > 0 && name == previous)
            return true;
        if (!engine->ExistsCG(name.c_str()))
            return false;
        previous = name;
    }
    return true;
}

void CGUIComponent::GetScreenCorners(int slot, float corners[4][2])
{
    Update(0, false, true);
    const float px = GetTotalX(), py = GetTotalY();
    const int w = view_ ? view_->GetStateWidth(slot) : 0;
    const int h = view_ ? view_->GetStateHeight(slot) : 0;
    const int mode = model_.originMode;
    const float sx = GetTotalScaleX(), sy = GetTotalScaleY();
    const float rx = GetTotalRotateX(), ry = GetTotalRotateY(), rz = GetTotalRotateZ();
    const bool rotates = view_ && view_->CanRotate(slot);
    const bool scales = view_ && view_->CanScale(slot);
    const bool transformed = sx != 1.0f || sy != 1.0f || !IsWholeTurn(rx) || !IsWholeTurn(ry) || !IsWholeTurn(rz);
    if (transformed && (rotates || scales)) {
        if (w < 1 || h < 1) {
            for (int i = 0; i < 4; ++i)
                corners[i][0] = px, corners[i][1] = py;
            return;
        }
        math::Matrix4 m = Identity();
        if (scales) {
            math::Matrix4 s = Identity();
            s(0, 0) = sx;
            s(1, 1) = sy;
            Multiply(m, s);
        }
        if (rotates) {
            if (ry != 0)
                Multiply(m, Rotation(1, -ry));
            if (rx != 0)
                Multiply(m, Rotation(0, -rx));
            if (rz != 0)
                Multiply(m, Rotation(2, -rz));
        }
        const float ox = float(COriginPosMode::GetOffsetX(mode, w)), oy = float(COriginPosMode::GetOffsetY(mode, h));
        const float in[4][2] = {{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}};
        model_.ProjectSpriteCorners2D(in, 4, m, px, py, corners);
        return;
    }
    const float x0 = px + float(COriginPosMode::GetOffsetX(mode, w));
    const float y0 = py + float(COriginPosMode::GetOffsetY(mode, h));
    const float out[4][2] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
    std::memcpy(corners, out, sizeof out);
}

void CGUIComponent::CollectSpriteNumbers(int slot, std::vector<int>& out)
{
    if (view_)
        view_->CollectSpriteNumbers(slot, out);
}

bool CGUIComponent::Save(fileimage::CFileImageMaker& image) const
{
    model_.Save(image);
    image.WriteInt(GetViewType());
    return view_ && view_->Save(image);
}

void CGUIComponent::Recycle(CGUIComponentList* list, IMakeGUIComponent* viewMaker)
{
    list_ = list;
    viewMaker_ = viewMaker;
    owner_ = nullptr;
    fadeTime = 100;
    firstDrawOrder_ = -1;
    drawOrderCount_ = 0;
    messageWindowSeen_ = false;
    hScrollSeen_ = vScrollSeen_ = 0;
    rateSeen_ = 0.0f;
    checkSeen_ = false;
    cachedParent_ = nullptr;
}

void CGUIComponent::PrefetchForLoad(int step) const
{
    if (step == 0) {
        for (std::size_t offset = 0; offset < sizeof(*this); offset += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + offset, 1);
    } else if (viewType_ == kPartsView) {
        static_cast<const CGUIPartsView*>(view_)->PrefetchForLoad(step == 2);
    }
}

void CGUIComponent::LeaveList()
{
    list_ = nullptr;
    viewMaker_ = nullptr;
    cachedParent_ = nullptr;
}

void CGUIComponent::Discard()
{
    if (view_)
        view_->ForgetEngineSprites();
    // Without a list the destructor touches no other part and no clipper.
    LeaveList();
}

bool CGUIComponent::Load(fileimage::CFileImageAnalyser& image, bool dropLinks, bool recycled)
{
    // The old view goes, except that a plain parts view stays for a plain
    // part's record (or a record that fails before its view), reset to a new
    // view's state: the same as a new view, without making one.
    CGUIPartsView* plain = GetPartsView();
    // A recycled part's engine sprites went with every other: their numbers
    // are forgotten, never deleted (the plain view's as it is reset).
    if (recycled && view_ && !plain)
        view_->ForgetEngineSprites();
    if (!plain)
        SetView(nullptr);
    auto resetPlain = [&] {
        plain->Reset(recycled);
        viewChanged_ = drawOrderStale_ = true;
    };
    cachedParent_ = nullptr;
    model_.children.clear();
    std::int32_t type = -1;
    bool ok = (recycled ? model_.LoadAsNew(image) : model_.Load(image)) && image.ReadInt(type) && type >= kButtonView &&
        type <= kPartsView;
    if (ok) {
        if (plain && type == kPartsView) {
            resetPlain();
        } else {
            if (recycled && plain)
                plain->ForgetEngineSprites();
            SetView(MakeGUIView(type, this, list_ && list_->GetServices() ? list_->GetServices()->sounds : nullptr));
        }
        ok = view_->Load(image, dropLinks);
    } else if (plain) {
        resetPlain();
    }
    if (!view_)
        MakePartsView(); // a part always has a view, also after a failed load
    if (ok && dropLinks) {
        if (model_.parent != 0)
            model_.parent = 0, model_.dirty = true;
        model_.children.clear();
    }
    return ok;
}

} // namespace partsengine
