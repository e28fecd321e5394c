/*
 * Shows a pane of fixed-cell text: a derived class supplies the lines, and this code scrolls,
 * composes and presents them. The scroll bars hold the only record of the first line and column,
 * so drawing reads the position back from them and scrolling ends in a repaint. OnSize keeps the
 * back buffer at the client size, and Compose fills it row by row through DrawLine and
 * FillBackground before it is shown. DrawLine can hand its text to DrawColouredText, which colours
 * it by token.
 */
#include "devtools/debugger/kit/text_child_wnd.h"

#include <algorithm>

#include "devtools/kit/dev_messages.h"
#include "platform/text/sjis_cursor.h"

namespace debuggerkit {

namespace ui = platform::ui;
namespace win = platform::window;

namespace {
// The values are 0xRRGGBB, so blue sits in the low byte.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kKeywordBlue = 0x0000FF, kSpecialGreen = 0x008000;

// Digits are not word bytes: "ab1" gives the tokens "ab" and "1", so IsKeyword is not asked about
// a name with a digit in it.
bool IsWordByte(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
} // namespace

CTextChildWnd::CTextChildWnd(const TextPaneMetrics& metrics) : metrics_(metrics) { paneStyle.border = 1; }

bool CTextChildWnd::Create(PaneHandle parent, const std::string& classPrefix)
{
    // The font is made before the pane, so it is ready for the first paint.
    SetFontSize(metrics_.lineHeight);
    className = UniqueClassName(classPrefix);
    return CreateIn(parent);
}

void CTextChildWnd::SetFontSize(int size)
{
    // At 2 or more, the half-width cell (height / 2) is at least one pixel. Scroll pages and
    // picture are not refreshed here; a caller changing the size of a live pane has to see to
    // both.
    metrics_.lineHeight = std::max(size, 2);
    font_.Create(metrics_.lineHeight);
}

int CTextChildWnd::GetFirstLine() const
{
    ui::ScrollInfo info;
    return ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info) ? info.pos : 0;
}

int CTextChildWnd::GetFirstColumn() const
{
    ui::ScrollInfo info;
    return ui::GetPaneScrollInfo(GetHandle(), win::SB_HORZ, info) ? info.pos : 0;
}

int CTextChildWnd::GetVisibleRows() const
{
    int w = 0, h = 0;
    GetClientSize(w, h);
    // With the default 16 + 1 pixels a row, a height of 100 gives 5 rows; the partly visible sixth
    // is not counted.
    return h / (metrics_.lineHeight + metrics_.lineGap);
}

void CTextChildWnd::UpdateVScroll(int page)
{
    if (!Exists())
        return;
    // The maximum is the last line's index, not the count. The current position goes back in
    // because SIF_POS is set, and a 0 here would jump to the top.
    ui::ScrollInfo info{0, GetLineCount() - 1, page, GetFirstLine(), 0};
    ui::SetPaneScrollInfo(GetHandle(), win::SB_VERT, info, win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS);
}

void CTextChildWnd::UpdateHScroll(int page)
{
    if (!Exists())
        return;
    ui::ScrollInfo info{0, GetColumnCount() - 1 + metrics_.extraColumns, page, GetFirstColumn(), 0};
    ui::SetPaneScrollInfo(GetHandle(), win::SB_HORZ, info, win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS);
}

void CTextChildWnd::EnsureVisible(int line, bool onlyWhenHidden)
{
    if (!Exists())
        return;
    ui::ScrollInfo info;
    ui::GetPaneScrollInfo(GetHandle(), win::SB_VERT, info);
    // This test uses the page last stored in the bar, while the centring below measures the client
    // area afresh.
    if (onlyWhenHidden && line >= info.pos && line < info.pos + info.page)
        return;
    const int page = GetVisibleRows();
    const ui::ScrollInfo centred{0, GetLineCount() - 1, page, std::max(0, line - page / 2), 0};
    ui::SetPaneScrollInfo(GetHandle(), win::SB_VERT, centred, win::SIF_RANGE | win::SIF_PAGE | win::SIF_POS);
    Invalidate();
}

void CTextChildWnd::Scroll(std::uint32_t bar, std::uint32_t request)
{
    ui::ScrollInfo info;
    if (!ui::GetPaneScrollInfo(GetHandle(), bar, info))
        return;
    info.pos = devkit::ScrollTarget(info, request);
    ui::SetPaneScrollInfo(GetHandle(), bar, info, win::SIF_POS);
    Invalidate();
}

std::intptr_t CTextChildWnd::OnVScroll(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    Scroll(win::SB_VERT, std::uint32_t(wparam & 0xFFFF));
    return 0;
}

std::intptr_t CTextChildWnd::OnHScroll(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    Scroll(win::SB_HORZ, std::uint32_t(wparam & 0xFFFF));
    return 0;
}

std::intptr_t CTextChildWnd::OnMouseWheel(PaneHandle w, std::uintptr_t wparam, std::intptr_t)
{
    // Three lines a notch, whatever the delta.
    const auto delta = std::int16_t(std::uint16_t((wparam >> 16) & 0xFFFF));
    // The delta is signed, hence the 16-bit cast: 0xFF88 is -120 and scrolls down. Sending
    // WM_VSCROLL takes the same path as the bar itself.
    const std::uint32_t request = delta < 0 ? win::SB_LINEDOWN : win::SB_LINEUP;
    for (int i = 0; i < 3; ++i)
        ui::SendPaneMessage(w, win::WM_VSCROLL, request, 0);
    return 0;
}

std::intptr_t CTextChildWnd::OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    const int w = int(lparam & 0xFFFF), h = int((lparam >> 16) & 0xFFFF);
    // A zero size, as when minimised, keeps the old buffer.
    if (w > 0 && h > 0 && (back_.GetWidth() != w || back_.GetHeight() != h))
        back_.Create(w, h, 32); // without one the next WM_SIZE tries again
    UpdateVScroll(h / (metrics_.lineHeight + metrics_.lineGap));
    // A column is half the line height wide: 640 pixels at height 16 make a page of 80.
    UpdateHScroll(w / std::max(metrics_.lineHeight / 2, 1));
    Invalidate();
    return 0;
}

