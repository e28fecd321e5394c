#include "parts/widgets/gui_view.h"

#include <algorithm>

#include "parts/core/gui_component.h"
#include "parts/core/parts_controller.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {
namespace {

bool ReadFlag(fileimage::CFileImageAnalyser& image, bool& flag) { return image.ReadBool(flag); }

} // namespace

CGUIPartsView::CGUIPartsView(CGUIComponent* component, CSoundManager* sounds)
    : CGUIView(component),
      parts_(sounds),
      controller_(this)
{
    controller_.Subject().AddObserver(this);
}

CGUIPartsView::~CGUIPartsView() = default;

void CGUIPartsView::Reset(bool spritesDropped)
{
    parts_.Reset(spritesDropped);
    controller_.Reset();
    state_ = 1;
    button_ = false;
    reportClick_ = true;
    passThrough_ = false;
    draggable_ = false;
    alphaHitTest_ = false;
    std::fill(std::begin(stateSounds_), std::end(stateSounds_), 0);
    std::fill(std::begin(restartFlags_), std::end(restartFlags_), 0);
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
    fileimage::CRecordScope record(image, "view", GetType());
    bool ok = parts_.Load(image) && ReadFlag(image, button_) && ReadFlag(image, reportClick_) &&
        ReadFlag(image, passThrough_) && ReadFlag(image, draggable_) && ReadFlag(image, alphaHitTest_);
    for (int& s : stateSounds_)
        ok = ok && image.ReadInt(s);
    for (int& r : restartFlags_)
        ok = ok && image.ReadInt(r);
    dirty = true;
    return record.Close(ok);
}

