// CVarWnd, the variable watch's list panes: the root list of pages, the
// globals, the current function's locals, the call stack and the detail pane
// with the path the developer walked; one class with a mode.
//
// Sections, each opened by its marker line "// [name]":
//   [colours]  the pane metrics and the colours of values and pages
//   [pane]     made over the document; line and column counts, the columns' widths
//   [drawing]  a row's cells, a variable's type, name and value columns, each mode's lines
//   [path]     refreshing, rows brought into view, the detail pane's path
//   [messages] painting, hover, the wheel, focus and the timer; clicks that open pages or mark
//              rows, double clicks that edit
//   [editing]  a value edited in the value editor and written back
#include "devtools/debugger/variable/var_window.h"

#include <algorithm>
#include <cstdio>

#include "devtools/kit/cell_text.h"
#include "devtools/debugger/variable/input_dlg.h"
#include "devtools/debugger/variable/var_dialogs.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/dev_window.h"

namespace dpvariable {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;
using platform::text::Sjis;

// [colours] The pane metrics and the colours of values and pages.
namespace {
// Rows as high as the font, no gap; the horizontal range runs to the column count + 1.
constexpr debuggerkit::TextPaneMetrics kMetrics{16, 0, 4, 2};
constexpr std::uint32_t kWhite = 0xFFFFFF;

// The buffer holds the longest result in use: "%6d : " with the lowest int takes 14 characters.
std::string Formatted(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
} // namespace

// Any code not listed, -1 included, gets the reference colour, matching IsPlainType's split except
// that strings and functions have colours of their own.
std::uint32_t ValueColour(int type)
{
    switch (type) {
    case valuetype::kInt:
    case valuetype::kFloat:
    case valuetype::kBool: return colours::kBlack;
    case valuetype::kString: return colours::kString;
    case valuetype::kFuncType: return colours::kFunction;
    default: return colours::kReference;
    }
}

std::uint32_t PageColour(int kind)
{
    switch (kind) {
    case kGlobalPage: return colours::kBlack;
    case kLocalPage: return colours::kFunction;
    case kStringPage: return colours::kString;
    case kArrayPage: return colours::kArray;
    case kStructPage: return colours::kTypeName;
    case kDelegatePage: return colours::kDelegate;
    default: return colours::kOther;
    }
}

// [pane] Made over the document; line and column counts, the columns' widths.
CVarWnd::CVarWnd(Mode mode) : debuggerkit::CTextChildWnd(kMetrics), mode_(mode)
{
    paneStyle.border = 2;
    // Without this the window class reports no double clicks and OnLButtonDblClk would not be
    // reached.
    paneStyle.doubleClicks = true;
}

void CVarWnd::Setup(CVarDocument& document, CVarWnd* detail, CStatusBar* status)
{
    document_ = &document;
    // A pane without a detail pane serves as its own. After Setup detail_ is never null, and the
    // click handlers use it unchecked.
    detail_ = detail ? detail : this;
    status_ = status;
}

bool CVarWnd::Create(PaneHandle parent)
{
    // Measured before the window exists, so that the column count is right from the start.
    ComputeWidths();
    return debuggerkit::CTextChildWnd::Create(parent, "DPVariable_TextChildWnd");
}

int CVarWnd::GetLineCount()
{
    if (!document_)
        return 0;
    switch (mode_) {
    case kRoot: return document_->GetPageCount();
    case kGlobals: return document_->GetVisibleGlobalCount();
    case kCurrent: return document_->GetLocalCount(document_->GetCurrentLocalPage());
    case kStack: return document_->GetCallStackRowCount();
    // With an empty path there is no page to ask about, hence no rows.
    case kDetail: return path_.empty() ? 0 : document_->GetDetailRowCount(LastPage());
    }
    return 0;
}

int CVarWnd::GetColumnCount()
{
    if (!document_)
        return 0;
    switch (mode_) {
    // The 21 columns around the page text are 9 for "%6d : ", one blank and 11 for "(%9d)"; they
    // must change together with DrawLine.
    case kRoot: return pageTextWidth_ + 21;
    case kGlobals:
        // The 4 is the blank after the name plus the three characters of " : ", as DrawVariable
        // lays them out.
        return valueWidth_ + document_->GetGlobalNameWidth() + 4 +
            (typeNames_ ? document_->GetGlobalTypeWidth() + kTypeGap : 0);
    case kCurrent: return widths_.type + kTypeGap + widths_.name + widths_.value + 4;
    case kStack: return stackWidth_;
    case kDetail:
        switch (document_->GetPageKind(LastPage())) {
        case kLocalPage:
        case kStructPage: return widths_.type + kTypeGap + widths_.name + widths_.value + 4;
        // The 11 is "[%6d]" with 8 columns and " : " with 3.
        case kArrayPage: return widths_.value + 11;
        case kDelegatePage: return kDelegateWidth;
        default: return 0;
        }
    }
    return 0;
}

void CVarWnd::ComputeWidths()
{
    if (!document_)
        return;
    // Cleared first, because the detail pane may have moved to a page of another kind: an array
    // sets only the value width and must not keep a struct's type and name widths.
    widths_ = {};
    switch (mode_) {
    case kRoot: pageTextWidth_ = document_->GetPageTextWidth(); break;
    case kGlobals: valueWidth_ = document_->GetGlobalValueWidth(); break;
    case kCurrent: widths_ = document_->GetLocalWidths(document_->GetCurrentLocalPage()); break;
    case kStack: stackWidth_ = document_->GetCallStackNameWidth(); break;
    case kDetail:
        if (path_.empty())
            break;
        switch (document_->GetPageKind(LastPage())) {
        case kLocalPage: widths_ = document_->GetLocalWidths(LastPage()); break;
        case kArrayPage: widths_.value = document_->GetElementValueWidth(LastPage()); break;
        case kStructPage: widths_ = document_->GetMemberWidths(LastPage()); break;
        default: break;
        }
        break;
    }
}

// [drawing] A row's cells, a variable's type, name and value columns, each mode's lines.
int CVarWnd::DrawCells(win32only::CDIBSurface& target, int px, int py, const std::string& text, std::uint32_t rgb)
{
    // A column is half the line height: with a 16-pixel font a single-byte character takes 8
    // pixels and a double-byte one 16.
    const int half = metrics_.lineHeight / 2;
    int column = 0;
    for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next()) {
        if (c.IsDoubleByte()) {
            const std::string_view ch = c.Char();
            // The ideographic space shows as a pale box, so that it can be told from blanks.
            const bool wideSpace = std::uint8_t(ch[0]) == 0x81 && std::uint8_t(ch[1]) == 0x40;
            font_.DrawChar(target, px + column * half, py, wideSpace ? std::string_view(Sjis("□")) : ch,
                           wideSpace ? colours::kWideSpace : rgb);
            column += 2;
        } else if (c.Byte() == '\t') {
            // A tab moves to the next multiple of 4 counted from the start of this text, so column
            // 5 goes to 8 and column 8 to 12.
            column = (column / 4 + 1) * 4;
        } else {
            font_.DrawChar(target, px + column * half, py, c.Char(), rgb);
            ++column;
        }
    }
    // The result is in columns, not pixels; callers add it up to place the next piece of the row.
    return column;
}

int CVarWnd::DrawVariable(win32only::CDIBSurface& target, int px, int py, const VarRow& row, int typeWidth,
                          int nameWidth, bool withType)
{
    const int half = metrics_.lineHeight / 2;
    int column = 0;
    if (withType) {
        // A blank keeps the longest type name off the name; one longer than
        // the column was measured for pushes its name along.
        column = std::max(typeWidth, DrawCells(target, px, py, row.typeName, colours::kTypeName)) + kTypeGap;
    }
    // The drawn width of the name is ignored: the column moves on by the measured width, which
    // keeps the colons of all rows in line.
    DrawCells(target, px + column * half, py, FitFormatBuffer(row.name), colours::kBlack);
    column += nameWidth + 1;
    column += DrawCells(target, px + column * half, py, " : ", colours::kBlack);
    column += DrawCells(target, px + column * half, py, row.value, ValueColour(row.type));
    return column;
}

int CVarWnd::DrawLine(win32only::CDIBSurface& target, int line, int px, int py)
{
    if (!document_)
        return 0;
    // The full width is cleared, not just the text's, so that a longer earlier value and its mark
    // disappear.
    devkit::FillRect(target, 0, py, target.GetWidth(), py + metrics_.lineHeight, kWhite);
    const int half = metrics_.lineHeight / 2;
    int width = 0;
    bool plain = false;
    // Draws a variable row and records its width and whether it is plain, both needed for the mark
    // below. False means there is no such row, and the callers then leave the line white and
    // unmarked.
    auto variable = [&](const std::optional<VarRow>& row, int typeWidth, int nameWidth, bool withType) {
        if (!row)
            return false;
        plain = IsPlainType(row->type);
        width = DrawVariable(target, px, py, *row, typeWidth, nameWidth, withType);
        return true;
    };
    switch (mode_) {
    case kRoot: {
        int column = DrawCells(target, px, py, Formatted("%6d : ", line), colours::kBlack);
        DrawCells(target, px + column * half, py, FitFormatBuffer(document_->GetPageText(line)),
                  PageColour(document_->GetPageKind(line)));
        // The page text counts with its measured width, so the reference counts line up: with a
        // width of 20 they start at column 9 + 20 + 1 = 30.
        column += pageTextWidth_ + 1;
        column += DrawCells(target, px + column * half, py, Formatted("(%9d)", document_->GetPageRefCount(line)),
                            colours::kRefCount);
        width = column;
        break;
    }
    case kGlobals:
        if (!variable(document_->GetGlobalRow(line), document_->GetGlobalTypeWidth(), document_->GetGlobalNameWidth(),
                      typeNames_))
            return 0;
        break;
    case kCurrent:
        if (!variable(document_->GetLocalRow(document_->GetCurrentLocalPage(), line), widths_.type, widths_.name, true))
            return 0;
        break;
    case kStack: {
        // plain stays false here and in the root list, so a hot row in either gets the reference
        // colour.
        const auto name = document_->GetStackFunctionName(line);
        if (!name)
            return 0;
        width = DrawCells(target, px, py, *name, colours::kFunction);
        break;
    }
    case kDetail: {
        const int page = LastPage();
        switch (document_->GetPageKind(page)) {
        case kLocalPage:
            if (!variable(document_->GetLocalRow(page, line), widths_.type, widths_.name, true))
                return 0;
            plain = false; // a frame's rows underline as references
            break;
        case kStructPage:
            if (!variable(document_->GetMemberRow(page, line), widths_.type, widths_.name, true))
                return 0;
            break;
        case kArrayPage: {
            const auto row = document_->GetElementRow(page, line);
            // An array whose elements have no displayable type draws no rows, even if the element
            // itself can be read.
            if (!row || !document_->GetElementType(page))
                return 0;
            plain = IsPlainType(row->type);
            int column = DrawCells(target, px, py, Formatted("[%6d]", line), colours::kTypeName);
            column += DrawCells(target, px + column * half, py, " : ", colours::kBlack);
            column += DrawCells(target, px + column * half, py, row->value, ValueColour(row->type));
            width = column;
            break;
        }
        case kDelegatePage: {
            const auto entry = document_->GetDelegateEntryText(page, line);
            if (!entry)
                return 0;
            int column = DrawCells(target, px, py, Formatted("[%6d]", line), colours::kTypeName);
            column += DrawCells(target, px + column * half, py, " : ", colours::kBlack);
            column += DrawCells(target, px + column * half, py, *entry, colours::kBlack);
            width = column;
            break;
        }
        default: return 0;
        }
        break;
    }
    }
    // The row's mark along its bottom pixel row: the marked row red, else the hot row by its kind.
    std::uint32_t mark = 0;
    bool marked = true;
    // The mark of a chosen row wins over the hot colour when the pointer is on it.
    if (line == marked_)
        mark = colours::kMarked;
    else if (line == hot_)
        mark = plain ? colours::kHotPlain : colours::kHotReference;
    else
        marked = false;
    // One pixel high and as long as the text: for a 16-pixel line it is the row at py + 15.
    if (marked)
        devkit::FillRect(target, px, py + metrics_.lineHeight - 1, px + width * half, py + metrics_.lineHeight, mark);
    return width;
}

// [path] Refreshing, rows brought into view, the detail pane's path.
void CVarWnd::Refresh()
{
    if (!Exists())
        return;
    // Must come first, since GetColumnCount adds up the widths measured here.
    ComputeWidths();
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    // At least 1, as both values are divisors further down.
    const int half = std::max(metrics_.lineHeight / 2, 1), row = std::max(metrics_.lineHeight, 1);
    const int columns = GetColumnCount();
    // The scroll bar is touched only when the count has changed, which leaves the developer's
    // position alone on the regular refreshes.
    if (columns != lastColumns_) {
        ui::ScrollInfo info;
        ui::GetPaneScrollInfo(GetHandle(), pw::SB_HORZ, info);
        // A position past the new end is pulled back to the last column: 50 with 30 columns
        // becomes 29. With fewer than two columns it becomes 0.
        if (info.pos >= columns)
            info.pos = columns >= 2 ? columns - 1 : 0;
        const ui::ScrollInfo set{0, columns + 1, cw / half, info.pos, 0};
        ui::SetPaneScrollInfo(GetHandle(), pw::SB_HORZ, set, pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS);
        lastColumns_ = columns;
    }
    const int rows = GetLineCount();
    // The same for the rows, except that the range ends at the last row: 10 rows give 0 to 9.
    if (rows != lastRows_) {
        ui::ScrollInfo info;
        ui::GetPaneScrollInfo(GetHandle(), pw::SB_VERT, info);
        if (info.pos >= rows)
            info.pos = rows >= 2 ? rows - 1 : 0;
        const ui::ScrollInfo set{0, rows - 1, ch / row, info.pos, 0};
        ui::SetPaneScrollInfo(GetHandle(), pw::SB_VERT, set, pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS);
        lastRows_ = rows;
    }
    // Done even when both counts are unchanged, because the values in the heap may have changed.
    Redraw();
}

void CVarWnd::ShowRow(int row, bool onlyWhenHidden)
{
    // The line height is a divisor below.
    if (!Exists() || metrics_.lineHeight == 0)
        return;
    const int first = GetFirstLine();
    if (onlyWhenHidden && row >= first && row < first + GetVisibleRows())
        return;
    int cw = 0, ch = 0;
    GetClientSize(cw, ch);
    const ui::ScrollInfo set{0, GetLineCount() - 1, ch / metrics_.lineHeight, row, 0};
    // Only the scroll position is set; the caller redraws, as OnRButtonUp does.
    ui::SetPaneScrollInfo(GetHandle(), pw::SB_VERT, set, pw::SIF_RANGE | pw::SIF_PAGE | pw::SIF_POS);
}

void CVarWnd::PathChanged()
{
    if (!status_)
        return;
    // Puts the new path on the status line at once instead of at the frame's next timer tick.
    status_->objectText = GetPathText();
    status_->Update();
}

void CVarWnd::OpenPage(int page, const std::string& label, bool newRoot)
{
    // The page at the end of the path is not opened twice. This holds for newRoot too, so the path
    // keeps its earlier entries and label.
    if (!path_.empty() && path_.back().page == page)
        return;
    marked_ = -1;
    const int kind = document_ ? document_->GetPageKind(page) : kFreePage;
    // Only frames, arrays, structs and delegates have rows to show. The test stands before the
    // path is cleared, so a refused page leaves the current path in place, though the mark is
    // already gone.
    if (kind != kLocalPage && kind != kArrayPage && kind != kStructPage && kind != kDelegatePage)
        return;
    if (newRoot)
        path_.clear();
    path_.push_back(PathEntry{page, -1, 0, label});
    // Refresh returns early while there is no window, so the widths are also measured here.
    ComputeWidths();
    Refresh();
    PathChanged();
}

std::string CVarWnd::GetPathText() const
{
    std::string text;
    // The labels bring their own punctuation: "player", ".items" and "[3]" give "player.items[3]".
    for (const PathEntry& entry : path_)
        text += entry.label;
    return text;
}

int CVarWnd::RowAt(int py) const
{
    const int row = std::max(metrics_.lineHeight, 1);
    return (py + row * GetFirstLine()) / row;
}

void CVarWnd::SetHot(int row)
{
    // A pointer below the last row means no hot row.
    if (row < 0 || row >= GetLineCount())
        row = -1;
    // Moving within one row costs no refresh.
    if (row == hot_)
        return;
    hot_ = row;
    Refresh();
}

// [messages] Painting, hover, the wheel, focus and the timer; clicks and double clicks.
std::intptr_t CVarWnd::OnPaint(PaneHandle w, std::uintptr_t wp, std::intptr_t lp)
{
    ComputeWidths(); // every repaint measures the heap as it is now
    return debuggerkit::CTextChildWnd::OnPaint(w, wp, lp);
}

std::intptr_t CVarWnd::OnMouseMove(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    ui::SetCursorShape(ui::CursorShape::Arrow);
    SetHot(RowAt(int(pw::HighWord(std::uintptr_t(lparam)))));
    return 0;
}

std::intptr_t CVarWnd::OnMouseWheel(PaneHandle w, std::uintptr_t wparam, std::intptr_t lparam)
{
    // The base class scrolls first; then another row may lie under a pointer that has not moved,
    // so the hot row is worked out again.
    debuggerkit::CTextChildWnd::OnMouseWheel(w, wparam, lparam);
    int cx = 0, cy = 0;
    if (ui::GetPaneCursorPos(w, cx, cy))
        SetHot(RowAt(cy));
    return 0;
}

std::intptr_t CVarWnd::OnKillFocus(PaneHandle, std::uintptr_t, std::intptr_t)
{
    // Set directly instead of through SetHot, so the pane is refreshed even if no row was hot.
    hot_ = -1;
    Refresh();
    return 0;
}

std::intptr_t CVarWnd::OnTimer(PaneHandle, std::uintptr_t, std::intptr_t)
{
    Refresh();
    return 0;
}

bool CVarWnd::OpenRootRow(int row)
{
    // A row of the root list is the page number itself. Callers have already checked document_.
    if (row < 0 || row >= document_->GetPageCount())
        return false;
    detail_->OpenPage(row, FitFormatBuffer(document_->GetPageText(row)), true);
    // The row is marked even when OpenPage refuses the page, as it does for a string page; a
    // double click can then still edit the text.
    marked_ = row;
    return true;
}

std::intptr_t CVarWnd::OnLButtonUp(PaneHandle w, std::uintptr_t, std::intptr_t lparam)
{
    if (!document_)
        return 0;
    const int row = RowAt(int(pw::HighWord(std::uintptr_t(lparam))));
    switch (mode_) {
    case kRoot:
        if (!OpenRootRow(row))
            return 0;
        break;
    case kGlobals: {
        const auto global = row >= 0 ? document_->GetGlobalRow(row) : std::nullopt;
        if (!global)
            return 0;
        marked_ = row;
        if (IsPlainType(global->type)) {
            // A plain global has no page to open; the detail pane drops the last entry of its path
            // instead. The path is changed directly here, so the refresh and the status update
            // must follow.
            if (!detail_->path_.empty())
                detail_->path_.pop_back();
            detail_->Refresh();
            detail_->PathChanged();
        } else if (global->word) {
            // The word of a reference is the page number it refers to.
            detail_->OpenPage(*global->word, FitFormatBuffer(global->name), true);
        }
        break;
    }
    case kCurrent: {
        const auto local = row >= 0 ? document_->GetLocalRow(document_->GetCurrentLocalPage(), row) : std::nullopt;
        if (!local)
            return 0;
        marked_ = row;
        // The path starts with the local's value text here, where a global starts it with its
        // name.
        if (!IsPlainType(local->type) && local->word)
            detail_->OpenPage(*local->word, local->value, true);
        break;
    }
    case kStack: {
        if (row < 0 || row >= document_->GetCallStackRowCount())
            return 0;
        const auto name = document_->GetStackFunctionName(row);
        // A function called "main" gives the label "main()"; one without a name gives just "()".
        detail_->OpenPage(document_->GetCallStackPage(row), name.value_or("") + "()", true);
        marked_ = row;
        break;
    }
    case kDetail: {
        if (path_.empty() || row < 0 || row >= GetLineCount())
            return 0;
        const int page = LastPage();
        const int kind = document_->GetPageKind(page);
        if (kind == kDelegatePage) {
            const auto entry = document_->GetDelegateEntryText(page, row);
            // An entry takes three words and the first is its object's page, so entry 2 is read
            // from word 6.
            const auto object = document_->ReadWord(page, row * 3);
            if (entry && object)
                OpenPage(*object, "." + *entry, false);
            break;
        }
        std::optional<VarRow> item;
        std::string label;
        if (kind == kLocalPage) {
            item = document_->GetLocalRow(page, row);
            label = item ? "." + FitFormatBuffer(item->name) : "";
        } else if (kind == kArrayPage && document_->GetElementType(page)) {
            // An array without a displayable element type leaves item empty, and the click then
            // only takes the focus and refreshes.
            item = document_->GetElementRow(page, row);
            label = Formatted("[%d]", row);
        } else if (kind == kStructPage) {
            item = document_->GetMemberRow(page, row);
            label = item ? "." + FitFormatBuffer(item->name) : "";
        }
        if (!item)
            break;
        // Scroll position and row are stored in the current entry before OpenPage appends another
        // one; a right click later returns to them.
        path_.back().scroll = GetFirstLine();
        path_.back().selectedRow = row;
        // A plain row is only marked. A reference is followed, and OpenPage clears the mark
        // because it belongs to the page being left.
        if (IsPlainType(item->type))
            marked_ = row;
        else if (item->word)
            OpenPage(*item->word, label, false);
        break;
    }
    }
    // Windows sends wheel messages to the window with the focus, so a clicked pane must take it to
    // be scrolled.
    ui::SetPaneFocus(w);
    Refresh();
    return 0;
}

std::intptr_t CVarWnd::OnRButtonUp(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    if (!document_)
        return 0;
    const int row = RowAt(int(pw::HighWord(std::uintptr_t(lparam))));
    if (mode_ == kStack) {
        if (row < 0 || row >= document_->GetCallStackRowCount())
            return 0;
        // In the call stack a right click opens the frame's this object, where a left click opens
        // the frame; -1 means there is none, and nothing changes.
        const int object = document_->GetThisPage(document_->GetCallStackPage(row));
        if (object != -1) {
            detail_->OpenPage(object, document_->GetStackFunctionName(row).value_or(""), true);
            marked_ = row;
        }
        return 0;
    }
    // In the detail pane a right click goes back one page. The first entry stays, so the path
    // never becomes empty this way.
    if (mode_ != kDetail || path_.size() <= 1)
        return 0;
    path_.pop_back();
    marked_ = path_.back().selectedRow;
    // Refresh has to come before ShowRow: it fits the scroll range to the restored page and may
    // move the position, which the saved one then replaces.
    Refresh();
    PathChanged();
    if (path_.back().scroll >= 0)
        ShowRow(path_.back().scroll, false);
    Redraw();
    return 0;
}

std::intptr_t CVarWnd::OnLButtonDblClk(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    if (!document_)
        return 0;
    const int row = RowAt(int(pw::HighWord(std::uintptr_t(lparam))));
    switch (mode_) {
    case kRoot:
        // OpenRootRow checks the row before its kind is asked for; only string pages can be edited
        // from this list.
        if (OpenRootRow(row) && document_->GetPageKind(row) == kStringPage)
            EditValue(row);
        break;
    case kGlobals:
        if (const auto global = row >= 0 ? document_->GetGlobalRow(row) : std::nullopt;
            global && IsPlainType(global->type))
            EditValue(row);
        break;
    case kCurrent:
        if (const auto local = row >= 0 ? document_->GetLocalRow(document_->GetCurrentLocalPage(), row) : std::nullopt;
            local && IsPlainType(local->type))
            EditValue(row);
        break;
    case kStack: break;
    case kDetail: {
        const int page = LastPage();
        std::optional<VarRow> item;
        // An empty path or a negative row is treated as a free page, which yields no item and so
        // no edit.
        switch (path_.empty() || row < 0 ? kFreePage : document_->GetPageKind(page)) {
        case kLocalPage: item = document_->GetLocalRow(page, row); break;
        case kArrayPage: item = document_->GetElementRow(page, row); break;
        case kStructPage: item = document_->GetMemberRow(page, row); break;
        default: break;
        }
        if (item && IsPlainType(item->type))
            EditValue(row);
        break;
    }
    }
    // Shows an edited value at once, without waiting for the timer.
    Refresh();
    return 0;
}

// [editing] A value edited in the value editor and written back.
void CVarWnd::EditValue(int index)
{
    if (!document_)
        return;
    int type = -1;
    std::int32_t word = 0;
    EditTarget target;
    // Takes over a row's type and word; a row without a word lies outside its page and cannot be
    // edited.
    auto take = [&](const std::optional<VarRow>& row) {
        if (!row || !row->word)
            return false;
        type = row->type;
        word = *row->word;
        return true;
    };
    switch (mode_) {
    case kRoot:
        type = valuetype::kString;
        // A string variable's word is the number of its page, so passing the page number as the
        // word lets EditStartText treat both cases alike.
        word = index;
        target = EditTarget{EditTarget::StringPage, index, -1};
        break;
    case kGlobals: {
        const std::vector<int>& visible = document_->GetVisibleGlobals();
        if (index < 0 || std::size_t(index) >= visible.size() || !take(document_->GetGlobalRow(index)))
            return;
        // The row counts only the globals that pass the filter and groups, while the write needs
        // the real index: with visible globals 2, 5 and 9, row 1 edits global 5.
        target = EditTarget{EditTarget::Global, -1, visible[std::size_t(index)]};
        break;
    }
    case kCurrent:
        if (!take(document_->GetLocalRow(document_->GetCurrentLocalPage(), index)))
            return;
        target = EditTarget{EditTarget::Local, -1, index};
        break;
    case kStack: return;
    case kDetail: {
        const int page = LastPage();
        std::optional<VarRow> item;
        switch (document_->GetPageKind(page)) {
        case kLocalPage: item = document_->GetLocalRow(page, index); break;
        case kArrayPage: item = document_->GetElementRow(page, index); break;
        case kStructPage: item = document_->GetMemberRow(page, index); break;
        default: break;
        }
        if (!take(item))
            return;
        // The row number doubles as the word's index in the page.
        target = EditTarget{EditTarget::PageWord, page, index};
        break;
    }
    }
    // Editing a string changes the text in its page and leaves the variable's word alone, so every
    // other holder of that page sees the new text. The root list has set this target already.
    if (type == valuetype::kString && mode_ != kRoot)
        target = EditTarget{EditTarget::StringPage, word, -1};
    const std::optional<std::string> start = EditStartText(*document_, type, word);
    // No start text means the value cannot be edited, and no dialog opens.
    if (!start)
        return;
    int cx = 0, cy = 0;
    ui::GetPaneCursorPos(GetHandle(), cx, cy);
    // The dialog is placed in screen coordinates, while the pointer was read relative to the pane.
    ui::PaneToScreen(GetHandle(), cx, cy);
    CInputDlg dialog;
    // Half the size is subtracted to centre the dialog on the pointer: a width of 200 with the
    // pointer at 500 starts at 400.
    const std::optional<std::string> text =
        dialog.Run(GetWindow(), FitFormatBuffer(*start), cx - CInputDlg::kWidth / 2, cy - CInputDlg::kHeight / 2);
    // Without a text from the dialog nothing is written to the heap.
    if (text)
        ApplyEdit(*document_, target, type, *text);
}

} // namespace dpvariable
