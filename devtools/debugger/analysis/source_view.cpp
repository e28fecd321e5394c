/*
 * Draws one source text of the debug image as coloured rows and turns mouse input on it into a
 * caret, a pop-up menu or a balloon with a variable's value. Creating the pane scans the texts for
 * comment ranges, which InComment consults later when a row is coloured. The file on show is kept
 * in the shared SDebuggerState, which the stepper changes too. A placed caret is passed to the
 * stepper, whose breakpoint commands act on that line.
 */
#include "devtools/debugger/analysis/source_view.h"

#include <algorithm>

#include "base/fileimage/text_utils.h"
#include "devtools/debugger/analysis/value_text.h"
#include "devtools/kit/cell_text.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/ui/menu.h"
#include "platform/window/window.h"

namespace dpanalysis {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;
using platform::text::Sjis;

namespace {
constexpr std::uint32_t kWhite = 0xFFFFFF;
} // namespace

// One pass from left to right, going on behind each area found, so the areas are sorted and never
// overlap. For the bytes a//b NUL c the area is [1, 5): the slashes are at 1 and 2, the NUL at 4,
// and the end is one past it.
std::vector<std::pair<std::size_t, std::size_t>> FindCommentAreas(std::string_view split)
{
    std::vector<std::pair<std::size_t, std::size_t>> areas;
    std::size_t i = 0;
    // Length of the character at a position, so that the scan tests only first bytes and never the
    // second byte of a pair.
    auto step = [&](std::size_t at) {
        // A lead byte at the very end has no pair: it is one byte.
        return platform::text::IsSjisLeadByte(static_cast<unsigned char>(split[at])) && at + 1 < split.size() ? 2u : 1u;
    };
    while (i < split.size()) {
        if (split[i] == '/' && i + 1 < split.size() && split[i + 1] == '/') {
            const std::size_t nul = split.find('\0', i + 2);
            if (nul == std::string_view::npos)
                break;
            areas.emplace_back(i, nul + 1);
            i = nul + 1;
        } else if (split[i] == '/' && i + 1 < split.size() && split[i + 1] == '*') {
            std::size_t j = i + 2;
            while (j + 1 < split.size() && !(split[j] == '*' && split[j + 1] == '/'))
                j += step(j);
            if (j + 1 >= split.size())
                break; // unclosed: neither it nor anything after is a comment
            areas.emplace_back(i, j + 2);
            i = j + 2;
        } else {
            i += step(i);
        }
    }
    return areas;
}

// ---------------------------------------------------------------------------
// CSourceView

namespace {
const char* const kKeywords[] = {"void",   "int",    "float",       "string",   "bool",    "const",   "array",
                                 "struct", "class",  "functype",    "delegate", "ref",     "ifdef",   "ifndef",
                                 "endif",  "assert", "objectgroup", "system",   "this",    "private", "public",
                                 "if",     "else",   "while",       "for",      "do",      "break",   "continue",
                                 "return", "goto",   "switch",      "case",     "default", "jump",    "jumps"};

// The text's split form: its lines with the NULs that ended them, as one run of bytes.
std::string_view SplitText(const CTextMemory& text)
{
    // Without lines there is no Line(0) to take an address from.
    if (text.LineCount() == 0)
        return {};
    const std::string_view first = text.Line(0), last = text.Line(text.LineCount() - 1);
    // Relies on the lines lying one after another in a single buffer. For "ab" and "c" the last
    // line starts at 3 and is 1 long, which gives 4, and one more for its NUL makes 5. With that
    // NUL included, a "//" comment on the last line is found as well.
    return {first.data(), std::size_t(last.data() + last.size() - first.data()) + 1};
}
} // namespace

// Null when the state's file index is outside the image's texts; callers then treat the pane as
// empty.
const CTextMemory* CSourceView::Shown() const
{
    const auto& texts = image_.Texts();
    if (state_.shownFile < 0 || state_.shownFile >= int(texts.size()))
        return nullptr;
    return &texts[std::size_t(state_.shownFile)];
}

int CSourceView::GetLineCount()
{
    const CTextMemory* text = Shown();
    return text ? text->LineCount() : 0;
}

int CSourceView::GetColumnCount()
{
    const CTextMemory* text = Shown();
    return text ? text->WidestLine() : 80;
}

// The order of the tests is the priority: a current line that also has a breakpoint gets the
// current colour, and the breakpoint colour appears only when neither other mark applies.
std::uint32_t CSourceView::LineColour(int line) const
{
    if (state_.currentFile == state_.shownFile && state_.currentLine == line)
        return kCurrentColour;
    if (selectedFile_ == state_.shownFile && selectedLine_ == line)
        return kSelectedColour;
    if (breakpoints_.IsBreakpoint(state_.shownFile, line))
        return kBreakColour;
    return kWhite;
}

bool CSourceView::InComment(int line, std::size_t offset) const
{
    const CTextMemory* text = Shown();
    // The size test also covers a pane whose comment ranges have not been gathered by OnCreate
    // yet.
    if (!text || state_.shownFile >= int(comments_.size()) || line < 0 || line >= text->LineCount())
        return false;
    const std::size_t at = std::size_t(text->Line(line).data() - SplitText(*text).data()) + offset;
    for (const auto& [from, to] : comments_[std::size_t(state_.shownFile)])
        if (at >= from && at < to)
            return true;
    return false;
}

bool CSourceView::IsKeyword(std::string_view word)
{
    return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords);
}

