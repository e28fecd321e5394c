/*
 * Fills in a widget model's defaults and carries out the changes scripts make to it. The setters
 * store the new value, bring the values derived from it up to date and then call Notify, which may
 * make the view rebuild at once, so derived values have to be ready by then. Most return early
 * when nothing would change, which spares the observer a needless rebuild. Scroll positions are
 * held to the current range, list indexes to the item count, and limited text is cut on Shift-JIS
 * character boundaries.
 */
#include "parts/core/gui_widget_model.h"

#include <algorithm>
#include <cstdint>

#include "parts/core/gui_view.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {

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
    // A button gets 30 - 6 = 24. Types without a case above keep height 0 and so start at -6.
    m.innerHeight = m.height - m.margin;
    return m;
}

void CGUIWidgetModel::SetSize(int w, int h)
{
    if (width == w && height == h)
        return;
    width = w;
    height = h;
    // A script may give any height.
    innerHeight = int(std::clamp<long long>(0LL + h - margin, INT32_MIN, INT32_MAX));
    // Comes last, since the observer may read the size and the inner height during the call.
    Notify();
}

void CGUIWidgetModel::SetCGNameWithSuffixes(const std::string& name, std::initializer_list<const char*> suffixes)
{
    // A fresh model given an empty name returns here with no part names. Emptying a name set
    // earlier goes on and leaves the bare suffixes in the list.
    if (cgName == name)
        return;
    cgName = name;
    partNames.clear();
    // The part names keep the order of the suffixes, so a suffix's place in the caller's list is
    // the index of its picture: for a button, 0 to 3.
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

// Repeats the base version instead of calling it, because that one would notify before the font
// size is set. Height 40 with margin 6 gives inner height and font size 34.
void CGUITextBoxModel::SetSize(int w, int h)
{
    if (width == w && height == h)
        return;
    width = w;
    height = h;
    innerHeight = int(std::clamp<long long>(0LL + h - margin, INT32_MIN, INT32_MAX));
    style.size = innerHeight;
    Notify();
}

void CGUITextBoxModel::SetTextStyle(const CCharSpriteProperty& s)
{
    if (style == s)
        return;
    style = s;
    innerHeight = int(std::clamp<long long>(0LL + height - margin, INT32_MIN, INT32_MAX));
    // The size in the given style is overridden: the height and margin alone decide it.
    style.size = innerHeight;
    Notify();
}

void CGUIWidgetModel::SetLimitedText(const std::string& value)
{
    // The comparison is with the text as already cut. With a limit of 3, "abcde" is stored as
    // "abc", and setting "abcde" again notifies again.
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
    // Shortening loses the cut characters; raising the limit later does not bring them back.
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

// max(total - visible, 0), worked out wide: the two come from the script.
int ScrollRange(int total, int visible)
{
    return int(std::clamp(std::int64_t(total) - visible, std::int64_t(0), std::int64_t(INT32_MAX)));
}

} // namespace

void CGUIWidgetModel::SetRange(int newTotal, int newVisible)
{
    if (total == newTotal && visible == newVisible)
        return;
    // Both are stored before SetPosition, which works out the range from them and may notify by
    // itself. Going from 100/1 to 50/1 with position 99 gives position 49 and ratio 1.
    total = newTotal;
    visible = newVisible;
    // The position is set again so that it is held to the new range.
    SetPosition(position);
    Notify();
}

void CGUIWidgetModel::SetPosition(int requested)
{
    const int range = ScrollRange(total, visible);
    int p = std::min(requested, range);
    if (p < 1)
        p = 0;
    // A zero range would divide by zero, so it takes ratio 1 directly.
    const float r = range > 0 ? HoldRatio(float(p) / float(range)) : 1.0f;
    if (p == position && r == ratio)
        return;
    position = p;
    ratio = r;
    Notify();
}

void CGUIWidgetModel::SetPositionRatio(float requested)
{
    // The ratio is kept as asked while the position is cut to a whole step: 0.5 over a range of 99
    // stores position 49 and ratio 0.5, where SetPosition(49) would store 49/99.
    const float r = HoldRatio(requested);
    const int range = ScrollRange(total, visible);
    // At the top of int the product rounds up past the range: held before the conversion.
    const float scaled = float(range) * r;
    int p = scaled < float(range) ? int(scaled) : range;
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
    // An index of -3 inserts at the front and one past the end appends. The selection is an index
    // and is not shifted with the items.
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
    // Runs after the erase so that the index is held to the new count. Removing item 0 selects -1,
    // no item.
    Select(index - 1);
    Notify();
}

void CGUIListBoxModel::Select(int index)
{
    // An empty list gives count - 1 = -1, so any index ends as -1.
    const int s = std::max(std::min(index, int(items.size()) - 1), -1);
    Set(selection, s);
}

void CGUIRadioButtonBoxModel::RemoveMember(int number)
{
    const auto it = std::find(members.begin(), members.end(), number);
    if (it == members.end())
        return;
    members.erase(it);
    Notify();
}

void TruncateSjisString(std::string& text, int n)
{
    if (n <= 0) {
        text.clear();
        return;
    }
    // Stepping by whole characters keeps a two-byte one from being split: three two-byte
    // characters cut to n = 2 leave 4 bytes. Text shorter than n stays whole.
    platform::text::CSjisCursor cursor(text);
    for (int i = 0; i < n && !cursor.AtEnd(); ++i)
        cursor.Next();
    text.resize(cursor.Offset());
}

} // namespace partsengine
