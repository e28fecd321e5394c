#include "parts/widgets/gui_view.h"

#include <algorithm>

#include "parts/core/gui_component.h"
#include "parts/core/parts_controller.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {
namespace {

bool ReadFlag(fileimage::CFileImageAnalyser& image, bool& flag) { return image.ReadBool(flag); }

} // namespace

CGUIPartsView::CGUIPartsView(CGUIComponent* component, CSoundManager* sounds)
    : CGUIView(component),
      parts_(sounds),
      controller_(std::make_unique<CPartsController>(this))
{
    controller_->Subject().AddObserver(this);
}

CGUIPartsView::~CGUIPartsView() = default;

void CGUIPartsView::Reset()
{
    state_ = 1;
    controller_ = std::make_unique<CPartsController>(this);
    controller_->Subject().AddObserver(this);
    dirty = true;
}

void CGUIPartsView::Update(int, bool, bool messageWindow)
{
    CGUIComponent* part = GetComponent();
    if (!dirty && !parts_.dirty && !part->IsDirtyInTree())
        return;
    SpritePlacement placement;
    placement.x = part->GetTotalX();
    placement.y = part->GetTotalY();
    placement.originMode = part->Model().originMode;
    placement.shown = part->IsTotalShow(messageWindow);
    placement.alpha = part->GetTotalAlpha();
    const int state = !button_ && part->GetParent() ? part->GetDisplayStateForView() : state_;
    parts_.Update(placement, state);
}

void CGUIPartsView::ClearChanges()
{
    dirty = false;
    parts_.ClearChanges();
}

void CGUIPartsView::CollectSpriteNumbers(int slot, std::vector<int>& out)
{
    if (CPartsSprite* sprite = parts_.GetSprite(slot))
        out.insert(out.end(), sprite->GetSpriteNumbers().begin(), sprite->GetSpriteNumbers().end());
}

void CGUIPartsView::SetDisplayState(int state)
{
    if (GetComponent()->Model().stateLock || state == state_)
        return;
    state_ = state;
    dirty = true;
}

bool CGUIPartsView::HitTest(int x, int y, bool useState)
{
    const int state = useState ? state_ : 1;
    return HitTestState(x, y, state) || (state != 1 && HitTestState(x, y, 1));
}

bool CGUIPartsView::HitTestState(int x, int y, int state)
{
    CGUIComponent* part = GetComponent();
    SpritePlacement placement;
    placement.x = part->GetTotalX();
    placement.y = part->GetTotalY();
    placement.originMode = part->Model().originMode;
    CPartsSprite* sprite = parts_.GetSprite(state);
    return sprite && sprite->HitTest(placement, x, y);
}

void CGUIPartsView::SetStateRestart(int state, bool on)
{
    if (state >= 0 && state < 4)
        restartFlags_[state] = on ? 1 : 0;
}

int CGUIPartsView::GetStateWidth(int slot) const
{
    const CPartsSprite* sprite = parts_.GetSprite(slot);
    return sprite ? sprite->GetWidth() : 0;
}

int CGUIPartsView::GetStateHeight(int slot) const
{
    const CPartsSprite* sprite = parts_.GetSprite(slot);
    return sprite ? sprite->GetHeight() : 0;
}

bool CGUIPartsView::CanRotate(int slot) const
{
    const CPartsSprite* sprite = parts_.GetSprite(slot);
    return sprite && sprite->TakesRotation();
}

bool CGUIPartsView::CanScale(int slot) const
{
    const CPartsSprite* sprite = parts_.GetSprite(slot);
    return sprite && sprite->TakesScaling();
}

void CGUIPartsView::SetStateSound(int state, int number)
{
    if (state < 0 || state > 3)
        return;
    if (stateSounds_[state] != number)
        stateSounds_[state] = number, dirty = true;
    parts_.SetStateSound(state, number);
}

bool CGUIPartsView::Save(fileimage::CFileImageMaker& image) const
{
    parts_.Save(image);
    image.WriteU8(button_).WriteU8(reportClick_).WriteU8(passThrough_).WriteU8(draggable_).WriteU8(alphaHitTest_);
    for (int s : stateSounds_)
        image.WriteInt(s);
    for (int r : restartFlags_)
        image.WriteInt(r);
    return true;
}

bool CGUIPartsView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    bool ok = parts_.Load(image) && ReadFlag(image, button_) && ReadFlag(image, reportClick_) &&
        ReadFlag(image, passThrough_) && ReadFlag(image, draggable_) && ReadFlag(image, alphaHitTest_);
    for (int& s : stateSounds_)
        ok = ok && image.ReadInt(s);
    for (int& r : restartFlags_)
        ok = ok && image.ReadInt(r);
    dirty = true;
    return ok;
}

