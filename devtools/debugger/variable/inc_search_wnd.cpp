#include "devtools/debugger/variable/inc_search_wnd.h"

#include "devtools/debugger/variable/var_document.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/dev_window.h"

namespace dpvariable {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFF;
} // namespace

bool CIncSearchWnd::Create(PaneHandle tabWindow)
{
    className = UniqueClassName("DPVariable_IncSearch");
    x = y = 0;
    width = height = 1;
    paneStyle.border = 1;
    text_.clear();
    leadWaiting_ = false;
    CreateIn(tabWindow);
    return true;
}

std::intptr_t CIncSearchWnd::OnCreate(PaneHandle, std::uintptr_t, std::intptr_t)
{
    font_.Create(12);
    return 0;
}

std::intptr_t CIncSearchWnd::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    if (cw <= 0 || ch <= 0 || ((back_.GetWidth() != cw || back_.GetHeight() != ch) && !back_.Create(cw, ch, 32)))
        return 0;
    devkit::FillRect(back_, 0, 0, cw, ch, kWhite);
    // The end of a long text stays in view, as an edit scrolls to its caret.
    const int room = std::max(cw / std::max(font_.Height() / 2, 1) - 1, 0);
    std::size_t from = 0;
    if (int(text_.size()) > room)
        for (platform::text::CSjisCursor c(text_); !c.AtEnd() && int(text_.size() - c.Offset()) > room; c.Next())
            from = c.Offset() + c.Length();
    const int at = 1 + font_.Draw(back_, 1, (ch - font_.Height()) / 2, std::string_view(text_).substr(from), 0);
    if (ui::GetPaneFocus(w.window) == w)
        devkit::FillRect(back_, at, 1, at + 1, ch - 1, 0);
    ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(), back_.GetPitch());
    return 0;
}

std::intptr_t CIncSearchWnd::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    ui::SetPaneFocus(w);
    Invalidate();
    return 0;
}

std::intptr_t CIncSearchWnd::OnChar(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    const unsigned code = unsigned(wparam);
    if (code == 8) { // backspace takes the last character, both bytes of a wide one
        std::size_t last = 0;
        bool any = false;
        for (platform::text::CSjisCursor c(text_); !c.AtEnd(); c.Next()) {
            last = c.Offset();
            any = true;
        }
        if (!any)
            return 0;
        text_.erase(last);
        leadWaiting_ = false;
    } else if (leadWaiting_) {
        // The second byte of a wide character: the text changes once, whole.
        text_ += char(code & 0xFF);
        leadWaiting_ = false;
    } else if (code >= 0x20 && code <= 0xFF && code != 0x7F) {
        const bool lead = platform::text::IsSjisLeadByte(static_cast<unsigned char>(code));
        if (text_.size() + (lead ? 2 : 1) > kMaxText)
            return 0;
        text_ += char(code);
        if (lead) {
            leadWaiting_ = true;
            Invalidate();
            return 0;
        }
    } else {
        return 0;
    }
    Changed();
    return 0;
}

void CIncSearchWnd::SetText(const std::string& text)
{
    text_ = FitFormatBuffer(text);
    leadWaiting_ = false;
    Changed();
}

void CIncSearchWnd::Changed()
{
    Invalidate();
    if (Exists())
        ui::SendPaneMessage(ui::GetParentPane(GetHandle()), pw::WM_COMMAND,
                            std::uintptr_t(kEnUpdate) << 16 | std::uintptr_t(kControlId), 0);
}

} // namespace dpvariable
