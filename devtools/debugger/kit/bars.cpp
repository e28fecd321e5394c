/*
 * Draws two bars of the debugger's window, a status bar split into text parts and a tool bar of
 * image buttons, each as a picture in its own back buffer. State changes only mark the bar for
 * repainting; the paint handlers then build the whole picture again and show it. The tool bar's
 * layout comes from one method that works out an item's rectangle, which painting, hit testing and
 * tips all use. A clicked button is reported to the parent pane as a WM_COMMAND message with the
 * button's command.
 */
#include "devtools/debugger/kit/bars.h"

#include <algorithm>

#include "devtools/debugger/kit/image_marks.h"
#include "devtools/debugger/kit/split_wnd_lr.h"
#include "platform/text/sjis.h"

namespace debuggerkit {

namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

namespace {

constexpr std::uint32_t kShadow = 0xA0A0A0, kBlack = 0x000000;

// Shows the back buffer of the window's client size, (re)made as needed; false without one.
bool Prepare(CWindow& window, win32only::CDIBSurface& back)
{
    int w = 0, h = 0;
    window.GetClientSize(w, h);
    if (w <= 0 || h <= 0)
        return false;
    // The buffer is remade only when the size differs; it may be reused because both paint
    // handlers first fill it whole.
    if (back.GetWidth() != w || back.GetHeight() != h)
        return back.Create(w, h, 32);
    return back.HasPixel();
}

void Show(PaneHandle pane, win32only::CDIBSurface& back)
{
    ui::ShowPanePicture(pane, back.GetPixelAddress(0, 0), back.GetWidth(), back.GetHeight(), back.GetPitch());
}

} // namespace

bool CStatusWnd::Create(PaneHandle parent)
{
    // Position and height are set before CreateIn; the final place comes from Place, which the
    // owner calls with its own size.
    className = UniqueClassName("DPAnalysis_StatusWnd");
    x = y = 0;
    height = kHeight;
    return CreateIn(parent);
}

std::intptr_t CStatusWnd::OnCreate(PaneHandle, std::uintptr_t, std::intptr_t)
{
    font_.Create(12);
    return 0;
}

void CStatusWnd::SetParts(std::vector<int> rightEdges)
{
    // There is at least one part: an empty list becomes a single edge of -1, one part over the
    // full width.
    if (rightEdges.empty())
        rightEdges.push_back(-1);
    edges_ = std::move(rightEdges);
    // Keeps texts_ as long as edges_, which the paint loop indexes together. Parts that remain
    // keep their text and new ones start empty.
    texts_.resize(edges_.size());
    Invalidate();
}

void CStatusWnd::SetText(int part, const std::string& text)
{
    // A part that does not exist is ignored here, and GetText answers it with an empty string.
    if (part < 0 || part >= GetPartCount())
        return;
    texts_[std::size_t(part)] = text;
    Invalidate();
}

std::string CStatusWnd::GetText(int part) const
{
    return part >= 0 && part < GetPartCount() ? texts_[std::size_t(part)] : std::string();
}

void CStatusWnd::Place(int parentWidth, int parentHeight)
{
    // In a parent lower than the bar, the bar starts at 0 and shrinks to the parent's height.
    Move(0, std::max(parentHeight - kHeight, 0), parentWidth, std::min(kHeight, parentHeight));
}

std::intptr_t CStatusWnd::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (!Prepare(*this, back_))
        return 0;
    const int cw = back_.GetWidth(), ch = back_.GetHeight();
    devkit::FillRect(back_, 0, 0, cw, ch, kFaceColour);
    int left = 0;
    for (int i = 0; i < GetPartCount(); ++i) {
        // A negative edge means the window's right side. In a window 300 wide, the edges 100 and
        // -1 give parts from 0 to 100 and 100 to 300; an edge of 400 is cut to 300, and a part
        // after it gets no room and is skipped.
        const int right = edges_[std::size_t(i)] < 0 ? cw : std::min(edges_[std::size_t(i)], cw);
        if (right > left) {
            // The top line stops 2 pixels short of the edge, which leaves a gap before the next
            // part.
            devkit::FillRect(back_, left, 2, right - 2, 3, kShadow);
            devkit::FillRect(back_, left, 2, left + 1, ch, kShadow);
            font_.Draw(back_, left + 3, (ch - font_.Height()) / 2 + 1, texts_[std::size_t(i)], kBlack);
        }
        // An edge left of the one before it must not move the start back, or the next part would
        // be drawn over an earlier one.
        left = std::max(left, right);
    }
    Show(w, back_);
    return 0;
}

