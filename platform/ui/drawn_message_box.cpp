#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/text/sjis.h"
#include "platform/ui/dialog_layout.h"
#include "platform/ui/drawn_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/window/main_thread.h"

// Message boxes as drawn dialogs: the box runs the nested pump of the drawn
// dialogs, so that its owner and the other windows keep painting and
// answering the window manager while it is up.
namespace platform::ui {

namespace {

// The layout in dialog units, as the system lays its boxes out.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
constexpr int kMinWidth = 120;
constexpr int kFontPoints = 9;
// A longer line wraps; a taller text scrolls in a read-only view of this
// height, as wide as its longest line and the view's frame and scroll bar (pixels).
constexpr float kMaxTextWidth = 560.0f;
constexpr float kMaxTextHeight = 560.0f;
constexpr float kViewFrame = 28.0f;
constexpr int kTextId = 0xFFFF;
// The room a title bar takes beside its caption (pixels): the window's icon
// on one side, the manager's buttons on the other, twice the wider side, as
// a centred caption keeps clear of it on both. A bold title font is about
// this much wider than the dialog's. A caption longer than a line of text
// may be cut, as such a line wraps.
constexpr float kTitleBarButtons = 120.0f;
constexpr float kBoldTitle = 1.2f;

// What Escape and closing the box without a button answer: the box's way out.
MessageAnswer WayOut(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
    }
}

std::intptr_t BoxProcedure(CDialogWindow* dialog, unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == WM_INITDIALOG) {
        dialog->SetUserData(lparam);
        return 1;
    }
    const auto* buttons = reinterpret_cast<const MessageButtons*>(dialog->UserData());
    if (!buttons)
        return 0;
    if (message == WM_CLOSE) {
        dialog->EndDialog(std::intptr_t(WayOut(*buttons)));
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (int(wparam & 0xFFFF)) {
    case kOkCommand: dialog->EndDialog(std::intptr_t(MessageAnswer::Ok)); break;
    case kCancelCommand: dialog->EndDialog(std::intptr_t(WayOut(*buttons))); break;
    case kIdYes: dialog->EndDialog(std::intptr_t(MessageAnswer::Yes)); break;
    case kIdNo: dialog->EndDialog(std::intptr_t(MessageAnswer::No)); break;
    default: break;
    }
    return 0;
}

int PixelsToUnitsX(const DialogBaseUnits& base, float pixels) { return int(std::ceil(pixels * 4.0f / float(base.x))); }
int PixelsToUnitsY(const DialogBaseUnits& base, float pixels) { return int(std::ceil(pixels * 8.0f / float(base.y))); }

// The text above, the buttons centred below it, the first the default.
DialogTemplate BoxTemplate(const MessageBoxRequest& request)
{
    using text::Sjis;
    std::vector<std::pair<int, const char*>> buttons;
    switch (request.buttons) {
    case MessageButtons::Ok: buttons = {{kOkCommand, "OK"}}; break;
    case MessageButtons::OkCancel: buttons = {{kOkCommand, "OK"}, {kCancelCommand, Sjis("キャンセル")}}; break;
    case MessageButtons::YesNo: buttons = {{kIdYes, Sjis("はい")}, {kIdNo, Sjis("いいえ")}}; break;
    }
    const DialogBaseUnits base = BaseUnitsFor(kFontPoints);
    // One unit more than the text needs: the units' rounding never cuts it.
    const float lineWidth = std::min(DialogTextWidth(request.text, base), kMaxTextWidth);
    int textWidth = PixelsToUnitsX(base, lineWidth) + 1;
    const float textHeightPixels = DialogTextHeight(request.text, base, float(DialogUnitsToPixelsX(base, textWidth)));
    const bool scrolls = textHeightPixels > kMaxTextHeight;
    if (scrolls)
        textWidth = PixelsToUnitsX(base, lineWidth + kViewFrame);
    const int textHeight = PixelsToUnitsY(base, std::min(textHeightPixels, kMaxTextHeight)) + (scrolls ? 0 : 1);
    const int buttonsWidth = int(buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;

    DialogTemplate box;
    box.caption = text::UTF8ToCP932(request.caption);
    box.fontPoints = kFontPoints;
    // As wide as its caption needs, as the system's boxes are: the title is never cut.
    const float captionPixels = std::min(DialogTextWidth(request.caption, base) * kBoldTitle, kMaxTextWidth);
    const int captionWidth = PixelsToUnitsX(base, captionPixels + kTitleBarButtons);
    box.width = std::max({textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin, kMinWidth, captionWidth});
    box.controls.push_back({scrolls ? ControlKind::ReadOnlyEdit : ControlKind::Static, kTextId,
                            text::UTF8ToCP932(request.text), kMargin, kMargin, box.width - 2 * kMargin, textHeight});
    const int buttonsTop = kMargin + textHeight + kMargin;
    int x = (box.width - buttonsWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        box.controls.push_back({i == 0 ? ControlKind::DefaultButton : ControlKind::Button, buttons[i].first,
                                buttons[i].second, x, buttonsTop, kButtonWidth, kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    box.height = buttonsTop + kButtonHeight + kMargin;
    return box;
}

class CDrawnMessageBox final : public IMessageBoxBackend {
public:
    MessageAnswer Show(const MessageBoxRequest& request) override
    {
        // Windows and their GL contexts belong to the main thread: a box asked
        // by another thread is shown there, as every other box is. When the
        // main thread serves no more (its window closing or gone), the box
        // takes its way out at once; its text still reaches standard error.
        if (!window::IsMainThread()) {
            MessageAnswer answer = WayOut(request.buttons);
            if (!window::CallOnMainThread([&] { answer = Show(request); }))
                HeadlessMessageBoxBackend().Show(request);
            return answer;
        }
        MessageButtons buttons = request.buttons;
        const auto answer = RunDrawnDialog(BoxTemplate(request), request.owner, &BoxProcedure,
                                           reinterpret_cast<std::intptr_t>(&buttons), std::intptr_t(WayOut(buttons)));
        if (!answer)
            return SdlMessageBoxBackend().Show(request);
        return MessageAnswer(*answer);
    }
};

} // namespace

IMessageBoxBackend& DrawnMessageBoxBackend()
{
    static CDrawnMessageBox backend;
    return backend;
}

} // namespace platform::ui
