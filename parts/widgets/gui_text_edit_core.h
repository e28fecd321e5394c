#pragma once
#include <string>
#include <string_view>

#include "parts/core/gui_widget_model.h"

namespace partsengine {

class CGUIComponent;
class CTextSprite;

// Shift-JIS character helpers of the text boxes. A lead byte cut off by the
// end of the text is a character of one byte, as the project's scanner reads it.
int CountSjisChars(std::string_view text);
// Byte length of the first n characters (all of the text when it has fewer).
std::size_t SjisCharsOffset(std::string_view text, int n);
// Removes and returns the first character; an empty text gives an empty result.
std::string PopFirstSjisChar(std::string& text);
// Removes and returns the last character; an empty text gives an empty result.
std::string PopLastSjisChar(std::string& text);
// What a paste keeps: printable bytes and bytes from 0x80 up; a tab becomes a
// space; a line feed a space, or itself when lines are kept; other control bytes go.
std::string FilterPastedText(std::string_view text, bool keepLineFeeds);
// Every line feed not after a carriage return becomes carriage return + line feed.
std::string ToClipboardLineBreaks(std::string_view text);
// The IME face for a style's font type.
std::string CompositionFaceFor(int fontType);
// The style becomes the sprite engine's current text property; then the
// width of one character in it.
void UseTextStyle(const CCharSpriteProperty& style);
int MeasureSjisChar(std::string_view character);
// The sum of the widths of the characters, each measured alone, in the engine's current style.
int MeasureSjisTextWidth(std::string_view text);

// What the editing core needs of the box that holds it.
class ITextEditHost {
public:
    virtual CGUIWidgetModel& EditModel() = 0;
    virtual bool IsMultiLine() const = 0;
    // A read-only single-line box refuses edits by key, clipboard and IME.
    virtual bool IsEditLocked() const = 0;
    virtual bool HasEditFocus() = 0;
    // The text sprite that draws the highlight; null when there is none.
    virtual CTextSprite* EditTextSprite() = 0;
    // Characters before or at the caret were removed.
    virtual void OnCharsDeleted(const std::string&) {}
    // Text was inserted at the caret.
    virtual void OnTextInserted() {}

protected:
    ~ITextEditHost() = default;
};

// The editing state and operations the single- and multi-line text boxes
// share: the text left and right of the caret, the selection anchor, the
// keys, the clipboard, the IME and the synchronisation with the model.
class CTextEditCore {
public:
    static constexpr int kLeftButton = 1;
    static constexpr int kBackspace = 0x08;
    static constexpr int kEnter = 0x0D;
    static constexpr int kShift = 0x10;
    static constexpr int kCtrl = 0x11;
    static constexpr int kLeft = 0x25;
    static constexpr int kUp = 0x26;
    static constexpr int kRight = 0x27;
    static constexpr int kDown = 0x28;
    static constexpr int kDelete = 0x2E;

    explicit CTextEditCore(ITextEditHost& host) : host_(host) {}
    ~CTextEditCore();
    CTextEditCore(const CTextEditCore&) = delete;
    CTextEditCore& operator=(const CTextEditCore&) = delete;

    // Back to a new box's editing state.
    void Reset()
    {
        shiftHeld = ctrlHeld = false;
        anchor = lastHighlightedCaret = -1;
        blinkTimer = 0;
        left.clear(), right.clear(), lastReported.clear();
    }
    std::string Text() const { return left + right; }
    int CaretIndex() const { return CountSjisChars(left); }
    bool HasSelection() const { return anchor != -1; }
    void ClearSelection() { anchor = lastHighlightedCaret = -1; }

    std::string GetRangeText(int a, int b) const;
    void DeleteRange(int a, int b);
    void InsertText(std::string s);
    void CopySelection();
    void CutSelection();
    void PasteText();
    // Whether the IME is busy: its candidate list is open or it composes.
    bool IsComposing() const;
    void UpdateSelectionHighlight();

    // After an edit: the model takes the text, cut to its maximum length.
    void SyncModel();
    // Each shown frame: a text the model holds that differs (the script's, or
    // a cut) replaces the edited one, the caret at its start.
    void SyncFromModel();
    // Each frame: whether the text changed since the last report (event 21 is due).
    bool TakeTextChange();

    // The keys both boxes handle alike (Left, Right, Backspace, Delete, Ctrl+A/C/X/V).
    void KeyDown(int key);
    // Shift, Ctrl and the editing keys while held.
    void KeyHeld(int key);
    void KeyUp(int key);
    // Focus gained: the text input starts for this box. Focus lost: it ends,
    // unless another box has started it since (the multi-line box notices its
    // loss in its update, after the input pass gave the focus on).
    void FocusGained();
    void FocusLost();
    // The IME composes at (x, y) in the style's cell size; what it has
    // collected goes in at the caret unless refused, and is cleared either way.
    void TakeIMEInput(int x, int y, bool accept);
    // Wraps at a second so the sum never overflows; only its phase is read.
    void AdvanceBlink(int elapsed);
    bool CaretBlinkOn() const { return blinkTimer % 1000 < 500; }

    bool shiftHeld = false;
    bool ctrlHeld = false;
    int anchor = -1;
    int lastHighlightedCaret = -1;
    int blinkTimer = 0;
    std::string left;
    std::string right;
    std::string lastReported;

private:
    ITextEditHost& host_;
};

} // namespace partsengine