CGUIWidgetModel CGUIWidgetModel::ForType(int type)
{
    CGUIWidgetModel m;
    // Labels are black but for the check box's.
    const bool whiteText = type == kCheckBoxView;
    if (!whiteText)
        m.style = CCharSpriteProperty(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
    switch (type) {
    case kButtonView: m.width = 200, m.height = 30; break;
    case kCheckBoxView: m.width = 16, m.height = 16, m.textAlign = 4; break;
    case kVScrollbarView: m.width = 24, m.height = 256; break;
    case kHScrollbarView: m.width = 256, m.height = 24; break;
    case kTextBoxView: m.width = 200, m.height = 30; break;
    case kListBoxView: m.width = 200, m.height = 150; break;
    case kComboBoxView: m.width = 200, m.height = 16; break;
    case kMultiTextBoxView: m.width = 256, m.height = 256; break;
    default: break;
    }
    m.innerHeight = m.height - m.margin;
    return m;
}

namespace {

// The model's fields in record order, so that saving and loading cannot drift apart.
template <class Model, class Visit>
void VisitFields(Model& m, Visit&& visit)
{
    visit(m.width), visit(m.height), visit(m.draggable), visit(m.enabled), visit(m.pixelDetection);
    for (auto& c : m.color)
        visit(c);
    visit(m.style), visit(m.cursorSound), visit(m.clickSound), visit(m.cgName), visit(m.partNames), visit(m.text);
    visit(m.textAlign), visit(m.charSpacing), visit(m.lineSpacing), visit(m.showLabel), visit(m.checked);
    visit(m.x), visit(m.y), visit(m.buttonLength1), visit(m.buttonLength2), visit(m.total), visit(m.visible);
    visit(m.position), visit(m.ratio), visit(m.step);
    visit(m.margin), visit(m.innerHeight), visit(m.maxLength), visit(m.readOnly), visit(m.scriptValue);
    visit(m.scriptValue2);
    visit(m.itemHeight), visit(m.listValueA), visit(m.listValueB), visit(m.scrollPos), visit(m.items);
    visit(m.selection), visit(m.cursorIndex);
    visit(m.layoutMode), visit(m.wrap), visit(m.lengthLimit), visit(m.layoutOrigin);
    for (auto& margin : m.margins)
        visit(margin);
    visit(m.members);
}

struct FieldWriter {
    fileimage::CFileImageMaker& image;
    void operator()(int v) { image.WriteInt(v); }
    void operator()(bool v) { image.WriteU8(v); }
    void operator()(float v) { image.WriteFloat(v); }
    void operator()(const std::string& v) { image.WriteString(v.c_str()); }
    void operator()(const CCharSpriteProperty& v) { WriteCharSpriteProperty(image, v); }
    template <class T>
    void operator()(const std::vector<T>& list)
    {
        image.WriteU32(std::uint32_t(list.size()));
        for (const T& v : list)
            (*this)(v);
    }
};

// Stops at the first field that fails; lists grow as their entries are read.
struct FieldReader {
    fileimage::CFileImageAnalyser& image;
    bool ok = true;
    void operator()(int& v) { ok = ok && image.ReadInt(v); }
    void operator()(bool& v) { ok = ok && image.ReadBool(v); }
    void operator()(float& v) { ok = ok && image.ReadFloat(v); }
    void operator()(std::string& v) { ok = ok && image.ReadString(v); }
    void operator()(CCharSpriteProperty& v) { ok = ok && ReadCharSpriteProperty(image, v); }
    template <class T>
    void operator()(std::vector<T>& list)
    {
        std::uint32_t count = 0;
        ok = ok && image.ReadU32(count);
        list.clear();
        for (std::uint32_t i = 0; ok && i < count; ++i) {
            T v{};
            (*this)(v);
            if (ok)
                list.push_back(std::move(v));
        }
    }
};

} // namespace

bool CGUIWidgetView::Save(fileimage::CFileImageMaker& image) const
{
    FieldWriter writer{image};
    VisitFields(model, writer);
    return true;
}

bool CGUIWidgetView::Load(fileimage::CFileImageAnalyser& image, bool dropLinks)
{
    fileimage::CRecordScope record(image, "view", GetType());
    CGUIWidgetModel m;
    FieldReader reader{image};
    VisitFields(m, reader);
    if (!reader.ok)
        return false;
    if (dropLinks)
        m.members.clear();
    model = std::move(m);
    dirty = true;
    return record.Close(true);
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

void CGUIWidgetView::SetSize(int width, int height)
{
    if (model.width == width && model.height == height)
        return;
    model.width = width;
    model.height = height;
    model.innerHeight = height - model.margin;
    OnModelUpdate();
}

void CGUIWidgetView::SetTextStyle(const CCharSpriteProperty& style)
{
    if (model.style != style)
        model.style = style, OnModelUpdate();
}

void CGUIWidgetView::SetCGName(const std::string& name)
{
    if (model.cgName == name)
        return;
    static const std::vector<const char*> kButton = {"／通常", "／オン", "／ダウン", "／無効"};
    static const std::vector<const char*> kCheckBox = {"／通常",           "／オン",           "／ダウン",
                                                       "／チェック／通常", "／チェック／オン", "／チェック／ダウン"};
    static const std::vector<const char*> kVBar = {"／上ボタン", "／下ボタン", "／バー", "／背景"};
    static const std::vector<const char*> kHBar = {"／左ボタン", "／右ボタン", "／バー", "／背景"};
    static const std::vector<const char*> kMultiText = {"／横スクロール", "／縦スクロール", "／背景"};
    static const std::vector<const char*> kNone;
    const int type = GetType();
    const auto& suffixes = type == kButtonView ? kButton
        : type == kCheckBoxView                ? kCheckBox
        : type == kVScrollbarView              ? kVBar
        : type == kHScrollbarView              ? kHBar
        : type == kMultiTextBoxView            ? kMultiText
                                               : kNone;
    model.cgName = name;
    model.partNames.clear();
    for (const char* suffix : suffixes)
        model.partNames.push_back(name + platform::text::Sjis(suffix));
    OnModelUpdate();
}

void CGUIWidgetView::SetText(const std::string& text)
{
    if (model.text != text)
        model.text = text, OnModelUpdate();
}

void CGUIWidgetView::SetLimitedText(const std::string& text)
{
    if (model.text == text)
        return;
    model.text = text;
    TruncateSjisString(model.text, model.maxLength);
    OnModelUpdate();
}

void CGUIWidgetView::SetMaxLength(int length)
{
    if (model.maxLength == length)
        return;
    model.maxLength = length;
    TruncateSjisString(model.text, length);
    OnModelUpdate();
}

void CGUIWidgetView::SetChecked(bool checked)
{
    if (model.checked == checked)
        return;
    model.checked = checked;
    OnModelUpdate();
    Subject().Notify(MakeEvent(kCheckChange, checked ? 1 : 0));
}

namespace {

// Held to 0..1; not below 1 (a NaN too) reads as 1, so a zero range gives 1.
float HoldRatio(float ratio)
{
    if (!(ratio < 1.0f))
        ratio = 1.0f;
    return ratio > 0.0f ? ratio : 0.0f;
}

} // namespace

void CGUIWidgetView::SetRange(int total, int visible)
{
    if (model.total == total && model.visible == visible)
        return;
    model.total = total;
    model.visible = visible;
    // The position is set again so that it is held to the new range.
    SetPosition(model.position);
    OnModelUpdate();
}

void CGUIWidgetView::SetPosition(int position)
{
    const int range = std::max(model.total - model.visible, 0);
    position = std::min(position, range);
    if (position < 1)
        position = 0;
    const float ratio = range > 0 ? HoldRatio(float(position) / float(range)) : 1.0f;
    if (position == model.position && ratio == model.ratio)
        return;
    model.position = position;
    model.ratio = ratio;
    OnModelUpdate();
}

void CGUIWidgetView::SetPositionRatio(float ratio)
{
    ratio = HoldRatio(ratio);
    const int range = std::max(model.total - model.visible, 0);
    int position = std::min(int(float(range) * ratio), range);
    if (position < 1)
        position = 0;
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

void CGUIWidgetView::SetItemText(int index, const std::string& text)
{
    if (index < 0 || index >= int(model.items.size()))
        return;
    model.items[std::size_t(index)] = text;
    OnModelUpdate();
}

void CGUIWidgetView::RemoveItem(int index)
{
    if (index < 0 || index >= int(model.items.size()))
        return;
    model.items.erase(model.items.begin() + index);
    model.selection = index - 1;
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