int CSourceView::DrawLine(win32only::CDIBSurface& target, int line, int px, int py)
{
    const CTextMemory* text = Shown();
    if (!text || line < 0 || line >= text->LineCount())
        return 0;
    const std::string_view row = text->Line(line);
    const std::uint32_t background = LineColour(line);
    devkit::FillRect(target, 0, py, target.GetWidth(), py + metrics_.lineHeight, background);
    // Current and breakpoint lines are written white.
    const bool white = background == kCurrentColour || background == kBreakColour;
    SetTextColorCached(white ? kWhite : 0x000000);
    // IsSpecialChar is given an offset but no line and takes the line from here. Back at -1,
    // InComment answers false.
    drawing_ = line;
    DrawColouredText(row, target, px, py);
    drawing_ = -1;
    SetTextColorCached(0x000000);
    return devkit::TextDisplayWidth(row);
}

void CSourceView::FillBackground(int line, win32only::CDIBSurface& target, int left, int right, int top, int bottom)
{
    devkit::FillRect(target, left, top, right, bottom, LineColour(line));
}

void CSourceView::DrawOverlay(win32only::CDIBSurface& target)
{
    const int row = metrics_.lineHeight + metrics_.lineGap, first = GetFirstLine();
    if (caretLine_ && caretColumn_) {
        const int y = row * (*caretLine_ - first) + metrics_.lineHeight - 1;
        devkit::FillRect(target, 0, y, target.GetWidth(), y + 1, 0x000000);
    }
    const SVarSourceList* list = image_.VarSources().List(state_.shownFile);
    if (!list)
        return;
    // A column is half a line height wide, so with height 16 and first column 4 everything moves
    // left by 32 pixels. VarSourceAt repeats these sums; change both together, or the balloon no
    // longer matches the underline.
    const int offset = GetFirstColumn() * metrics_.lineHeight / 2;
    for (const SVarSource& v : list->entries) {
        const int y = row * (v.line - first) + metrics_.lineHeight;
        const int left = metrics_.lineHeight * v.startColumn / 2 - metrics_.margin - offset;
        const int right = metrics_.lineHeight * v.endColumn / 2 - metrics_.margin - offset;
        if (y >= 0 && y < target.GetHeight())
            devkit::FillRect(target, left, y, right, y + 1, kUnderlineColour);
    }
}

// The ranges are stored in the order of the image's texts, because InComment picks them by the
// shown file's index. They are computed here only, not when another file is shown.
std::intptr_t CSourceView::OnCreate(PaneHandle, std::uintptr_t, std::intptr_t)
{
    comments_.clear();
    for (const CTextMemory& text : image_.Texts())
        comments_.push_back(FindCommentAreas(SplitText(text)));
    return 0;
}

bool CSourceView::PlaceCaret(int px, int py)
{
    if (!vm_.IsPaused())
        return false;
    caretLine_ = GetFirstLine() + std::max(py, 0) / (metrics_.lineHeight + metrics_.lineGap);
    // The lower bound of 1 avoids a division by zero, as half of a line height of 1 is 0.
    caretColumn_ = GetFirstColumn() + std::max(px, 0) / std::max(metrics_.lineHeight / 2, 1);
    stepper_.SetCaretLine(caretLine_);
    Redraw();
    return true;
}

