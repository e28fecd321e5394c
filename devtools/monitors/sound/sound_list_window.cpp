/*
 * Draws the sound inspector's two panes: the channel list with its caption row, and the
 * explanation of one row's volume. Each pane draws into an off-screen surface made on WM_SIZE,
 * asks for a paint only when that drawing changed, and shows the surface on WM_PAINT. Fonts are
 * made on WM_CREATE. A failed font or surface sets failed_, after which Refresh or Update answers
 * false, and their caller has to act on that.
 */
#include "devtools/monitors/sound/sound_list_window.h"

#include "base/usernotice/message_box.h"
#include "devtools/monitors/sound/sound_settings.h"
#include "platform/text/sjis.h"

namespace dpsound {

namespace {

namespace ui = platform::ui;
namespace win = platform::window;
using platform::text::Sjis;

constexpr std::uint32_t kHeaderBackground = 0xB4B4B4; // COLORREF

const char* const kCaptions[CSoundTable::kColumns] = {
    "　チャンネル　", "　音楽番号　", "　サウンドグループ　", "　状態　", "　Volume　", "　再生位置　", "　　長さ　　",
};

// A font of the pane made; a failure is told and fails the pane.
template <class WithFont>
bool MadeFont(WithFont& part, bool& failed)
{
    if (part.CreateFont())
        return true;
    failed = true;
    ShowErrorMessage("%s", Sjis("フォントの生成に失敗しました"));
    return false;
}

} // namespace

// The filter loaded here is written back on WM_DESTROY, together with the geometry.
CSoundListWindow::CSoundListWindow() : inspectorkit::CWindow("DPSoundListWindow") { table_.Filter() = LoadShows(); }

std::intptr_t CSoundListWindow::WindowProc(inspectorkit::PaneHandle window, std::uint32_t message,
                                           std::uintptr_t wparam, std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE: return OnCreate(window);
    case win::WM_DESTROY: {
        devkit::SaveGeometry(kListWindowGeometry, {GetLeft(), GetTop(), GetWidth(), GetHeight()}, kRegistryKey);
        SaveShows(table_.Filter());
        return 0;
    }
    case win::WM_SIZE:
        OnSize(int(win::LowWord(std::uintptr_t(lparam))), int(win::HighWord(std::uintptr_t(lparam))));
        return 0;
    case win::WM_PAINT: Paint(); return 0;
    case win::WM_LBUTTONDOWN: {
        // The mouse state takes the message first, because the caption test and clickY below read
        // its x and y.
        scroll_.mouse.OnMessage(window, message, wparam, lparam);
        const int column = header_.HitTest(scroll_.hbar.GetPosition(), scroll_.mouse.x, scroll_.mouse.y);
        if (column >= 0)
            table_.ClickCaption(column);
        // View coordinates start under the 24-pixel header: a click at y 40 becomes 16, and one at
        // y 10 on the captions becomes -14.
        view_.clickY = scroll_.mouse.y - kHeaderHeight;
        return 0;
    }
    default:
        // Refresh serves as the redraw here too, so scrolling also counts towards its
        // every-second-call reading of the engine.
        if (scroll_.Route(window, message, wparam, lparam, [this] { Refresh(); }))
            return 0;
        return DefWindowProc(window, message, wparam, lparam);
    }
}

std::intptr_t CSoundListWindow::OnCreate(inspectorkit::PaneHandle window)
{
    scroll_.Attach(window);
    // Creation still answers 0 after a font failure; the window goes on existing with failed_ set
    // until the caller of Refresh sees false.
    if (!MadeFont(view_, failed_))
        return 0;
    view_.margin = kMargin;
    header_.textHeight = CSoundTable::kLineHeight;
    if (!MadeFont(header_, failed_))
        return 0;
    header_.leftMargin = kMargin;
    header_.background = kHeaderBackground;
    for (const char* caption : kCaptions)
        header_.AddTab(Sjis(caption));
    return 0;
}

void CSoundListWindow::OnSize(int width, int height)
{
    // A zero width, as a minimized window reports, keeps the old surfaces; so does a height that
    // leaves no room under the header.
    if (width == 0)
        return;
    const int viewHeight = height - kHeaderHeight;
    if (viewHeight <= 0)
        return;
    if (!scroll_.SetPages(GetHandle(), viewHeight / CSoundTable::kLineHeight, width, width, height))
        return;
    if (view_.CreateSurface(GetHandle(), width, viewHeight) &&
        header_.CreateSurface(GetHandle(), width, kHeaderHeight) && picture_.Create(width, height, 32))
        Refresh();
    else
        failed_ = true;
}

int CSoundListWindow::ClientHeight() const
{
    int width = 0, height = 0;
    ui::GetPaneClientSize(GetHandle(), width, height);
    return height;
}