void CTextChildWnd::FillBackground(int, win32only::CDIBSurface& target, int left, int right, int top, int bottom)
{
    devkit::FillRect(target, left, top, right, bottom, kWhite);
}

void CTextChildWnd::Compose()
{
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    // Without a buffer of exactly the client size nothing is composed, and earlier contents stay
    // as they are.
    if (!back_.HasPixel() || back_.GetWidth() != cw || back_.GetHeight() != ch)
        return;
    SetTextColorCached(kBlack);
    const int row = metrics_.lineHeight + metrics_.lineGap;
    const int visible = ch / row;
    const int first = GetFirstLine();
    // Pixels scrolled off to the left: column 3 at height 16 gives 24.
    const int offset = GetFirstColumn() * metrics_.lineHeight / 2;
    const int last = std::min(GetLineCount(), first + visible);
    for (int r = 0; first + r < last; ++r) {
        const int line = first + r, top = r * row;
        // Nothing clears the row beforehand, so DrawLine answers for the pixels under its own
        // text.
        const int width = DrawLine(back_, line, metrics_.margin - offset, top);
        // The margin is filled after the text, because a row scrolled sideways starts left of it
        // and would show there.
        if (metrics_.margin > 0)
            FillBackground(line, back_, 0, metrics_.margin, top, top + row);
        FillBackground(line, back_, metrics_.lineHeight * width / 2 + metrics_.margin - offset, cw, top, top + row);
        if (metrics_.lineGap > 0)
            FillBackground(line, back_, 0, cw, top + metrics_.lineHeight, top + row);
    }
    // The difference is negative when the first line lies past the end, as after the text shrinks;
    // the whole area then turns white.
    devkit::FillRect(back_, 0, std::max(last - first, 0) * row, cw, ch, kWhite);
    DrawOverlay(back_);
}

void CTextChildWnd::Redraw()
{
    Compose();
    if (back_.HasPixel())
        ui::ShowPanePicture(GetHandle(), back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(),
                            back_.GetPitch());
    if (Exists())
        platform::window::InvalidateContents(GetWindow());
}

std::intptr_t CTextChildWnd::OnPaint(PaneHandle w, std::uintptr_t, std::intptr_t)
{
    Compose();
    if (back_.HasPixel())
        ui::ShowPanePicture(w, back_.GetPixelAddress(0, 0), back_.GetWidth(), back_.GetHeight(), back_.GetPitch());
    return 0;
}

std::intptr_t CTextChildWnd::OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t)
{
    back_.Destroy();
    return 0;
}

std::size_t CTextChildWnd::NextToken(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return text.size();
    // The length is written even when the answer is false; the single-character case below relies
    // on it.
    auto wordAt = [&](std::size_t at, std::size_t& length) {
        platform::text::CSjisCursor c(text, at);
        length = c.Length();
        return c.IsDoubleByte() || (length == 1 && IsWordByte(static_cast<unsigned char>(c.Byte())));
    };
    std::size_t length = 0;
    // Advancing by at least 1 keeps callers' loops from standing still.
    if (!wordAt(pos, length))
        return pos + std::max<std::size_t>(length, 1);
    while (pos < text.size() && wordAt(pos, length))
        pos += length;
    return pos;
}

void CTextChildWnd::DrawColouredText(std::string_view text, win32only::CDIBSurface& target, int px, int py)
{
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    const int half = metrics_.lineHeight / 2;
    int column = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = NextToken(text, pos);
        const std::uint32_t before = colour_;
        const std::uint32_t tokenColour = IsKeyword(text.substr(pos, end - pos)) ? kKeywordBlue : before;
        // The text is cut at the token's end but not its start, so offsets passed to IsSpecialChar
        // count from the start of the text.
        for (platform::text::CSjisCursor c(text.substr(0, end), pos); !c.AtEnd(); c.Next()) {
            SetTextColorCached(IsSpecialChar(c.Offset()) ? kSpecialGreen : tokenColour);
            if (c.Byte() == '\t') {
                // Tab stops lie every 4 columns: from column 5 the next is 8, three half cells on.
                // The gap itself is not painted.
                const int next = (column / 4 + 1) * 4;
                px += (next - column) * half;
                column = next;
                continue;
            }
            px += font_.DrawChar(target, px, py, c.Char(), colour_);
            column += int(c.Length());
        }
        // Restores the caller's colour, which the next token takes as its default.
        SetTextColorCached(before);
        pos = end;
    }
}

} // namespace debuggerkit
