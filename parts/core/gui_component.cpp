/*
 * Implements a part: a reference-counted node that joins a saved model, one view and links to
 * other parts. Links are stored as part numbers in the models and resolved through the list, so a
 * parent may be named before it exists. GetParent turns the number into a link when first asked,
 * and both it and SetParent refuse loops. Changes to links are reported to the list and mark the
 * models concerned dirty. Loading replaces model and view, and can reuse a retired part in place
 * after Recycle.
 */
#include "parts/core/gui_component.h"

#include <set>

#include "base/usernotice/message_box.h"
#include "parts/core/alpha_clipper.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "platform/text/sjis.h"

namespace partsengine {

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
    // cachedParent_ may point at a part that is already gone, so it is compared with the list's
    // answer before it is used.
    if (cachedParent_ && list_ && list_->FindComponent(model_.parent) == cachedParent_) {
        const int parentNumber = cachedParent_->GetNumber();
        cachedParent_->model_.RemoveChildNumber(number_);
        // Another part may have taken this number in the list. The parent knows its children only
        // by number, so that part's link to the same parent is cut as well.
        CGUIComponent* same = list_->FindComponent(number_);
        if (same && same != this && same->model_.parent == parentNumber)
            same->model_.parent = 0, same->cachedParent_ = nullptr;
    }
    DetachChildren();
    SetView(nullptr);
}

int CGUIComponent::Release()
{
    // The count is kept in a local because the object no longer exists after the delete.
    const int left = --references_;
    if (left == 0)
        delete this;
    return left;
}

int CGUIComponent::GetViewType() const { return viewType_; }

void CGUIComponent::SetView(CGUIView* view)
{
    if (view_) {
        // The old view holds pointers to this part's flags, so they are taken back before the view
        // is let go.
        view_->SetChangeSinks(nullptr, nullptr);
        view_->RemoveObserver(this);
    }
    view_.Reset(view);
    viewType_ = view_ ? view_->GetType() : -1;
    viewChanged_ = drawOrderStale_ = true;
    if (view_) {
        view_->AddObserver(this);
        view_->SetChangeSinks(&viewChanged_, &drawOrderStale_);
    }
}

CGUIPartsView* CGUIComponent::MakePartsView()
{
    // An existing parts view is kept; any other view is replaced.
    if (GetViewType() != kPartsView)
        SetView(new CGUIPartsView(this, list_ ? list_->GetServices() : nullptr));
    return static_cast<CGUIPartsView*>(view_.Get());
}

CGUIPartsView* CGUIComponent::GetPartsView() const
{
    return GetViewType() == kPartsView ? static_cast<CGUIPartsView*>(view_.Get()) : nullptr;
}

CGUIWidgetView* CGUIComponent::GetWidgetView() const
{
    const int type = GetViewType();
    return type >= kButtonView && type <= kRadioButtonBoxView ? static_cast<CGUIWidgetView*>(view_.Get()) : nullptr;
}

CGUIView* CGUIComponent::MakeView(int type)
{
    // Only the parts view is built here. Other types need the list's factory; without one the
    // result is null, which Load treats as a failure.
    const PartsServices* services = list_ ? list_->GetServices() : nullptr;
    if (type == kPartsView)
        return new CGUIPartsView(this, services);
    const GUIViewFactory factory = list_ ? list_->GetViewFactory() : nullptr;
    return factory ? factory(type, this, services) : nullptr;
}

// The chain must not be empty. For 3, 5, 3 the middle line of the text reads 3 -> 5 -> 3, child
// first and parent last.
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

