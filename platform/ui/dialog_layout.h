#pragma once
#include <string>

#include "platform/ui/dialog_units.h"
#include "platform/ui/dialog_window.h"

// Where a drawn dialog puts a control's text. The templates were laid out for
// a narrower face than the one drawn, so a text wider than its room is drawn
// smaller until it fits: never cut at the control's edge, nor wrapped onto a
// line the control has no room for (under the next control).
namespace platform::ui {

// A text's box in the dialog's client pixels.
struct TextBox {
    float x = 0, y = 0, width = 0, height = 0;
};

struct ControlTextLayout {
    float scale = 1.0f;   // of the dialog font
    float padding = 0.0f; // a button's label inset from its left and right edges
    bool wrap = false;    // a static with room for more lines wraps at its width
    TextBox box;
};

// Width of a text (UTF-8) in the dialog font of these base units, in pixels.
float DialogTextWidth(const std::string& utf8, const DialogBaseUnits& base);
// Height of a line of the dialog font.
inline float DialogLineHeight(const DialogBaseUnits& base) { return float(base.y - 1); }
// Height of a text (UTF-8) in the dialog font wrapped at wrapWidth pixels, as a wrapping static draws it.
float DialogTextHeight(const std::string& utf8, const DialogBaseUnits& base, float wrapWidth);

// The layout of a static's or a button's text (other kinds: at the dialog
// font, left at the control's place). buttonPadding is the inset a button
// keeps when its label leaves room for it.
ControlTextLayout LayoutControlText(ControlKind kind, const PixelRect& rect, float textWidth, float lineHeight,
                                    float buttonPadding);

} // namespace platform::ui
