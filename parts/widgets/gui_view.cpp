#include "parts/widgets/gui_view.h"

#include <algorithm>

#include "parts/core/component_list.h"
#include "parts/core/gui_component.h"
#include "parts/core/parts_controller.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {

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
    parts_.Update(placement, ShownState(state));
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

int CGUIPartsView::ShownState(int state) const
{
    return parts_.ResolveState(state, !GetComponent()->Model().stateLock);
}

int CGUIPartsView::GetDisplayState() const { return ShownState(state_); }

void CGUIPartsView::SetDisplayState(int state)
{
    if (GetComponent()->Model().stateLock || state == state_)
        return;
    state_ = state;
    dirty = true;
}

bool CGUIPartsView::HitTest(int x, int y, bool useState)
{
    return HitTestState(x, y, ShownState(useState ? state_ : 1));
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

template <class Reader>
bool CGUIPartsView::ReadTail(Reader& image)
{
    bool ok = image.ReadBool(button_) && image.ReadBool(reportClick_) && image.ReadBool(passThrough_) &&
        image.ReadBool(draggable_) && image.ReadBool(alphaHitTest_);
    for (int& s : stateSounds_)
        ok = ok && image.ReadInt(s);
    for (int& r : restartFlags_)
        ok = ok && image.ReadInt(r);
    return ok;
}

bool CGUIPartsView::Load(fileimage::CFileImageAnalyser& image, bool)
{
    fileimage::CRecordScope record(image, "view", GetType());
    bool ok = parts_.Load(image);
    // Checked once as a whole when the image holds it all, else field by
    // field, so that a short image stops where it ends.
    constexpr std::size_t kTailSize = 5 + 8 * 4;
    if (ok) {
        if (const unsigned char* tail = image.Take(kTailSize)) {
            bytes::CSpanReader span{tail};
            ReadTail(span);
        } else {
            ok = ReadTail(image);
        }
    }
    dirty = true;
    return record.Close(ok);
}

std::string CGUIPartsView::GetCGName(int state)
{
    const CCGSprite* s = parts_.GetCGSprite(state);
    return s ? s->GetCGName() : std::string();
}

bool CGUIPartsView::SetCGRect(int state, int x, int y, int width, int height)
{
    CCGSprite* s = parts_.GetCGSprite(state);
    if (!s)
        return false;
    s->SetClipEach({x, y, width, height});
    return true;
}

void CGUIPartsView::AddTextHighlight(int state, int first, int count, int r, int g, int b)
{
    if (CTextSprite* s = parts_.GetTextSprite(state))
        s->AddHighlight({first, count, r, g, b});
}

bool CGUIPartsView::SetHGaugeCGName(int state, const std::string& name)
{
    CHGaugeSprite* s = parts_.GetHGaugeSprite(state);
    return s && s->SetCG(name);
}

bool CGUIPartsView::SetVGaugeCGName(int state, const std::string& name)
{
    CVGaugeSprite* s = parts_.GetVGaugeSprite(state);
    return s && s->SetCG(name);
}

std::string CGUIPartsView::GetHGaugeCGName(int state)
{
    const CHGaugeSprite* s = parts_.GetHGaugeSprite(state);
    return s ? s->cgName : std::string();
}

std::string CGUIPartsView::GetVGaugeCGName(int state)
{
    const CVGaugeSprite* s = parts_.GetVGaugeSprite(state);
    return s ? s->cgName : std::string();
}

bool CGUIPartsView::SetNumeralCGName(int state, const std::string& format)
{
    CNumeralSprite* s = parts_.GetNumeralSprite(state);
    if (!s)
        return false;
    s->SetCGFormat(format);
    return true;
}

std::string CGUIPartsView::GetNumeralCGName(int state)
{
    const CNumeralSprite* s = parts_.GetNumeralSprite(state);
    return s ? s->cgName : std::string();
}

bool CGUIPartsView::SetNumeralRect(int state, int x, int y, int width, int height)
{
    CNumeralSprite* s = parts_.GetNumeralSprite(state);
    if (!s)
        return false;
    s->SetClip({x, y, width, height});
    return true;
}

std::array<int, 8> CGUIPartsView::GetRectangleDetectionPoints(int state)
{
    const CRectangleDetectionSprite* s = parts_.GetRectangleDetectionSprite(state);
    return s ? s->points : std::array<int, 8>{};
}

std::string CGUIPartsView::GetCGDetectionName(int state)
{
    const CCGDetectionSprite* s = parts_.GetCGDetectionSprite(state);
    return s ? s->name : std::string();
}

std::string CGUIPartsView::GetFlatName(int state)
{
    const CFlatSprite* s = parts_.GetFlatSprite(state);
    return s ? s->name : std::string();
}

bool CGUIPartsView::IsFlatAtEnd(int state)
{
    const CFlatSprite* s = parts_.GetFlatSprite(state);
    return s && s->HasView();
}

bool CGUIPartsView::SetFlatFrame(int state, int)
{
    const CFlatSprite* s = parts_.GetFlatSprite(state);
    return s && s->HasView();
}

std::string CGUIPartsView::GetFlatInfoText(int state)
{
    parts_.GetFlatSprite(state);
    return std::string(); // no data, no information
}

bool CGUIPartsView::AddBlendTextProcess(int state, const CCharSpriteProperty& style, int x, int y,
                                        const std::string& text, int charSpace, int lineSpace)
{
    CConstructionSprite* s = parts_.GetConstructionSprite(state);
    return s && s->AddBlendTextProcess(x, y, text, style, charSpace, lineSpace);
}

bool CGUIPartsView::AddCopyTextProcess(int state, const CCharSpriteProperty& style, int x, int y,
                                       const std::string& text, int charSpace, int lineSpace)
{
    CConstructionSprite* s = parts_.GetConstructionSprite(state);
    return s && s->AddCopyTextProcess(x, y, text, style, charSpace, lineSpace);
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

namespace {

// A fresh model of the widget type.
std::unique_ptr<CGUIWidgetModel> MakeWidgetModel(int type)
{
    std::unique_ptr<CGUIWidgetModel> model;
    switch (type) {
    case kButtonView: model = std::make_unique<CGUIButtonModel>(); break;
    case kCheckBoxView: model = std::make_unique<CGUICheckBoxModel>(); break;
    case kVScrollbarView: model = std::make_unique<CGUIVScrollbarModel>(); break;
    case kHScrollbarView: model = std::make_unique<CGUIHScrollbarModel>(); break;
    case kTextBoxView: model = std::make_unique<CGUITextBoxModel>(); break;
    case kListBoxView: model = std::make_unique<CGUIListBoxModel>(); break;
    case kComboBoxView: model = std::make_unique<CGUIComboBoxModel>(); break;
    case kMultiTextBoxView: model = std::make_unique<CGUIMultiTextBoxModel>(); break;
    case kLayoutBoxView: model = std::make_unique<CGUILayoutBoxModel>(); break;
    case kRadioButtonBoxView: model = std::make_unique<CGUIRadioButtonBoxModel>(); break;
    default: model = std::make_unique<CGUIWidgetModel>(); break;
    }
    *model = CGUIWidgetModel::ForType(type);
    return model;
}

} // namespace

CGUIWidgetView::CGUIWidgetView(CGUIComponent* component, int type)
    : CGUIView(component),
      model_(MakeWidgetModel(type)),
      model(*model_)
{
    model.observer = this;
}

CGUIWidgetView::~CGUIWidgetView() = default;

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
    m.observer = model.observer;
    model = std::move(m);
    dirty = true;
    return record.Close(true);
}

void CGUIWidgetView::OnModelUpdate()
{
    if (locked_)
        rebuildDue_ = true;
    else
        Rebuild();
}

void CGUIWidgetView::UnlockUpdate()
{
    locked_ = false;
    if (rebuildDue_)
        rebuildDue_ = false, Rebuild();
}

void CGUIWidgetModel::SetSize(int w, int h)
{
    if (width == w && height == h)
        return;
    width = w;
    height = h;
    innerHeight = h - margin;
    Notify();
}

void CGUIWidgetModel::SetCGNameWithSuffixes(const std::string& name, std::initializer_list<const char*> suffixes)
{
    if (cgName == name)
        return;
    cgName = name;
    partNames.clear();
    for (const char* suffix : suffixes)
        partNames.push_back(name + platform::text::Sjis(suffix));
    Notify();
}

void CGUIButtonModel::SetCGName(const std::string& name)
{
    SetCGNameWithSuffixes(name, {"／通常", "／オン", "／ダウン", "／無効"});
}

void CGUICheckBoxModel::SetCGName(const std::string& name)
{
    SetCGNameWithSuffixes(
        name, {"／通常", "／オン", "／ダウン", "／チェック／通常", "／チェック／オン", "／チェック／ダウン"});
}

void CGUIVScrollbarModel::SetCGName(const std::string& name)
{
    SetCGNameWithSuffixes(name, {"／上ボタン", "／下ボタン", "／バー", "／背景"});
}

void CGUIHScrollbarModel::SetCGName(const std::string& name)
{
    SetCGNameWithSuffixes(name, {"／左ボタン", "／右ボタン", "／バー", "／背景"});
}

void CGUIMultiTextBoxModel::SetCGName(const std::string& name)
{
    SetCGNameWithSuffixes(name, {"／横スクロール", "／縦スクロール", "／背景"});
}

void CGUITextBoxModel::SetTextStyle(const CCharSpriteProperty& s)
{
    if (style == s)
        return;
    style = s;
    innerHeight = height - margin;
    Notify();
}

void CGUIWidgetModel::SetLimitedText(const std::string& value)
{
    if (text == value)
        return;
    text = value;
    TruncateSjisString(text, maxLength);
    Notify();
}

void CGUIWidgetModel::SetMaxLength(int length)
{
    if (maxLength == length)
        return;
    maxLength = length;
    TruncateSjisString(text, length);
    Notify();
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

void CGUIWidgetModel::SetRange(int newTotal, int newVisible)
{
    if (total == newTotal && visible == newVisible)
        return;
    total = newTotal;
    visible = newVisible;
    // The position is set again so that it is held to the new range.
    SetPosition(position);
    Notify();
}

void CGUIWidgetModel::SetPosition(int requested)
{
    const int range = std::max(total - visible, 0);
    int p = std::min(requested, range);
    if (p < 1)
        p = 0;
    const float r = range > 0 ? HoldRatio(float(p) / float(range)) : 1.0f;
    if (p == position && r == ratio)
        return;
    position = p;
    ratio = r;
    Notify();
}

void CGUIWidgetModel::SetPositionRatio(float requested)
{
    const float r = HoldRatio(requested);
    const int range = std::max(total - visible, 0);
    int p = std::min(int(float(range) * r), range);
    if (p < 1)
        p = 0;
    if (p == position && r == ratio)
        return;
    position = p;
    ratio = r;
    Notify();
}

void CGUIListBoxModel::InsertItem(int index, const std::string& item)
{
    index = std::clamp(index, 0, int(items.size()));
    items.insert(items.begin() + index, item);
    Notify();
}

void CGUIListBoxModel::SetItemText(int index, const std::string& item)
{
    if (index < 0 || index >= int(items.size()))
        return;
    items[std::size_t(index)] = item;
    Notify();
}

void CGUIListBoxModel::RemoveItem(int index)
{
    if (index < 0 || index >= int(items.size()))
        return;
    items.erase(items.begin() + index);
    Select(index - 1);
    Notify();
}

void CGUIListBoxModel::Select(int index)
{
    const int s = std::max(std::min(index, int(items.size()) - 1), -1);
    Set(selection, s);
}

void CGUIListBoxView::SetSelection(int index)
{
    Model().Select(index);
    Subject().Notify(MakeEvent(kSelectChange, index));
}

CGUICheckBoxView::CGUICheckBoxView(CGUIComponent* component) : CGUIWidgetViewOf(component), listeners_(this) {}

bool CGUICheckBoxView::HasListener(IEventObserver* listener) const
{
    const auto& all = listeners_.Observers();
    return std::find(all.begin(), all.end(), listener) != all.end();
}

void CGUICheckBoxView::SetChecked(bool checked)
{
    const bool old = model.checked;
    if (checked == old)
        return;
    model.Set(model.checked, checked);
    // A listener setting the state back is heard by no one: the change
    // being told reports what stands at its end.
    if (telling_)
        return;
    const GUIEvent event = MakeEvent(kCheckChange, checked ? 1 : 0);
    // A listener may make another go while it is told: only those still
    // listening hear of it.
    telling_ = true;
    const std::vector<IEventObserver*> listeners = listeners_.Observers();
    for (IEventObserver* listener : listeners)
        if (HasListener(listener))
            listener->OnEvent(this, event);
    telling_ = false;
    if (model.checked != old)
        Subject().Notify(event);
}

void CGUIRadioButtonBoxModel::RemoveMember(int number)
{
    const auto it = std::find(members.begin(), members.end(), number);
    if (it == members.end())
        return;
    members.erase(it);
    Notify();
}

CGUIRadioButtonBoxView::~CGUIRadioButtonBoxView()
{
    // Parts are not remade while one goes: a member that is no check box
    // has no listener to drop.
    for (int number : model.members)
        if (CGUICheckBoxView* box = ExistingCheckBox(number))
            box->RemoveListener(this);
}

int CGUIRadioButtonBoxView::OnEvent(IEventSender* sender, const GUIEvent& event)
{
    if (event.slot == kCheckChange)
        OnMemberChecked(sender);
    return 0;
}

CGUIComponent* CGUIRadioButtonBoxView::MemberPart(int number) const
{
    CGUIComponent* own = GetComponent();
    CGUIComponentList* list = own->GetList();
    return list && number != own->GetNumber() ? list->FindComponent(number) : nullptr;
}

CGUICheckBoxView* CGUIRadioButtonBoxView::ExistingCheckBox(int number) const
{
    CGUIComponent* part = MemberPart(number);
    return part && part->GetViewType() == kCheckBoxView ? static_cast<CGUICheckBoxView*>(part->GetWidgetView())
                                                        : nullptr;
}

CGUICheckBoxView* CGUIRadioButtonBoxView::MemberCheckBox(int number)
{
    CGUIComponent* part = MemberPart(number);
    if (!part)
        return nullptr;
    if (part->GetViewType() == kRadioButtonBoxView &&
        static_cast<CGUIRadioButtonBoxView*>(part->GetWidgetView())->working_ > 0)
        return nullptr;
    return part->MakeCheckBoxView();
}

void CGUIRadioButtonBoxView::OnMemberChecked(IEventSender* sender)
{
    auto* box = dynamic_cast<CGUICheckBoxView*>(sender);
    if (!ready_ || !box)
        return;
    ready_ = false;
    ++working_;
    if (!box->model.checked) {
        // A checked member stays checked.
        box->SetChecked(true);
    } else {
        const std::vector<int> members = model.members;
        for (int number : members)
            if (CGUICheckBoxView* other = MemberCheckBox(number); other && other != box)
                other->SetChecked(false);
    }
    --working_;
    ready_ = true;
}

bool CGUIRadioButtonBoxView::AnyMemberChecked()
{
    ++working_;
    bool any = false;
    const std::vector<int> members = model.members;
    for (int number : members)
        if (CGUICheckBoxView* box = MemberCheckBox(number))
            any = any || box->model.checked;
    --working_;
    return any;
}

void CGUIRadioButtonBoxView::AddMember(int number)
{
    CGUICheckBoxView* box = ExistingCheckBox(number);
    if (!box)
        return;
    ++working_;
    if (box->model.checked && AnyMemberChecked())
        box->SetChecked(false);
    box->AddListener(this);
    Model().RemoveMember(number);
    model.members.push_back(number);
    model.Notify();
    --working_;
}

void CGUIRadioButtonBoxView::ClearMembers()
{
    ++working_;
    const std::vector<int> members = model.members;
    for (int number : members)
        if (CGUICheckBoxView* box = MemberCheckBox(number))
            box->RemoveListener(this);
    if (!model.members.empty()) {
        model.members.clear();
        model.Notify();
    }
    --working_;
}

void CGUIRadioButtonBoxView::RemoveMember(int number)
{
    ++working_;
    if (CGUICheckBoxView* box = MemberCheckBox(number))
        box->RemoveListener(this);
    Model().RemoveMember(number);
    --working_;
}

void CGUIRadioButtonBoxView::Rebuild()
{
    CGUIWidgetView::Rebuild();
    ++working_;
    const std::vector<int> members = model.members;
    for (int number : members)
        if (CGUICheckBoxView* box = MemberCheckBox(number))
            box->AddListener(this);
    --working_;
}

void CGUIRadioButtonBoxView::ListenToCheckBoxMembers()
{
    for (int number : model.members)
        if (CGUICheckBoxView* box = ExistingCheckBox(number))
            box->AddListener(this);
}

bool CGUIRadioButtonBoxView::Load(fileimage::CFileImageAnalyser& image, bool dropLinks)
{
    if (!CGUIWidgetView::Load(image, dropLinks))
        return false;
    Rebuild();
    return true;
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