bool CSoundListWindow::Refresh()
{
    if (failed_)
        return false;
    // The ranges change only when the table reports a refresh, and they are updated before the
    // scroll positions are read for drawing.
    if (table_.Refresh()) {
        scroll_.vbar.range = table_.VerticalRange();
        scroll_.hbar.range = CSoundTable::HorizontalRange();
        scroll_.vbar.UpdateInfo();
        scroll_.hbar.UpdateInfo();
    }
    const int first = scroll_.vbar.GetPosition(), scroll = scroll_.hbar.GetPosition();
    // These are pointers to rows, not copies. They are taken anew on each call that gets this far,
    // so RowOnLine answers for the lines drawn last.
    shown_ = table_.ShownRows(first, ClientHeight());
    std::vector<std::string> lines;
    lines.reserve(shown_.size());
    for (const CSoundData* row : shown_)
        lines.push_back(row->GetRowText());
    // Both parts are drawn before the results are combined; calling them inside the || would skip
    // the captions whenever the rows had changed.
    const bool rows = view_.Draw(lines, scroll, scroll_.mouse.y - kHeaderHeight, scroll_.mouse.down);
    const bool captions = header_.Draw(scroll, scroll_.mouse.inside, scroll_.mouse.x, scroll_.mouse.y);
    if (rows || captions)
        ui::InvalidatePane(GetHandle());
    return true;
}

// A selected line can lie outside the shown rows, for example when the filter has shortened the
// list, hence the check at both ends.
const CSoundData* CSoundListWindow::RowOnLine(int line) const
{
    return line >= 0 && line < int(shown_.size()) ? shown_[std::size_t(line)] : nullptr;
}

void CSoundListWindow::Paint()
{
    if (!picture_.HasPixel())
        return;
    // Header and view are joined off screen first, so the pane is shown from one complete picture.
    devkit::Blit(header_.GetBackBuffer(), picture_, 0, 0);
    devkit::Blit(view_.GetBackBuffer(), picture_, 0, kHeaderHeight);
    inspectorkit::ShowBackBuffer(GetHandle(), picture_);
}

bool CVolumeView::CreateSurface(int width, int height)
{
    // A new surface holds no text yet. Without forgetting the last drawing, Draw would take
    // unchanged lines as already drawn and leave it blank.
    drawn_.Forget();
    return back_.Create(width, height, 32);
}

bool CVolumeView::Draw(const std::vector<std::string>& lines, int hx, int vy)
{
    // The surface is tested first, so lines are not compared with the last drawing while there is
    // nothing to draw on.
    if (!back_.HasPixel() || !drawn_.Changed({hx, vy, lines}))
        return false;
    devkit::FillRect(back_, 0, 0, back_.GetWidth(), back_.GetHeight(), kBackground);
    for (int i = 0; i < int(lines.size()); ++i)
        font_.Draw(back_, margin - hx, margin + (i - vy) * COptionWindow::kLineHeight, lines[std::size_t(i)], 0x000000);
    return true;
}

COptionWindow::COptionWindow() : inspectorkit::CWindow("DPOptionWindow") {}

std::intptr_t COptionWindow::WindowProc(inspectorkit::PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        scroll_.Attach(window);
        if (!MadeFont(view_, failed_))
            return 0;
        view_.margin = kMargin;
        return 0;
    case win::WM_DESTROY: return 0;
    case win::WM_SIZE: {
        const int width = int(win::LowWord(std::uintptr_t(lparam))),
                  height = int(win::HighWord(std::uintptr_t(lparam)));
        if (width <= 0 || height <= 0)
            return 0;
        // The vertical page is in whole lines: a height of 242 gives 242 / 16 = 15.
        if (!scroll_.SetPages(window, height / kLineHeight, width, width, height))
            return 0;
        if (view_.CreateSurface(width, height))
            Redraw();
        else
            failed_ = true;
        return 0;
    }
    case win::WM_PAINT: inspectorkit::ShowBackBuffer(window, view_.GetBackBuffer()); return 0;
    default:
        if (scroll_.Route(window, message, wparam, lparam, [this] { Redraw(); }))
            return 0;
        return DefWindowProc(window, message, wparam, lparam);
    }
}

bool COptionWindow::Update(const CSoundData* row)
{
    if (failed_)
        return false;
    lines_ = VolumeLines(row);
    // Counted in bytes: a double-byte Shift-JIS character counts as two half-width cells.
    textWidth_ = row ? int(row->GetChainText().size()) : 0;
    Redraw();
    return true;
}

void COptionWindow::Redraw()
{
    scroll_.vbar.range = int(lines_.size()) + 1;
    // Each byte takes half a line height, 8 pixels, with four cells to spare: 40 bytes give (40 +
    // 4) * 8 = 352 pixels.
    scroll_.hbar.range = (textWidth_ + 4) * (kLineHeight / 2);
    scroll_.vbar.UpdateInfo();
    scroll_.hbar.UpdateInfo();
    if (view_.Draw(lines_, scroll_.hbar.GetPosition(), scroll_.vbar.GetPosition()))
        ui::InvalidatePane(GetHandle());
}

} // namespace dpsound
