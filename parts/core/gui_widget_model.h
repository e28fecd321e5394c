#pragma once
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "parts/core/events.h"
#include "parts/sprites/char_sprite_property.h"

namespace partsengine {

// The values a widget's model keeps until the widgets are built: one layout
// for every widget type, so that every widget's record has the same form,
// each type reading the fields it has. The models of the types below add the
// operations in which they differ.
struct CGUIWidgetModel {
    CGUIWidgetModel() = default;
    CGUIWidgetModel(const CGUIWidgetModel&) = default;
    CGUIWidgetModel& operator=(const CGUIWidgetModel&) = default;
    virtual ~CGUIWidgetModel() = default;

    // Defaults of a fresh widget of the type.
    static CGUIWidgetModel ForType(int type);

    // Stores a changed value and tells the observer (notify) or only stores it.
    template <class T>
    void Set(T& field, const T& value, bool notify = true)
    {
        if (field == value)
            return;
        field = value;
        if (notify)
            Notify();
    }
    void Notify() const
    {
        if (observer)
            observer->OnModelUpdate();
    }
    // Both together; the inner height (height less the margin) follows.
    virtual void SetSize(int width, int height);
    void SetText(const std::string& text) { Set(this->text, text); }
    // Text boxes: the text and its limit in Shift-JIS characters.
    void SetLimitedText(const std::string& text);
    void SetMaxLength(int length);
    // Scroll bars and the list box's own bar: the position is held to
    // 0..max(total - visible, 0); the ratio follows (1 for a zero range).
    void SetRange(int total, int visible);
    void SetPosition(int position);
    void SetPositionRatio(float ratio);

    int width = 0;
    int height = 0;
    bool draggable = false;
    bool enabled = true; // buttons: the script calls it the spare flag
    bool pixelDetection = false;
    std::array<int, 3> color{200, 200, 200};
    CCharSpriteProperty style;
    int cursorSound = 0;
    int clickSound = 0;
    std::string cgName;                 // combo boxes: the first name
    std::vector<std::string> partNames; // derived from cgName
    std::string text;                   // combo boxes: the second name
    int textAlign = 5;
    int charSpacing = 0;
    int lineSpacing = 0;
    bool showLabel = false;
    bool checked = false;
    // Scroll bars, and the list box's own bar.
    int x = 0;
    int y = 0;
    int buttonLength1 = 24;
    int buttonLength2 = 24;
    int total = 100;
    int visible = 1;
    int position = 0;
    float ratio = 0.0f;
    int step = 1;
    // Text boxes.
    int margin = 6;
    int innerHeight = 0;
    int maxLength = 2000;
    bool readOnly = false;
    int scriptValue = 0;
    int scriptValue2 = 0;
    // List and combo boxes.
    int itemHeight = 16;
    int listValueA = 8;
    int listValueB = 2;
    int scrollPos = 0;
    std::vector<std::string> items;
    int selection = -1;
    int cursorIndex = -1;
    // Layout boxes.
    int layoutMode = 1;
    bool wrap = false;
    int lengthLimit = 200;
    int layoutOrigin = 1;
    std::array<int, 4> margins{};
    // Radio-button boxes.
    std::vector<int> members;

    // The view; not saved.
    IUpdateEvent* observer = nullptr;

protected:
    // Stores the base name and derives the part names by appending each suffix.
    void SetCGNameWithSuffixes(const std::string& name, std::initializer_list<const char*> suffixes);
};

class CGUIButtonModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // Normal, on, down and disabled pictures.
    void SetCGName(const std::string& name);
};

class CGUICheckBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // Normal, on and down pictures, unchecked and checked.
    void SetCGName(const std::string& name);
};

class CGUIVScrollbarModel final : public CGUIWidgetModel {
public:
    // Up and down buttons, bar and background.
    void SetCGName(const std::string& name);
};

class CGUIHScrollbarModel final : public CGUIWidgetModel {
public:
    // Left and right buttons, bar and background.
    void SetCGName(const std::string& name);
};

class CGUITextBoxModel final : public CGUIWidgetModel {
public:
    // The font size follows both: height less the margin.
    void SetSize(int width, int height) override;
    void SetTextStyle(const CCharSpriteProperty& s);
};

class CGUIListBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // Before the index held to 0..count; the selection stays.
    void InsertItem(int index, const std::string& text);
    // Out of range: nothing.
    void SetItemText(int index, const std::string& text);
    // Out of range: nothing; else the item before it is selected.
    void RemoveItem(int index);
    // min(index, count - 1), -1 when negative.
    void Select(int index);
};

class CGUIComboBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
};

class CGUIMultiTextBoxModel final : public CGUIWidgetModel {
public:
    void SetTextStyle(const CCharSpriteProperty& s) { Set(style, s); }
    // The horizontal and vertical scroll bars' base names and the background.
    void SetCGName(const std::string& name);
};

class CGUILayoutBoxModel final : public CGUIWidgetModel {};

class CGUIRadioButtonBoxModel final : public CGUIWidgetModel {
public:
    // The first occurrence; the observer is told only when one went.
    void RemoveMember(int number);
};

// Cuts Shift-JIS text to at most n characters; n of 0 or less empties it.
void TruncateSjisString(std::string& text, int n);

} // namespace partsengine