bool CGUIWidgetView::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteString(model.cgName.c_str());
    image.WriteString(model.text.c_str());
    WriteCharSpriteProperty(image, model.style);
    image.WriteU8(model.checked);
    image.WriteU32(std::uint32_t(model.items.size()));
    for (const std::string& item : model.items)
        image.WriteString(item.c_str());
    image.WriteInt(model.selection).WriteInt(model.total).WriteInt(model.visible).WriteInt(model.position);
    image.WriteFloat(model.ratio);
    image.WriteU32(std::uint32_t(model.members.size()));
    for (int m : model.members)
        image.WriteInt(m);
    return true;
}

bool CGUIWidgetView::Load(fileimage::CFileImageAnalyser& image, bool dropLinks)
{
    CGUIWidgetModel m;
    std::uint32_t count = 0;
    if (!image.ReadString(m.cgName) || !image.ReadString(m.text) || !ReadCharSpriteProperty(image, m.style) ||
        !ReadFlag(image, m.checked) || !image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string item;
        if (!image.ReadString(item))
            return false;
        m.items.push_back(std::move(item));
    }
    if (!image.ReadInt(m.selection) || !image.ReadInt(m.total) || !image.ReadInt(m.visible) ||
        !image.ReadInt(m.position) || !image.ReadFloat(m.ratio) || !image.ReadU32(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        int member = 0;
        if (!image.ReadInt(member))
            return false;
        m.members.push_back(member);
    }
    if (dropLinks)
        m.members.clear();
    model = std::move(m);
    dirty = true;
    return true;
}

void CGUIWidgetView::OnModelUpdate()
{
    if (locked_)
        rebuildDue_ = true;
    else
        dirty = true;
}

void CGUIWidgetView::UnlockUpdate()
{
    locked_ = false;
    if (rebuildDue_)
        rebuildDue_ = false, dirty = true;
}

void CGUIWidgetView::SetTextStyle(const CCharSpriteProperty& style)
{
    if (model.style != style)
        model.style = style, OnModelUpdate();
}

void CGUIWidgetView::SetCGName(const std::string& name)
{
    if (model.cgName != name)
        model.cgName = name, OnModelUpdate();
}

void CGUIWidgetView::SetText(const std::string& text)
{
    if (model.text != text)
        model.text = text, OnModelUpdate();
}

void CGUIWidgetView::SetChecked(bool checked)
{
    if (model.checked == checked)
        return;
    model.checked = checked;
    OnModelUpdate();
    Subject().Notify(MakeEvent(kCheckChange, checked ? 1 : 0));
}

void CGUIWidgetView::UpdateRatio()
{
    const int range = std::max(model.total - model.visible, 0);
    model.ratio = range > 0 ? float(model.position) / float(range) : 0.0f;
}

void CGUIWidgetView::SetRange(int total, int visible)
{
    model.total = total;
    model.visible = visible;
    SetPosition(model.position);
    UpdateRatio();
}

void CGUIWidgetView::SetPosition(int position)
{
    position = std::clamp(position, 0, std::max(model.total - model.visible, 0));
    if (position == model.position)
        return;
    model.position = position;
    UpdateRatio();
    OnModelUpdate();
}

void CGUIWidgetView::SetPositionRatio(float ratio)
{
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    const int range = std::max(model.total - model.visible, 0);
    const int position = std::min(int(float(range) * ratio), range);
    if (position == model.position && ratio == model.ratio)
        return;
    model.position = position;
    model.ratio = ratio;
    OnModelUpdate();
}

void CGUIWidgetView::SetSelection(int index)
{
    const int count = int(model.items.size());
    model.selection = index < 0 ? -1 : std::min(index, count - 1);
    OnModelUpdate();
    Subject().Notify(MakeEvent(kSelectChange, index));
}

void CGUIWidgetView::InsertItem(int index, const std::string& text)
{
    index = std::clamp(index, 0, int(model.items.size()));
    model.items.insert(model.items.begin() + index, text);
    OnModelUpdate();
}

CGUIView* MakeGUIView(int type, CGUIComponent* component, CSoundManager* sounds)
{
    switch (type) {
    case kButtonView: return new CGUIButtonView(component);
    case kCheckBoxView: return new CGUICheckBoxView(component);
    case kVScrollbarView: return new CGUIVScrollbarView(component);
    case kHScrollbarView: return new CGUIHScrollbarView(component);
    case kTextBoxView: return new CGUITextBoxView(component);
    case kListBoxView: return new CGUIListBoxView(component);
    case kComboBoxView: return new CGUIComboBoxView(component);
    case kMultiTextBoxView: return new CGUIMultiTextBoxView(component);
    case kLayoutBoxView: return new CGUILayoutBoxView(component);
    case kRadioButtonBoxView: return new CGUIRadioButtonBoxView(component);
    case kPartsView: return new CGUIPartsView(component, sounds);
    default: return nullptr;
    }
}

void TruncateSjisString(std::string& text, int n)
{
    if (n <= 0) {
        text.clear();
        return;
    }
    platform::text::CSjisCursor cursor(text);
    for (int i = 0; i < n && !cursor.AtEnd(); ++i)
        cursor.Next();
    text.resize(cursor.Offset());
}

} // namespace partsengine
