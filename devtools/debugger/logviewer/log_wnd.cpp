#include "devtools/debugger/logviewer/log_wnd.h"

#include <algorithm>
#include <cstdint>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/logviewer/log_page_wnd.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/clipboard.h"

namespace dplogviewer {

namespace {

using platform::text::CSjisCursor;

// Colours are 0xRRGGBB, as devkit draws them.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kSelected = 0xFFC8C8;

void Put(unsigned char* p, std::uint32_t rgb)
{
    p[0] = std::uint8_t(rgb);
    p[1] = std::uint8_t(rgb >> 8);
    p[2] = std::uint8_t(rgb >> 16);
}

// Whether a point lies in the rows of a cell whose top is y.
bool InRow(CPoint p, int y) { return y <= p.y && p.y <= y + kLineHeight; }

} // namespace

bool IsCellSelected(std::int64_t x, std::int64_t width, int y, CPoint a, CPoint e)
{
    const std::int64_t right = x + width;
    const std::int64_t m = x + width * 4 / 5; // four fifths in, rounded down (widths are positive)
    const int bottom = y + kLineHeight;
    if ((a.y < y && bottom < e.y) || (e.y < y && bottom < a.y))
        return true;
    const bool anchorIn = InRow(a, y);
    const bool endIn = InRow(e, y);
    if (anchorIn && endIn)
        return (m >= a.x && right <= e.x) || (right <= a.x && m >= e.x);
    if (anchorIn)
        return (e.y > bottom && m >= a.x) || (e.y < y && right <= a.x);
    if (endIn)
        return (a.y < y && right <= e.x) || (a.y > bottom && m >= e.x);
    return false;
}

CLogWnd::CLogWnd(std::string caption, std::string saveFolder)
    : caption_(std::move(caption)),
      saveFolder_(std::move(saveFolder))
{}

CLogWnd::~CLogWnd() { DestroyWindow(); }

void CLogWnd::AddText(const char* text)
{
    log_.Append(text);
    if (window_)
        window_->Refresh();
}

void CLogWnd::Clear()
{
    log_.Clear();
    if (window_)
        window_->RefreshCleared();
}

void CLogWnd::RemoveLines()
{
    log_.lines.clear();
    if (window_)
        window_->RedrawPage();
}

bool CLogWnd::CreateWindowIn(platform::ui::PaneHandle parent)
{
    DestroyWindow();
    window_ = std::make_unique<CLogPageWnd>(*this);
    if (!window_->Create(parent)) {
        window_.reset();
        return false;
    }
    window_->ResetHScroll();
    window_->EnsureVisible(0, false);
    return true;
}

void CLogWnd::DestroyWindow()
{
    glyphs_.Clear();
    if (!window_)
        return;
    window_->Destroy();
    window_.reset();
}

bool CLogWnd::SaveText(const std::string& name, bool fullPath) const
{
    std::vector<unsigned char> bytes;
    for (const std::string& line : log_.lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    std::string path = name;
    if (!fullPath) {
        // A relative name never leaves the save folder, and without a save
        // folder it would name a file at the root.
        if (saveFolder_.empty() || !common::StaysInsideFolder(name))
            return false;
        filesystem::CreateDirectoryTree(saveFolder_);
        path = saveFolder_ + "\\" + name;
    }
    return filesystem::WriteBufferToFile(bytes, path);
}

// visit(line index, row top, cell x, cell width, character text or "" for the
// line end) for every cell of the visible lines, as the page lays them out.
template <class Visit>
void CLogWnd::ForEachVisibleCell(Visit visit) const
{
    const auto count = static_cast<long>(log_.lines.size());
    const long first = std::max(firstLine_, 0);
    const long rows = std::max(clientHeight_ / kRowHeight, 0);
    const long last = std::min(first + rows, count - 1);
    for (long i = first; i <= last; ++i) {
        const int y = int(i - first) * kRowHeight;
        std::int64_t x = kLeftMargin - std::int64_t(firstColumn_) * kHalfCellWidth;
        const std::string& line = log_.lines[std::size_t(i)];
        for (CSjisCursor c(line); !c.AtEnd(); c.Next()) {
            const int width = int(c.Length()) * kHalfCellWidth;
            if (!visit(i, y, x, width, c.Char()))
                break;
            x += width;
        }
        visit(i, y, x, kHalfCellWidth, std::string_view());
    }
}

std::string CLogWnd::GetCopyText() const
{
    std::string text;
    if (anchor_ != end_) {
        ForEachVisibleCell([&](long, int y, std::int64_t x, int width, std::string_view character) {
            if (IsCellSelected(x, width, y, anchor_, end_))
                text.append(character.empty() ? std::string_view("\r\n") : character);
            return true;
        });
        // A line feed without its carriage return gets one.
        std::string withReturns;
        withReturns.reserve(text.size());
        bool afterReturn = false;
        for (CSjisCursor c(text); !c.AtEnd(); c.Next()) {
            if (!c.IsDoubleByte() && c.Byte() == '\n' && !afterReturn)
                withReturns += '\r';
            withReturns.append(c.Char());
            afterReturn = !c.IsDoubleByte() && c.Byte() == '\r';
        }
        text.swap(withReturns);
    }
    if (text.empty())
        for (const std::string& line : log_.lines) {
            text += line;
            text += "\r\n";
        }
    return text;
}

void CLogWnd::CopyToClipboard() const { platform::ui::SetClipboardText(GetCopyText()); }

void CLogWnd::OnLButtonDown(int x, int y)
{
    anchor_ = end_ = CPoint{x, y};
    selecting_ = true;
}

void CLogWnd::OnMouseMove(int x, int y)
{
    if (selecting_)
        end_ = CPoint{std::max(x, 0), std::max(y, 0)};
}

void CLogWnd::OnLButtonUp() { selecting_ = false; }

void CLogWnd::Draw(win32only::CDIBSurface& target)
{
    if (!target.HasPixel() || target.GetBitsPerPixel() != 32)
        return;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    const std::int64_t offset = std::int64_t(firstColumn_) * kHalfCellWidth;
    long drawn = 0; // rows holding a line
    ForEachVisibleCell([&](long i, int y, std::int64_t x, int cellWidth, std::string_view character) {
        if (!character.empty() && x >= width)
            return false; // the rest of the line lies right of the buffer
        // A line feed and a tab show as blanks, as does the line end.
        const std::string_view shown = character.empty() || character == "\n" || character == "\t" ? " " : character;
        const int cellLeft = int(std::clamp<std::int64_t>(x, 0, width));
        const int cellRight = int(std::clamp<std::int64_t>(x + cellWidth, 0, width));
        const int cellBottom = std::min(y + kLineHeight, height);
        const CSurface* glyph = cellRight > cellLeft ? glyphs_.GetGlyph(shown, kLineHeight) : nullptr;
        if (glyph) {
            const bool selected = IsCellSelected(cellLeft, cellRight - cellLeft, y, anchor_, end_);
            for (int row = y; row < cellBottom; ++row) {
                const std::uint8_t* mask = glyph->GetRow(row - y);
                unsigned char* p = target.GetPixelAddress(cellLeft, row);
                for (int column = cellLeft; column < cellRight; ++column, p += 4)
                    Put(p, mask[column - x] ? kBlack : selected ? kSelected : kWhite);
            }
        }
        if (character.empty()) {
            // The line is done: its margin, the blank right of it and its gap rows.
            const std::string& line = log_.lines[std::size_t(i)];
            devkit::FillRect(target, 0, y, kLeftMargin, y + kRowHeight, kWhite);
            // White from the tab-expanded width on, or from the end of the
            // cells when tabs left that short of them: no stale pixels between.
            const std::int64_t textEnd = std::min(
                std::int64_t(devkit::TextDisplayWidth(line)) * kHalfCellWidth + kLeftMargin - offset, x + cellWidth);
            devkit::FillRect(target, int(std::clamp<std::int64_t>(textEnd, 0, width)), y, width, y + kRowHeight,
                             kWhite);
            devkit::FillRect(target, 0, y + kLineHeight, width, y + kRowHeight, kWhite);
            drawn = i - std::max(firstLine_, 0) + 1;
        }
        return true;
    });
    // Below the last line, a row without a line included.
    devkit::FillRect(target, 0, int(drawn) * kRowHeight, width, height, kWhite);
}

} // namespace dplogviewer