std::intptr_t CSourceView::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    ui::SetPaneFocus(w);
    if (PlaceCaret(pw::PointX(lparam), pw::PointY(lparam)) && status_ && status_->Exists())
        status_->SetText(1, FormatString(Sjis("%d行"), *caretLine_ + 1));
    return 0;
}

std::intptr_t CSourceView::OnRButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    ui::SetPaneFocus(w);
    if (!PlaceCaret(pw::PointX(lparam), pw::PointY(lparam)))
        return 0;
    // Set before the menu opens, since the command that opens the file reads its target from the
    // state. The caret counts from 0, the link line from 1.
    state_.linkFile = state_.shownFile;
    state_.linkLine = *caretLine_ + 1;
    ui::MenuHandle menu = ui::CreatePopupMenu();
    ui::InsertItem(menu, -1, Sjis("ﾌﾞﾚｲｸﾎﾟｲﾝﾄの挿入/削除(&I)"), commands::kToggleBreakpoint);
    ui::InsertItem(menu, -1, Sjis("ﾌﾞﾚｲｸﾎﾟｲﾝﾄを挿入して実行(&R)"), commands::kInsertAndRun);
    ui::InsertSeparator(menu, -1);
    ui::InsertItem(menu, -1, Sjis("ｿｰｽﾌｧｲﾙを開く(&F)"), commands::kOpenInEnvironment);
    int x = pw::PointX(lparam), y = pw::PointY(lparam);
    ui::PaneToScreen(w, x, y);
    ui::TrackPopup(menu, w.window, x, y);
    ui::DestroyMenu(menu);
    return 0;
}

const SVarSource* CSourceView::VarSourceAt(int px, int py) const
{
    const SVarSourceList* list = image_.VarSources().List(state_.shownFile);
    if (!list)
        return nullptr;
    const int row = metrics_.lineHeight + metrics_.lineGap, first = GetFirstLine();
    const int offset = GetFirstColumn() * metrics_.lineHeight / 2;
    // Left and top edges belong to an entry, right and bottom edges do not, and the first match in
    // list order wins. The hit area is the full row including its gap, not just the underline.
    for (const SVarSource& v : list->entries) {
        const int left = metrics_.lineHeight * v.startColumn / 2 - metrics_.margin - offset;
        const int right = metrics_.lineHeight * v.endColumn / 2 - metrics_.margin - offset;
        if (left <= px && px < right && (v.line - first) * row <= py && py < (v.line - first + 1) * row)
            return &v;
    }
    return nullptr;
}

std::intptr_t CSourceView::OnMouseMove(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    const int px = pw::PointX(lparam), py = pw::PointY(lparam);
    const SVarSource* source = VarSourceAt(px, py);
    if (!source) {
        balloon_.Destroy();
        return 0;
    }
    const std::string text = VarSourceValueText(*source, vm_);
    const int colour = BalloonColourIndex(source->kind);
    // A balloon already up is moved and given the new text, so going from one variable straight to
    // the next does not create another.
    if (balloon_.Exists())
        balloon_.Update(px, py, text, colour);
    else
        balloon_.Show(w, px, py, text, colour);
    return 0;
}

void CSourceView::ShowSourceLine(int line, int file)
{
    // The argument counts from 1, while LineColour compares lines counted from 0.
    selectedLine_ = line - 1;
    selectedFile_ = file;
    const bool changed = state_.shownFile != file;
    state_.shownFile = file;
    // Without a window the choice and the shown file are still stored, and drawing uses them once
    // the pane exists.
    if (!Exists())
        return;
    int cw = 0, ch = 0;
    // Another file has other line and column counts, so the pane is sent its unchanged size to go
    // through its size handling again.
    if (changed && GetClientSize(cw, ch))
        ui::SendPaneMessage(GetHandle(), pw::WM_SIZE, 0, pw::MakeLong(std::uint32_t(cw), std::uint32_t(ch)));
    EnsureVisible(line);
    Redraw();
}

} // namespace dpanalysis