std::vector<ToolButton> CToolBarWnd::DebuggerButtons()
{
    auto button = [](int image, std::uint32_t command, const char* tip) {
        return ToolButton{true, image, command, Sjis(tip), false};
    };
    // A separator has no command or tip and is passed over by the searches for a command. It also
    // shifts the items after it, so an image number is not a position in the list: the button at
    // index 1 has image 0, the one at index 10 image 9.
    const ToolButton separator{true, 0, 0, std::string(), true};
    return {separator,
            button(0, 40036, "一時停止"),
            button(1, 40037, "再開"),
            button(2, 40038, "ｽﾃｯﾌﾟ"),
            button(3, 40039, "1行ｽﾃｯﾌﾟ"),
            button(4, 40041, "1行ｽﾃｯﾌﾟ(System無視)"),
            button(5, 40043, "関数終了まで実行"),
            button(6, 40045, "次の行まで実行"),
            separator,
            button(8, 40049, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄの挿入/削除"),
            button(9, 40051, "全てのﾌﾞﾚｰｸﾎﾟｲﾝﾄの削除")};
}

bool CToolBarWnd::Create(PaneHandle parent, std::vector<ToolButton> buttons)
{
    // Stored before the pane is made, since painting and the tip rectangles below read the list.
    buttons_ = std::move(buttons);
    className = UniqueClassName("DPAnalysis_ToolBar");
    x = y = 0;
    height = kHeight;
    if (!CreateIn(parent))
        return false;
    // The rectangles are worked out once, which is enough because enabling a button does not
    // change its place. Separators and absent buttons get no tip.
    std::vector<ui::PaneTip> tips;
    for (int i = 0; i < int(buttons_.size()); ++i)
        if (!buttons_[std::size_t(i)].separator && buttons_[std::size_t(i)].present)
            tips.push_back(ui::PaneTip{GetItemRect(i), buttons_[std::size_t(i)].tip});
    ui::SetPaneTips(GetHandle(), std::move(tips));
    return true;
}

win::Rect CToolBarWnd::GetItemRect(int index) const
{
    // Adds up the widths of the items before the index, so an absent button takes no room and the
    // next one closes up.
    int left = 0;
    for (int i = 0; i < int(buttons_.size()); ++i) {
        const ToolButton& b = buttons_[std::size_t(i)];
        if (!b.present && !b.separator)
            continue;
        const int w = b.separator ? kSeparatorWidth : kButtonWidth;
        if (i == index)
            return win::Rect{left, 2, left + w, kHeight - 2};
        left += w;
    }
    // An absent button or an index outside the list gives an empty rectangle; HitTest and OnPaint
    // take a width of 0 as a sign to skip it.
    return win::Rect{};
}

int CToolBarWnd::HitTest(int px, int py) const
{
    for (int i = 0; i < int(buttons_.size()); ++i) {
        const win::Rect r = GetItemRect(i);
        // Right and bottom edges are exclusive, so a point on the border of two buttons belongs to
        // the right one. Separators are hit too, and OnLButtonDown sorts them out.
        if (r.Width() > 0 && px >= r.left && px < r.right && py >= r.top && py < r.bottom)
            return i;
    }
    return -1;
}

void CToolBarWnd::EnableButton(std::uint32_t command, bool enabled)
{
    // Changes each button with this command, while IsButtonEnabled answers for the first one and
    // gives false for an unknown command.
    for (ToolButton& b : buttons_)
        if (!b.separator && b.command == command)
            b.enabled = enabled;
    Invalidate();
}

bool CToolBarWnd::IsButtonEnabled(std::uint32_t command) const
{
    for (const ToolButton& b : buttons_)
        if (!b.separator && b.command == command)
            return b.enabled;
    return false;
}

std::intptr_t CToolBarWnd::OnLButtonDown(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    const int hit = HitTest(win::PointX(lparam), win::PointY(lparam));
    // The index is tested before it is used on the list. A separator, a disabled button or a miss
    // leaves -1, so the release that follows does nothing.
    pressed_ = hit >= 0 && !buttons_[std::size_t(hit)].separator && buttons_[std::size_t(hit)].enabled ? hit : -1;
    if (pressed_ >= 0)
        ui::SetPaneCapture(w);
    Invalidate();
    return 0;
}

std::intptr_t CToolBarWnd::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    // Copied and cleared before the command is sent, so a handler that repaints the bar finds no
    // button held down. Releasing elsewhere sends nothing, which lets the user call off a click.
    const int pressed = pressed_;
    pressed_ = -1;
    if (pressed < 0)
        return 0;
    ui::ReleasePaneCapture(w.window);
    Invalidate();
    // A button fires when the button is released over it.
    if (HitTest(win::PointX(lparam), win::PointY(lparam)) == pressed)
        ui::SendPaneMessage(ui::GetParentPane(w), win::WM_COMMAND, buttons_[std::size_t(pressed)].command, 0);
    return 0;
}

std::intptr_t CToolBarWnd::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    if (!Prepare(*this, back_))
        return 0;
    devkit::FillRect(back_, 0, 0, back_.GetWidth(), back_.GetHeight(), kFaceColour);
    for (int i = 0; i < int(buttons_.size()); ++i) {
        const ToolButton& b = buttons_[std::size_t(i)];
        const win::Rect r = GetItemRect(i);
        if (r.Width() <= 0)
            continue;
        if (b.separator) {
            devkit::FillRect(back_, r.left + 3, r.top, r.left + 4, r.bottom, kShadow);
            continue;
        }
        // The pressed face is painted first, as the image goes on top of it.
        if (i == pressed_)
            devkit::FillRect(back_, r.left, r.top, r.right, r.bottom, kShadow);
        const int ix = r.left + (r.Width() - kImageWidth) / 2, iy = r.top + (r.Height() - kImageHeight) / 2;
        DrawImageMark(back_, ix, iy, kImageWidth, kImageHeight, b.image, b.enabled);
    }
    Show(w, back_);
    return 0;
}

} // namespace debuggerkit
