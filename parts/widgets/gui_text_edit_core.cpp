/*
 * Edits Shift-JIS text held as two strings split at the caret, so moving the caret carries a
 * character from one to the other. A selection runs from anchor to caret, both counted in
 * characters, with -1 for no anchor. Typing, pasting and deleting go through InsertText and
 * DeleteRange, which write to the model, while SyncFromModel brings outside changes back. KeyHeld
 * records the modifier keys that KeyDown consults, and KeyUp releases them. The boxes share one
 * text input, whose current user is g_inputOwner.
 */
#include "parts/widgets/gui_text_edit_core.h"

#include <algorithm>
#include <cstdint>

#include "parts/core/alpha_clipper.h"
#include "parts/core/gui_component.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/core/parts_controller.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/text_sprite.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "render/sprites/text_pictures.h"

namespace partsengine {

using platform::text::CSjisCursor;

namespace {
// The box whose focus started the text input now running; null when none
// (or when it went).
const CTextEditCore* g_inputOwner = nullptr;
} // namespace

// Without this the pointer would outlive the box, and FocusLost in the remaining boxes would take
// the input to be another's and leave it open. Null lets the next box that loses focus close it.
CTextEditCore::~CTextEditCore()
{
    if (g_inputOwner == this)
        g_inputOwner = nullptr;
}

// Walks the text from its start, so the cost grows with its length: a two-byte character followed
// by one ASCII letter is 3 bytes and counts as 2.
int CountSjisChars(std::string_view text)
{
    int n = 0;
    for (CSjisCursor c(text); !c.AtEnd(); c.Next())
        ++n;
    return n;
}

// Turns a character index into a byte index for substr. For a two-byte character followed by a
// letter, n = 1 gives 2 and n = 5 gives 3; zero or a negative n gives 0.
std::size_t SjisCharsOffset(std::string_view text, int n)
{
    CSjisCursor c(text);
    for (int i = 0; i < n && !c.AtEnd(); ++i)
        c.Next();
    return c.Offset();
}

std::string PopFirstSjisChar(std::string& text)
{
    const std::size_t n = CSjisCursor::LengthAt(text, 0);
    std::string ch = text.substr(0, n);
    text.erase(0, n);
    return ch;
}

// Scans from the front because a trail byte can have the value of a lead byte or of an ASCII
// letter, so the last character cannot be found by looking backwards.
std::string PopLastSjisChar(std::string& text)
{
    std::size_t last = 0;
    for (CSjisCursor c(text); !c.AtEnd(); c.Next())
        last = c.Offset();
    std::string ch = text.substr(last);
    text.resize(last);
    return ch;
}

// Working byte by byte does not split characters, since Shift-JIS trail bytes start at 0x40 and
// leave out 0x7F. Carriage returns are dropped, so a CR LF pair becomes a single space in a
// one-line box.
std::string FilterPastedText(std::string_view text, bool keepLineFeeds)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x09)
            out += ' ';
        else if (b == 0x0A)
            out += keepLineFeeds ? '\n' : ' ';
        else if (b >= 0x20 && b != 0x7F)
            out += c;
    }
    return out;
}

std::string ToClipboardLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line feed already preceded by a carriage return is left as it is, so pairs are not
        // doubled.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

// Font types not listed share the default face.
std::string CompositionFaceFor(int fontType)
{
    switch (fontType) {
    case 1: return platform::text::Sjis("ＭＳ 明朝");
    case 256: return platform::text::Sjis("外部フォント");
    default: return platform::text::Sjis("ＭＳ ゴシック");
    }
}

// The property belongs to the engine and not to one box, so another box may have changed it since;
// call this before each group of measurements. If the engine has no property to give, nothing is
// written.
void UseTextStyle(const CCharSpriteProperty& style)
{
    CSpriteEngineWrapper engine;
    if (chipmunk::CTextSpriteProperty* p = engine.GetTextProperty())
        WriteTextProperty(*p, style);
}

int MeasureSjisChar(std::string_view character) { return CSpriteEngineWrapper().GetTextSize(std::string(character)); }

int MeasureSjisTextWidth(std::string_view text)
{
    long long width = 0;
    for (CSjisCursor c(text); !c.AtEnd(); c.Next())
        width += MeasureSjisChar(c.Char());
    return int(std::clamp<long long>(width, INT32_MIN, INT32_MAX));
}

// Takes the ends in either order. In a text of 5 characters, (4, 1) gives the three from index 1,
// while (2, 6) gives nothing, because an end past the text is refused and not shortened.
std::string CTextEditCore::GetRangeText(int a, int b) const
{
    const std::string full = Text();
    const int n = CountSjisChars(full);
    const int lo = std::max(std::min(a, b), 0), hi = std::max(a, b);
    if (a == b || hi > n || lo >= hi)
        return {};
    const std::size_t from = SjisCharsOffset(full, lo);
    return full.substr(from, SjisCharsOffset(full, hi) - from);
}

