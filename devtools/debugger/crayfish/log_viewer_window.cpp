#include "devtools/debugger/crayfish/log_viewer_window.h"

#include <algorithm>
#include <cstring>

#include "base/bytes/byte_reader.h"
#include "base/bytes/byte_writer.h"
#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "devtools/debugger/crayfish/log_list.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/menu.h"

namespace crayfish {

namespace {

namespace pw = platform::window;
using platform::text::Sjis;

constexpr char kPlacementTag[] = "CFL";
constexpr int kWheelNotch = 120;
constexpr int kWheelLines = 3;

std::string PlacementPath(const std::string& folder) { return common::AddBackslashIfMissing(folder) + kPlacementFileName; }

} // namespace

std::vector<unsigned char> MakePlacementFile(const CPlacement& placement)
{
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
    CPlacement read;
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
    return !folder.empty() && filesystem::ReadFileToBuffer(PlacementPath(folder), bytes) &&
           ParsePlacementFile(bytes.data(), bytes.size(), placement);
}

bool WritePlacement(const std::string& folder, const CPlacement& placement)
{
    return !folder.empty() && filesystem::WriteBufferToFile(MakePlacementFile(placement), PlacementPath(folder));
}

void CScrollState::SetCount(int count)
{
    count_ = count;
    Clamp();
}

void CScrollState::SetPage(int page)
{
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
    position = std::max(position, 0);
    if (position >= GetMax())
        position = GetMax() - 1;
    SetPosition(position);
}

void CScrollState::Clamp()
{
    const int last = std::max(GetMax() - std::max(page_ - 1, 0), 0);
    position_ = std::clamp(position_, 0, last);
}

bool CTextView::CreateFont()
{
    font_.faceName = Sjis("ＭＳ ゴシック");
    font_.size = kFontHeight;
    font_.weight = 400;
    font_.underline = false;
    font_.strikeOut = false;
    return font_.Create() && cell_.Create(kFontHeight, kFontHeight, 8);
}

void CTextView::Release()
{
    font_.Delete();
    cell_.Destroy();
    backBuffer_.Destroy();
}

bool CTextView::Resize(int width, int height)
{
    if (width < 1 || height < 1) {
        backBuffer_.Destroy();
        return false;
    }
    return backBuffer_.Create(width, height, 32);
}

void CTextView::DrawCharacter(std::string_view character, int x, int y, int width)
{
    if (!cell_.HasPixel() || x >= backBuffer_.GetWidth() || x + width <= 0)
        return;
    for (int row = 0; row < cell_.GetHeight(); ++row)
        std::memset(cell_.GetPixelAddress(0, row), 0, std::size_t(cell_.GetWidth()));
    font_.TextOut(cell_, 0, 0, character);
    for (int row = 0; row < kFontHeight; ++row) {
        const unsigned char* ink = cell_.GetPixelAddress(0, row);
        for (int column = std::max(0, -x); column < width; ++column) {
            unsigned char* p = backBuffer_.GetPixelAddress(x + column, y + row);
            if (!p)
                break;
            if (ink[column])
                p[0] = p[1] = p[2] = 0;
        }
    }
}

void CTextView::Paint(const CLogList* log, int firstLine, int firstColumn)
{
    if (!backBuffer_.HasPixel())
        return;
    backBuffer_.FillColor(255, 255, 255);
    if (!log)
        return;
    const int height = backBuffer_.GetHeight();
    const std::vector<std::string>& lines = log->GetLines();
    const std::size_t onScreen = std::size_t(height / kFontHeight + 1);
    const std::size_t first = std::size_t(std::max(firstLine, 0));
    for (std::size_t i = first; i < lines.size() && i - first < onScreen; ++i) {
        const int y = int(i - first) * kFontHeight;
        std::int64_t x = kMargin - std::int64_t(std::max(firstColumn, 0)) * (kFontHeight / 2);
        for (platform::text::CSjisCursor c(lines[i]); !c.AtEnd() && x < backBuffer_.GetWidth(); c.Next()) {
            const int width = c.IsDoubleByte() ? kFontHeight : kFontHeight / 2;
            if (x + width > 0)
                DrawCharacter(c.Char(), int(x), y, width);
            x += width;
        }
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < kMargin && x < backBuffer_.GetWidth(); ++x) {
            unsigned char* p = backBuffer_.GetPixelAddress(x, y);
            p[0] = p[1] = p[2] = 255;
        }
}

CLogViewerWindow::CLogViewerWindow() = default;

CLogViewerWindow::~CLogViewerWindow()
{
    window_.Destroy();
}

bool CLogViewerWindow::Create(const std::string& caption, const std::string& folder, InstanceHandle instance)
{
    caption_ = caption;
    folder_ = folder;

    // The menu: "File" with save and close, "Window" with auto scroll.
    namespace ui = platform::ui;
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
    ReadPlacement(folder_, placement);
    window_.SetClassName("CrayfishLogViewerWindowClass");
    window_.SetWindowName(caption_);
    window_.SetStyle(win32only::WS_OVERLAPPEDWINDOW | win32only::WS_VISIBLE);
    window_.SetPosition(placement.left, placement.top);
    // The placement is the whole window's: the menu strip lies above the client area.
    window_.SetClientSize(placement.width, placement.height - pw::GetMetrics().menuStripHeight);
    window_.SetCallback(this);
    if (!window_.Create(instance))
        return false;
    ui::SetWindowMenu(window_.GetHandle(), bar);
    int width = 0, height = 0;
    if (pw::GetClientSize(window_.GetHandle(), width, height))
        WindowProc(window_.GetHandle(), pw::WM_SIZE, 0, pw::MakeLong(std::uint32_t(width), std::uint32_t(height)));
    return true;
}

void CLogViewerWindow::UpdateCounts()
{
    hScroll_.SetCount(log_ ? int(std::min<std::size_t>(log_->GetLongest(), INT32_MAX)) : 0);
    vScroll_.SetCount(log_ ? int(std::min<std::size_t>(log_->GetLineCount(), INT32_MAX)) : 0);
}

void CLogViewerWindow::ScrollToEnd()
{
    if (vScroll_.GetMax() > 0)
        vScroll_.SetPosition(vScroll_.GetMax());
}

void CLogViewerWindow::Refresh()
{
    if (!Exists())
        return;
    UpdateCounts();
    if (setting_ && setting_->autoScroll)
        ScrollToEnd();
    Repaint();
}

void CLogViewerWindow::Repaint()
{
    textView_.Paint(log_, vScroll_.GetPosition(), hScroll_.GetPosition());
    pw::Invalidate(window_.GetHandle());
}

std::intptr_t CLogViewerWindow::WindowProc(pw::Handle window, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam)
{
    switch (message) {
    case pw::WM_CREATE:
        textView_.Release();
        if (!textView_.CreateFont())
            return -1;
        UpdateCounts();
        if (menu_)
            menu_->SetRadioCheck(kAutoScrollCommand, setting_ && setting_->autoScroll);
        return 0;
    case pw::WM_SIZE: {
        const int width = int(pw::LowWord(std::uintptr_t(lparam)));
        const int height = int(pw::HighWord(std::uintptr_t(lparam)));
        hScroll_.SetPage(width / (CTextView::kFontHeight / 2));
        vScroll_.SetPage(height / CTextView::kFontHeight);
        textView_.Resize(width, height);
        return 0;
    }
    case pw::WM_PAINT:
        Repaint();
        return 0;
    case pw::WM_DESTROY: {
        pw::Rect rect;
        if (pw::GetWindowRect(window, rect))
            WritePlacement(folder_, CPlacement{rect.left, rect.top, rect.Width(), rect.Height()});
        textView_.Release();
        return 0;
    }
    case pw::WM_COMMAND:
        switch (pw::LowWord(wparam)) {
        case kCloseCommand: window_.Destroy(); break;
        case kAutoScrollCommand:
            if (menu_ && setting_) {
                const bool on = !menu_->IsChecked(kAutoScrollCommand);
                menu_->SetRadioCheck(kAutoScrollCommand, on);
                setting_->autoScroll = on;
                platform::ui::RedrawMenuBar(window);
            }
            break;
        default: break;
        }
        return 0;
    case pw::WM_MOUSEWHEEL: {
        const int delta = static_cast<std::int16_t>(pw::HighWord(wparam));
        vScroll_.Request(vScroll_.GetPosition() + delta / kWheelNotch * -kWheelLines);
        Repaint();
        return 0;
    }
    case pw::WM_KEYDOWN:
        switch (wparam) {
        case pw::VK_PRIOR: vScroll_.Request(vScroll_.GetPosition() - vScroll_.GetPage()); break;
        case pw::VK_NEXT: vScroll_.Request(vScroll_.GetPosition() + vScroll_.GetPage()); break;
        case pw::VK_LEFT: hScroll_.Request(hScroll_.GetPosition() - 1); break;
        case pw::VK_UP: vScroll_.Request(vScroll_.GetPosition() - 1); break;
        case pw::VK_RIGHT: hScroll_.Request(hScroll_.GetPosition() + 1); break;
        case pw::VK_DOWN: vScroll_.Request(vScroll_.GetPosition() + 1); break;
        default: break;
        }
        Repaint();
        return 0;
    default: return pw::DefaultProcedure(window, message, wparam, lparam);
    }
}

} // namespace crayfish
