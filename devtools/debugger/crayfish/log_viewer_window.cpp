/*
 * Shows the script's log in a window of its own and keeps that window's place in a small file
 * between runs. The outer window owns the menu and a child pane; the pane passes size, wheel, key
 * and scroll messages back to its owner. Those change two scroll states, which are then copied to
 * the pane's bars and read when the text is drawn into a back buffer that the pane shows as a
 * picture. After the log has changed, Refresh must be called, as the scroll ranges are not taken
 * from the log while painting. The log and the setting are borrowed pointers, and either may be
 * null.
 */
#include "devtools/debugger/crayfish/log_viewer_window.h"

#include <algorithm>
#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"
#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "devtools/debugger/crayfish/log_list.h"
#include "devtools/kit/cell_text.h"
#include "devtools/kit/window_geometry.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "base/common/format.h"
#include "platform/clock/clock.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "services/libraries/file_dialog.h"

namespace crayfish {

namespace {

namespace pw = platform::window;
using platform::text::Sjis;

constexpr char kPlacementTag[] = "CFL";
constexpr int kWheelNotch = 120;
constexpr int kWheelLines = 3;

std::string PlacementPath(const std::string& folder)
{
    return common::AddBackslashIfMissing(folder) + kPlacementFileName;
}

} // namespace

std::vector<unsigned char> MakePlacementFile(const CPlacement& placement)
{
    // The order written here is the order ParsePlacementFile reads, so the two must change
    // together.
    bytes::CByteWriter writer;
    writer.WriteString(kPlacementTag)
        .WriteInt(0)
        .WriteInt(placement.left)
        .WriteInt(placement.top)
        .WriteInt(placement.width)
        .WriteInt(placement.height);
    return writer.GetBuffer();
}

bool ParsePlacementFile(const unsigned char* data, std::size_t size, CPlacement& placement)
{
    bytes::CByteReader reader(data, size);
    std::string tag;
    std::int32_t version = -1;
    // Read into a local first, so that a file ending after, say, the width cannot leave the caller
    // with half a placement.
    CPlacement read;
    // The conditions run left to right, each read moving the reader on, so the tag and the version
    // are checked before any edge is read. Bytes after the height are not looked at.
    if (!reader.ReadString(tag) || tag != kPlacementTag || !reader.ReadInt(version) || version != 0 ||
        !reader.ReadInt(read.left) || !reader.ReadInt(read.top) || !reader.ReadInt(read.width) ||
        !reader.ReadInt(read.height))
        return false;
    placement = read;
    return true;
}

bool ReadPlacement(const std::string& folder, CPlacement& placement)
{
    std::vector<unsigned char> bytes;
    // The folder is tested first: with an empty one no path is built and no file is touched.
    return !folder.empty() && filesystem::ReadFileToBuffer(PlacementPath(folder), bytes) &&
        ParsePlacementFile(bytes.data(), bytes.size(), placement);
}

bool WritePlacement(const std::string& folder, const CPlacement& placement)
{
    return !folder.empty() && filesystem::WriteBufferToFile(MakePlacementFile(placement), PlacementPath(folder));
}

void CScrollState::SetCount(int count)
{
    // A smaller count can leave the position past the new end, so it is clamped again; after a
    // cleared log it falls back to 0.
    count_ = count;
    Clamp();
}

void CScrollState::SetPage(int page)
{
    // A negative page counts as 0, and Clamp treats 0 like a page of 1. A larger page can pull the
    // position back, since fewer first lines then fill the view.
    page_ = std::max(page, 0);
    Clamp();
}

void CScrollState::SetPosition(int position)
{
    position_ = position;
    Clamp();
}

void CScrollState::Request(int position)
{
    // With 100 items the maximum is 99: a request for 99 or 500 becomes 98, and the clamp then
    // lowers it further when the page is larger than 2. With no items the maximum is 0, the
    // request becomes -1 and the clamp brings it back to 0.
    position = std::max(position, 0);
    if (position >= GetMax())
        position = GetMax() - 1;
    SetPosition(position);
}

void CScrollState::Clamp()
{
    // The last position is the one whose page ends at the maximum: 100 items and a page of 20 give
    // 99 - 19 = 80, showing items 80 to 99. When the page is larger than the count the outer max
    // holds it at 0, which also keeps the bounds of std::clamp in order.
    const int last = std::max(GetMax() - std::max(page_ - 1, 0), 0);
    position_ = std::clamp(position_, 0, last);
}

bool CTextView::CreateFont() { return font_.Create(kFontHeight, 400); }

void CTextView::Release() { backBuffer_.Destroy(); }

bool CTextView::Resize(int width, int height)
{
    // A window without area has no buffer; Paint and Repaint test for its pixels and then draw and
    // show nothing.
    if (width < 1 || height < 1) {
        backBuffer_.Destroy();
        return false;
    }
    // The buffer is kept when the size is unchanged; Paint fills it white before each drawing, so
    // old pixels do not matter.
    if (backBuffer_.HasPixel() && backBuffer_.GetWidth() == width && backBuffer_.GetHeight() == height)
        return true;
    return backBuffer_.Create(width, height, 32);
}

void CTextView::Paint(const CLogList* log, int firstLine, int firstColumn)
{
    if (!backBuffer_.HasPixel())
        return;
    // Filled before the log is tested, so a window without a log shows plain white instead of an
    // earlier picture.
    backBuffer_.FillColor(255, 255, 255);
    if (!log)
        return;
    const int width = backBuffer_.GetWidth();
    const int height = backBuffer_.GetHeight();
    const std::vector<std::string>& lines = log->GetLines();
    // One line more than fits whole, for the part line at the bottom: a height of 100 gives 6 + 1
    // = 7 lines, the last starting at y 96.
    const std::size_t onScreen = std::size_t(height / kFontHeight + 1);
    const std::size_t first = std::size_t(std::max(firstLine, 0));
    for (std::size_t i = first; i < lines.size() && i - first < onScreen; ++i) {
        const int y = int(i - first) * kFontHeight;
        // Each character alone in its cell, whatever the face's advances.
        std::int64_t x = kMargin - std::int64_t(std::max(firstColumn, 0)) * (kFontHeight / 2);
        // Every line is walked from its first character, even when scrolled sideways, because only
        // the walk tells which bytes form a two-byte character. With firstColumn 3, x starts at 4
        // - 24 = -20: half-width characters at -20 and -12 are passed over, and the one at -4 is
        // drawn in part. The 64-bit x keeps a large column times 8 from overflowing.
        for (platform::text::CSjisCursor c(lines[i]); !c.AtEnd() && x < width; c.Next()) {
            const int cell = c.IsDoubleByte() ? kFontHeight : kFontHeight / 2;
            if (x + cell > 0)
                font_.DrawChar(backBuffer_, int(x), y, c.Char(), 0x000000);
            x += cell;
        }
    }
    // Done last, to wipe out what characters scrolled partly off to the left have left in the
    // margin.
    devkit::FillRect(backBuffer_, 0, 0, kMargin, height, 0xFFFFFF);
}

// Hands the messages of the text area to the window, which holds all the state. It keeps a
// reference to its owner, so it must not outlive it.
class CLogViewerWindow::CTextPane final : public debuggerkit::CWindow {
public:
    explicit CTextPane(CLogViewerWindow& owner) : owner_(owner) {}

protected:
    std::intptr_t OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override
    {
        // The size message packs the client width in the low word and the height in the high word.
        owner_.PaneSize(int(pw::LowWord(std::uintptr_t(lparam))), int(pw::HighWord(std::uintptr_t(lparam))));
        return 0;
    }
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override
    {
        owner_.Repaint();
        return 0;
    }
    std::intptr_t OnMouseWheel(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override
    {
        owner_.PaneWheel(wparam);
        return 0;
    }
    std::intptr_t OnKeyDown(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override
    {
        owner_.PaneKey(wparam);
        return 0;
    }
    std::intptr_t OnVScroll(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override
    {
        owner_.ScrollBy(owner_.vScroll_, std::uint32_t(pw::LowWord(wparam)), pw::ScrollPosition(wparam));
        return 0;
    }
    std::intptr_t OnHScroll(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override
    {
        owner_.ScrollBy(owner_.hScroll_, std::uint32_t(pw::LowWord(wparam)), pw::ScrollPosition(wparam));
        return 0;
    }

private:
    CLogViewerWindow& owner_;
};

CLogViewerWindow::CLogViewerWindow() = default;

CLogViewerWindow::~CLogViewerWindow()
{
    // Destroyed here, while this object is still whole, so that OnDestroy of this class can still
    // run and use folder_ and textView_. The pane goes after the window it lies in.
    Destroy();
    pane_.reset();
}

bool CLogViewerWindow::Create(const std::string& caption, const std::string& folder, InstanceHandle)
{
    caption_ = caption;
    folder_ = folder;

    // The menu: "File" with save and close, "Window" with auto scroll.
    namespace ui = platform::ui;
    // The menu is made before the window, because OnCreate sets the auto scroll mark in menu_.
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle file = ui::CreatePopupMenu();
    ui::MenuHandle view = ui::CreatePopupMenu();
    ui::InsertItem(file, -1, Sjis("名前を付けて保存(A)..."), kSaveCommand);
    ui::InsertItem(file, -1, Sjis("閉じる(&C)"), kCloseCommand);
    ui::InsertItem(view, -1, Sjis("自動ｽｸﾛｰﾙ(&S)"), kAutoScrollCommand);
    ui::InsertSubMenu(bar, -1, Sjis("ﾌｧｲﾙ(&F)"), file);
    ui::InsertSubMenu(bar, -1, Sjis("ｳｨﾝﾄﾞｳ(&W)"), view);
    menu_ = std::make_unique<win32only::CMenu>(bar, true);

    CPlacement placement;
    // The result is not needed: on failure the placement keeps its defaults, 640 by 480 at the top
    // left.
    ReadPlacement(folder_, placement);
    className = "CrayfishLogViewerWindowClass";
    title = caption_;
    style = win32only::WS_OVERLAPPEDWINDOW | win32only::WS_VISIBLE;
    x = placement.left;
    y = placement.top;
    // The placement is the whole window's: the menu strip lies above the client area.
    width = placement.width;
    // OnDestroy adds the strip back before saving; without this pair the window would change
    // height each time it is opened and closed.
    height = placement.height - pw::GetMetrics().menuStripHeight;
    if (!CreateTopLevel())
        return false;
    ui::SetWindowMenu(GetWindow(), bar);
    ui::SetDevWindowBackground(GetWindow(), 0xFFFFFF);
    UpdateBars();
    int clientWidth = 0, clientHeight = 0;
    // The pane was made 0 by 0, so it is laid out here at the client size, through the same path
    // as a later resize.
    if (GetClientSize(clientWidth, clientHeight))
        OnSize(debuggerkit::CWindow::GetHandle(), 0,
               pw::MakeLong(std::uint32_t(clientWidth), std::uint32_t(clientHeight)));
    return true;
}

void CLogViewerWindow::UpdateCounts()
{
    // Limited to INT32_MAX because the scroll states count in int. Without a log both counts are
    // 0, which puts both positions at 0.
    hScroll_.SetCount(log_ ? int(std::min<std::size_t>(log_->GetLongest(), INT32_MAX)) : 0);
    vScroll_.SetCount(log_ ? int(std::min<std::size_t>(log_->GetLineCount(), INT32_MAX)) : 0);
}

void CLogViewerWindow::UpdateBars()
{
    if (!pane_ || !pane_->Exists())
        return;
    const auto set = [&](std::uint32_t which, const CScrollState& state) {
        const platform::ui::ScrollInfo info{0, state.GetMax(), state.GetPage(), state.GetPosition(), 0};
        platform::ui::SetPaneScrollInfo(pane_->GetHandle(), which, info, pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS);
    };
    set(pw::SB_HORZ, hScroll_);
    set(pw::SB_VERT, vScroll_);
}

void CLogViewerWindow::ScrollToEnd()
{
    if (vScroll_.GetMax() > 0)
        vScroll_.SetPosition(vScroll_.GetMax());
    UpdateBars();
}

void CLogViewerWindow::Refresh()
{
    if (!Exists())
        return;
    // The counts come first, since ScrollToEnd goes by the maximum they give. Without auto scroll
    // the position stays where it is unless the log became too short for it.
    UpdateCounts();
    if (setting_ && setting_->autoScroll)
        ScrollToEnd();
    UpdateBars();
    Repaint();
}

void CLogViewerWindow::Repaint()
{
    if (!pane_ || !pane_->Exists())
        return;
    // Draws from the scroll states and not from the bars, so the states must be up to date before
    // this is called.
    textView_.Paint(log_, vScroll_.GetPosition(), hScroll_.GetPosition());
    win32only::CDIBSurface& buffer = textView_.GetBackBuffer();
    if (buffer.HasPixel())
        platform::ui::ShowPanePicture(pane_->GetHandle(), buffer.GetPixelAddress(0, 0), buffer.GetWidth(),
                                      buffer.GetHeight(), buffer.GetPitch());
    pw::InvalidateContents(GetWindow());
}

std::intptr_t CLogViewerWindow::OnCreate(debuggerkit::PaneHandle window, std::uintptr_t, std::intptr_t)
{
    // Returning -1 from here refuses the window, as WM_CREATE does in Win32. The counts are set at
    // the end because the log may have been filled before the window existed.
    textView_.Release();
    if (!textView_.CreateFont())
        return -1;
    pane_ = std::make_unique<CTextPane>(*this);
    pane_->className = "CrayfishLogViewerText";
    pane_->x = pane_->y = 0;
    pane_->width = pane_->height = 0;
    if (!pane_->CreateIn(window))
        return -1;
    platform::ui::SetPaneFocus(pane_->GetHandle());
    UpdateCounts();
    if (menu_)
        menu_->SetRadioCheck(kAutoScrollCommand, setting_ && setting_->autoScroll);
    return 0;
}

std::intptr_t CLogViewerWindow::OnSize(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    // Only the pane is moved; the pages, the back buffer and the repaint follow from the size
    // message the pane itself gets, through PaneSize.
    if (pane_)
        pane_->Move(0, 0, int(pw::LowWord(std::uintptr_t(lparam))), int(pw::HighWord(std::uintptr_t(lparam))));
    return 0;
}

void CLogViewerWindow::PaneSize(int clientWidth, int clientHeight)
{
    // Pages count whole cells: a client area of 640 by 400 gives 80 columns and 25 lines. They are
    // set before the repaint because they may move the positions it draws from.
    hScroll_.SetPage(clientWidth / (CTextView::kFontHeight / 2));
    vScroll_.SetPage(clientHeight / CTextView::kFontHeight);
    textView_.Resize(clientWidth, clientHeight);
    UpdateBars();
    Repaint();
}

void CLogViewerWindow::PaneWheel(std::uintptr_t wparam)
{
    // The cast keeps the sign: a high word of 0xFF88 is -120, one notch towards the user, and
    // gives -1 * -3 = 3 lines down. The division drops part notches, so a delta of 60 moves
    // nothing.
    const int delta = static_cast<std::int16_t>(pw::HighWord(wparam));
    vScroll_.Request(vScroll_.GetPosition() + delta / kWheelNotch * -kWheelLines);
    UpdateBars();
    Repaint();
}

void CLogViewerWindow::PaneKey(std::uintptr_t wparam)
{
    // Steps below 0 or past the end need no test here, as Request limits them.
    switch (wparam) {
    case pw::VK_PRIOR: vScroll_.Request(vScroll_.GetPosition() - vScroll_.GetPage()); break;
    case pw::VK_NEXT: vScroll_.Request(vScroll_.GetPosition() + vScroll_.GetPage()); break;
    case pw::VK_LEFT: hScroll_.Request(hScroll_.GetPosition() - 1); break;
    case pw::VK_UP: vScroll_.Request(vScroll_.GetPosition() - 1); break;
    case pw::VK_RIGHT: hScroll_.Request(hScroll_.GetPosition() + 1); break;
    case pw::VK_DOWN: vScroll_.Request(vScroll_.GetPosition() + 1); break;
    default: break;
    }
    UpdateBars();
    Repaint();
}

std::intptr_t CLogViewerWindow::OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t)
{
    // The restored place, also of a window closed maximised or minimised; its
    // height is the window's own, the menu strip included.
    devkit::WindowGeometry place;
    // Must run while the window still exists, as its geometry is asked for. If that fails, the
    // file from the last close is left as it is.
    if (devkit::RestoredGeometry(GetWindow(), place))
        WritePlacement(folder_,
                       CPlacement{place.x, place.y, place.width, place.height + pw::GetMetrics().menuStripHeight});
    textView_.Release();
    return 0; // the game goes on
}

std::intptr_t CLogViewerWindow::OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    switch (pw::LowWord(wparam)) {
    case kSaveCommand: SaveLog(); break;
    case kCloseCommand: Destroy(); break;
    case kAutoScrollCommand:
        if (menu_ && setting_) {
            // The menu's mark is the state that is flipped, and the setting follows it. Turning it
            // on does not scroll at once; the next Refresh does.
            const bool on = !menu_->IsChecked(kAutoScrollCommand);
            menu_->SetRadioCheck(kAutoScrollCommand, on);
            setting_->autoScroll = on;
            platform::ui::RedrawMenuBar(GetWindow());
        }
        break;
    default: break;
    }
    return 0;
}

void CLogViewerWindow::ScrollBy(CScrollState& bar, std::uint32_t request, int trackPosition)
{
    // One switch serves both bars, since in Win32 the horizontal requests have the same values as
    // the vertical ones. Any other request, such as the end of a scroll, returns without a
    // repaint.
    switch (request) {
    case pw::SB_LINEUP:
    case pw::SB_TOP: bar.Request(bar.GetPosition() - 1); break;
    case pw::SB_LINEDOWN:
    case pw::SB_BOTTOM: bar.Request(bar.GetPosition() + 1); break;
    case pw::SB_PAGEUP: bar.Request(bar.GetPosition() - bar.GetPage()); break;
    case pw::SB_PAGEDOWN: bar.Request(bar.GetPosition() + bar.GetPage()); break;
    case pw::SB_THUMBTRACK: bar.Request(trackPosition); break;
    default: return;
    }
    UpdateBars();
    Repaint();
}

void CLogViewerWindow::SaveLog()
{
    // The time is taken before the dialog opens, so the proposed name carries the moment the
    // command was given.
    platform::clock::LocalTime now{};
    platform::clock::LocalTimeNow(now);
    filedialog::CSaveFileDlg dialog;
    dialog.SetOwner(GetWindow());
    dialog.AddFilter(Sjis("ﾃｷｽﾄﾌｧｲﾙ (*.txt)"), "*.txt");
    dialog.AddFilter(Sjis("すべてのﾌｧｲﾙ (*.*)"), "*.*");
    dialog.EndFilters();
    dialog.SetInitialFolder(folder_.c_str());
    dialog.SetFileName(MakeLogFileName(now).c_str());
    // Without a log the dialog is still shown, but nothing is written and no message follows.
    if (!dialog.Show() || !log_)
        return;
    const std::string path = dialog.FileName();
    const bool saved = log_->SaveToFile(path);
    char text[1024];
    common::FormatBounded(text, sizeof text,
                          saved ? Sjis("【 %s 】\n保存しました") : Sjis("【 %s 】\n保存に失敗しました"), path.c_str());
    platform::ui::MessageBoxRequest request;
    request.owner = GetWindow();
    // The caption and the text are held as Shift-JIS, while the message box takes UTF-8.
    request.caption = platform::text::CP932ToUTF8(caption_);
    request.text = platform::text::CP932ToUTF8(text);
    platform::ui::ShowMessageBox(request);
}

} // namespace crayfish