// Takes the ends in either order and leaves the caret where the removed text began: (2, 5) on 6
// characters leaves two on the left and one on the right. With equal ends, or b past the text,
// nothing is removed, but the model is still synchronised and the selection cleared.
void CTextEditCore::DeleteRange(int a, int b)
{
    const std::string full = Text();
    const int n = CountSjisChars(full);
    if (a != b && b <= n) {
        // Both ends are held to the text: an anchor left past a shortened
        // text must not index past its end.
        const int lo = std::clamp(std::min(a, b), 0, n), hi = std::clamp(std::max(a, b), 0, n);
        const std::size_t from = SjisCharsOffset(full, lo), to = SjisCharsOffset(full, hi);
        const std::string removed = full.substr(from, to - from);
        left = full.substr(0, from);
        right = full.substr(to);
        // The host shifts its scroll by the removed width, so it is told only when something
        // really went.
        if (!removed.empty())
            host_.OnCharsDeleted(removed);
    }
    SyncModel();
    ClearSelection();
}

void CTextEditCore::InsertText(std::string s)
{
    // The selection goes first, so that the characters it frees count as room for the new text.
    if (anchor != -1) {
        const int caret = CaretIndex();
        DeleteRange(std::min(caret, anchor), std::max(caret, anchor));
    }
    // Wide arithmetic: a loaded record can hold any maximum, INT_MIN included.
    const std::int64_t maxLength = host_.EditModel().maxLength;
    const std::int64_t have = std::int64_t{CountSjisChars(left)} + CountSjisChars(right);
    // With a maximum of 10 and 8 characters present, an insertion of 5 is cut to 2. A text already
    // at or over the maximum takes nothing more, since the room is held to at least 0.
    if (have + CountSjisChars(s) > maxLength)
        TruncateSjisString(s, static_cast<int>(std::max<std::int64_t>(0, maxLength - have)));
    // Only the left side grows, which leaves the caret after the inserted text.
    left += s;
    host_.OnTextInserted();
    SyncModel();
}

void CTextEditCore::CopySelection()
{
    if (anchor == -1)
        return;
    const int caret = CaretIndex();
    std::string text = GetRangeText(std::min(caret, anchor), std::max(caret, anchor));
    if (host_.IsMultiLine())
        text = ToClipboardLineBreaks(text);
    CClipboardWrapper().SetText(text);
}

void CTextEditCore::CutSelection()
{
    if (anchor == -1)
        return;
    // The copy must come first, because DeleteRange removes the text and clears the anchor.
    CopySelection();
    const int caret = CaretIndex();
    DeleteRange(std::min(caret, anchor), std::max(caret, anchor));
}

// The text is filtered before its length is checked, so dropped control bytes use up no room. Even
// when nothing is left to insert, InsertText still removes the selection.
void CTextEditCore::PasteText() { InsertText(FilterPastedText(CClipboardWrapper().GetText(), host_.IsMultiLine())); }

// Without an available input this is false and keys go straight to the box. The candidate list is
// refreshed first, and the composing state is asked for only when that gives false.
bool CTextEditCore::IsComposing() const
{
    CInputStringWrapper input;
    return input.IsAvailable() && (input.UpdateCandidateList() || input.IsIMEComposing());
}

void CTextEditCore::UpdateSelectionHighlight()
{
    CTextSprite* sprite = host_.EditTextSprite();
    if (!sprite)
        return;
    if (anchor == -1 || !host_.HasEditFocus()) {
        sprite->ClearHighlights();
        return;
    }
    const int caret = CaretIndex();
    // Redrawing is skipped while the caret stays put. ClearSelection sets the remembered caret to
    // -1, which no caret index equals, so a new selection is always drawn.
    if (caret == lastHighlightedCaret)
        return;
    const int lo = std::min(caret, anchor), hi = std::max(caret, anchor);
    if (lo != hi) {
        const auto& c = host_.EditModel().color;
        // The sprite takes a start and a count: anchor 5 with caret 2 highlights 3 characters from
        // index 2.
        sprite->SetHighlight(lo, hi - lo, c[0], c[1], c[2]);
    } else {
        sprite->ClearHighlights();
    }
    lastHighlightedCaret = caret;
}

// Comparing the sizes first avoids joining the two halves when they already differ. A cut made by
// the model does not change left and right here; SyncFromModel brings it in.
void CTextEditCore::SyncModel()
{
    CGUIWidgetModel& model = host_.EditModel();
    if (model.text.size() != left.size() + right.size() || model.text != Text())
        model.SetLimitedText(Text());
}

void CTextEditCore::SyncFromModel()
{
    const std::string& text = host_.EditModel().text;
    // The halves are compared in place, without building the joined text. When they match, the
    // split is kept, so the caret does not jump on frames without an outside change.
    if (text.size() == left.size() + right.size() && text.compare(0, left.size(), left) == 0 &&
        text.compare(left.size(), std::string::npos, right) == 0)
        return;
    left.clear();
    right = text;
}

// Answers true once per change, because the text is remembered as reported. Caret moves do not
// count, as only the joined text is compared.
bool CTextEditCore::TakeTextChange()
{
    if (lastReported.size() == left.size() + right.size() && lastReported.compare(0, left.size(), left) == 0 &&
        lastReported.compare(left.size(), std::string::npos, right) == 0)
        return false;
    lastReported = Text();
    return true;
}

