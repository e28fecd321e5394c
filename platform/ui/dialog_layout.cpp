#include "platform/ui/dialog_layout.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

#include "platform/ui/imgui_surface.h"

namespace platform::ui {

namespace {

// Smaller than this a text is hard to read: what is still too wide is clipped at the control.
constexpr float kMinScale = 0.75f;
// A label keeps clear of its button's frame (the default button's border is 2 pixels).
constexpr float kLabelMargin = 2.0f;

float FitScale(float textWidth, float room)
{
    if (textWidth <= room || textWidth <= 0.0f)
        return 1.0f;
    return std::max(kMinScale, std::max(room, 0.0f) / textWidth);
}

} // namespace

float DialogTextWidth(const std::string& utf8, const DialogBaseUnits& base)
{
    const ImFont* font = UiFont();
    if (!font || font->FontSize <= 0.0f)
        return 0.0f;
    const ImVec2 size = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, utf8.data(), utf8.data() + utf8.size());
    return size.x * DialogLineHeight(base) / font->FontSize;
}

float DialogTextHeight(const std::string& utf8, const DialogBaseUnits& base, float wrapWidth)
{
    const ImFont* font = UiFont();
    if (!font || font->FontSize <= 0.0f)
        return DialogLineHeight(base);
    // Measured at the font's own size: the wrap width shrinks as the font is scaled down to the dialog's.
    const float scale = DialogLineHeight(base) / font->FontSize;
    const ImVec2 size =
        font->CalcTextSizeA(font->FontSize, FLT_MAX, wrapWidth / scale, utf8.data(), utf8.data() + utf8.size());
    return size.y * scale;
}

ControlTextLayout LayoutControlText(ControlKind kind, const PixelRect& rect, float textWidth, float lineHeight,
                                    float buttonPadding)
{
    ControlTextLayout layout;
    const float x = float(rect.x), y = float(rect.y), width = float(rect.width), height = float(rect.height);
    switch (kind) {
    case ControlKind::Static:
        if (textWidth > width && height >= 2.0f * lineHeight) {
            layout.wrap = true;
            layout.box = {x, y, width, height};
            return layout;
        }
        layout.scale = FitScale(textWidth, width);
        layout.box = {x, y, textWidth * layout.scale, lineHeight * layout.scale};
        return layout;
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        layout.scale = FitScale(textWidth, width - 2.0f * kLabelMargin);
        const float w = textWidth * layout.scale, h = lineHeight * layout.scale;
        // The toolkit centres the label between its paddings: an inset no wider than the room left.
        layout.padding = std::clamp((width - w) / 2.0f, 0.0f, buttonPadding);
        layout.box = {x + std::max(layout.padding, (width - w) / 2.0f), y + (height - h) / 2.0f, w, h};
        return layout;
    }
    default: layout.box = {x, y, textWidth, lineHeight}; return layout;
    }
}

} // namespace platform::ui