// Follows the parent numbers upwards and cuts this part's link if the walk returns to it. If 3 has
// parent 5 and 5 has parent 3, the call on 3 sets its parent to 0. If 1 leads into a loop of 2 and
// 3, the call on 1 cuts nothing; that is left to a call on 2 or 3.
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
    // A matching cache means the link is already entered in the parent's children, so the loop
    // check and the entry are skipped.
    if (cachedParent_ && cachedParent_ == parent)
        return parent;
    cachedParent_ = nullptr;
    if (!parent || CutParentLoop())
        return nullptr;
    cachedParent_ = parent;
    // Removing the number before adding it keeps it from appearing twice among the children.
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
    // GetParent also resolves an old link that was never cached, so the old parent's child entry
    // is removed in either case.
    if (CGUIComponent* old = GetParent())
        old->model_.RemoveChildNumber(number_);
    if (model_.parent != number)
        model_.parent = number, model_.dirty = true;
    cachedParent_ = nullptr;
    CGUIComponent* parent = number > 0 && list_ ? list_->FindComponent(number) : nullptr;
    // A number without a part yet is kept in the model and counts as success; GetParent makes the
    // link once that part exists.
    if (!parent)
        return true;
    // The new number is already in the model, so the walk sees the tree as it would become. Giving
    // 3 the parent 5, whose parent is 3, yields the chain 3, 5, 3 and is refused. A loop further
    // up that does not include this part is refused too.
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
    // A copy, because RemoveChildNumber changes the list being walked.
    const std::vector<int> children = model_.children;
    for (int child : children) {
        model_.RemoveChildNumber(child);
        CGUIComponent* part = list_ ? list_->FindComponent(child) : nullptr;
        // A child that has since been given another parent keeps it.
        if (part && part != this && part->model_.parent == number_) {
            part->model_.parent = 0;
            part->model_.dirty = true;
            part->cachedParent_ = nullptr;
        }
    }
}

bool CGUIComponent::IsDirtyInTree()
{
    // The step limit ends the walk even if the parents form a loop: with 4 parts in the list it
    // looks at no more than 5.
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

void CGUIComponent::CollectSpriteNumbers(int slot, std::vector<int>& out)
{
    if (view_)
        view_->CollectSpriteNumbers(slot, out);
}

bool CGUIComponent::Save(fileimage::CFileImageMaker& image) const
{
    model_.Save(image);
    image.WriteInt(GetViewType());
    // Without a view the type written is -1 and the save fails; Load accepts no such type.
    return view_ && view_->Save(image);
}

// Puts the fields outside model and view back to their starting values for use in another list.
// The model and the view are reset by Load when it is told the part is recycled.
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
    // Step 0 fetches the part itself, in strides of 64 bytes and for writing. It should come
    // before the later steps, which read the view pointer from the part.
    if (step == 0) {
        for (std::size_t offset = 0; offset < sizeof(*this); offset += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + offset, 1);
    } else if (viewType_ == kPartsView) {
        static_cast<const CGUIPartsView*>(view_.Get())->PrefetchForLoad(step == 2);
    }
}

void CGUIComponent::PrefetchForUpdate(int step) const
{
    if (step == 0) {
        for (std::size_t offset = 0; offset < sizeof(*this); offset += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + offset);
    } else if (viewType_ == kPartsView) {
        auto* view = static_cast<CGUIPartsView*>(view_.Get());
        // Each step reaches one level deeper, from the view to its sprites to their engine
        // sprites, and reads pointers the step before has fetched.
        if (step == 1)
            view->PrefetchForLoad(false);
        else if (step == 2)
            view->Parts().PrefetchSprites();
        else
            view->Parts().PrefetchEngineSprites();
    }
}

bool CGUIComponent::IsPlainLeaf() const
{
    return viewType_ == kPartsView && model_.parent < 1 && model_.children.empty();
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
    // A widget view is never reused, so it goes before the record is read.
    if (!plain)
        SetView(nullptr);
    auto resetPlain = [&] {
        plain->Reset(recycled);
        viewChanged_ = drawOrderStale_ = true;
    };
    cachedParent_ = nullptr;
    model_.children.clear();
    std::int32_t type = -1;
    // The view type is read only if the model loaded, and must lie between kButtonView and
    // kPartsView.
    bool ok = (recycled ? model_.LoadAsNew(image) : model_.Load(image)) && image.ReadInt(type) && type >= kButtonView &&
        type <= kPartsView;
    if (ok) {
        if (plain && type == kPartsView) {
            resetPlain();
        } else {
            // The plain view is about to be replaced without a reset, so its old sprite numbers
            // are forgotten here.
            if (recycled && plain)
                plain->ForgetEngineSprites();
            SetView(MakeView(type));
        }
        ok = view_ && view_->Load(image, dropLinks);
    } else if (plain) {
        resetPlain();
    }
    if (!view_)
        MakePartsView(); // a part always has a view, also after a failed load
    if (ok && dropLinks) {
        // With dropLinks the saved parent and children are discarded, so the part starts unlinked.
        if (model_.parent != 0)
            model_.parent = 0, model_.dirty = true;
        model_.children.clear();
    }
    return ok;
}

} // namespace partsengine