void CTextEditCore::KeyDown(int key)
{
    switch (key) {
    case kLeft:
        // At the start of the text nothing happens, and a selection stays as it is.
        if (!left.empty()) {
            right.insert(0, PopLastSjisChar(left));
            if (!shiftHeld)
                ClearSelection();
        }
        return;
    case kRight:
        if (!right.empty()) {
            left += PopFirstSjisChar(right);
            if (!shiftHeld)
                ClearSelection();
        }
        return;
    case kBackspace: {
        if (host_.IsEditLocked())
            return;
        const int caret = CaretIndex();
        if (anchor != -1) {
            // The anchor may lie on either side of the caret; DeleteRange sorts the ends.
            DeleteRange(anchor, caret);
            return;
        }
        // An incomplete two-byte character before the caret stays.
        std::string before = left;
        const std::string last = PopLastSjisChar(before);
        const bool whole =
            !last.empty() && !(last.size() == 1 && platform::text::IsSjisLeadByte(static_cast<unsigned char>(last[0])));
        // With the caret at 3 this removes the character between 2 and 3. For an incomplete or
        // missing character both ends are equal and no text goes.
        DeleteRange(caret, caret - (whole ? 1 : 0));
        return;
    }
    case kDelete: {
        if (host_.IsEditLocked())
            return;
        const int caret = CaretIndex();
        // Covers the selection if there is one, else the character after the caret; at the end of
        // the text the range is empty.
        DeleteRange(anchor != -1 ? anchor : caret, anchor != -1 ? caret : caret + (right.empty() ? 0 : 1));
        return;
    }
    case 'A':
        if (ctrlHeld) {
            // The anchor goes to the start and the caret to the end, so the whole text lies
            // between them.
            anchor = 0;
            left += right;
            right.clear();
            host_.EditModel().SetLimitedText(left);
        }
        return;
    case 'C':
        if (ctrlHeld)
            CopySelection();
        return;
    case 'X':
        // Cutting and pasting need an unlocked box, whereas copying and selecting work in a locked
        // one.
        if (ctrlHeld && !host_.IsEditLocked())
            CutSelection();
        return;
    case 'V':
        if (ctrlHeld && !host_.IsEditLocked())
            PasteText();
        return;
    default: return;
    }
}

void CTextEditCore::KeyHeld(int key)
{
    switch (key) {
    case kShift:
        // An anchor already set is kept, so repeated hold events do not move the start of the
        // selection along with the caret.
        if (anchor == -1)
            anchor = CaretIndex();
        shiftHeld = true;
        return;
    case kCtrl: ctrlHeld = true; return;
    case kLeft:
    case kRight:
    case kBackspace:
    case kDelete:
    // Restarting the blink keeps the caret visible while the key is held.
    case kEnter: blinkTimer = 0; return;
    case kUp:
    case kDown:
        if (host_.IsMultiLine())
            blinkTimer = 0;
        return;
    default: return;
    }
}

void CTextEditCore::KeyUp(int key)
{
    switch (key) {
    case kLeftButton:
        // A click without a drag leaves the anchor on the caret, which is an empty selection and
        // is dropped.
        if (CaretIndex() == anchor)
            ClearSelection();
        return;
    case kShift:
        if (CaretIndex() == anchor)
            ClearSelection();
        shiftHeld = false;
        return;
    case kCtrl: ctrlHeld = false; return;
    default: return;
    }
}

void CTextEditCore::FocusGained()
{
    blinkTimer = 0;
    CInputStringWrapper input;
    input.BeginTextInput();
    input.OpenIME();
    // Taking over the ownership tells a box that loses the focus later to leave this input
    // running.
    g_inputOwner = this;
}

void CTextEditCore::FocusLost()
{
    // A null owner also lets the input be closed, as after the owning box was destroyed. When
    // another box owns it, only this box's own state is cleared.
    if (!g_inputOwner || g_inputOwner == this) {
        CInputStringWrapper input;
        input.CloseIME();
        input.EndInput();
        g_inputOwner = nullptr;
    }
    ClearSelection();
    shiftHeld = ctrlHeld = false;
}

void CTextEditCore::TakeIMEInput(int x, int y, bool accept)
{
    CInputStringWrapper input;
    if (!input.IsAvailable())
        return;
    input.SetCompositionPos(x, y);
    const CCharSpriteProperty& style = host_.EditModel().style;
    input.SetFont(style.GetCharCellSize(), CompositionFaceFor(style.fontType));
    if (accept) {
        const std::string typed = input.GetText();
        if (!typed.empty())
            InsertText(typed);
    }
    // Refused text is cleared as well, or it would be inserted once the box accepts input again.
    input.ClearInputText();
}

void CTextEditCore::AdvanceBlink(int elapsed)
{
    // From 900, 250 ms more gives 150, in the visible half of the period. A negative elapsed time
    // can leave a negative remainder, which is lifted back into range: 100 less 300 ends at 800.
    blinkTimer = int((static_cast<long long>(blinkTimer) + elapsed) % 1000);
    if (blinkTimer < 0)
        blinkTimer += 1000;
}

} // namespace partsengine
