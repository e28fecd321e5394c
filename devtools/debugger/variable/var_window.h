#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devtools/debugger/kit/text_child_wnd.h"
#include "devtools/debugger/variable/var_document.h"
#include "devtools/debugger/variable/var_status_bar.h"

// The variable watch's list panes: the four lists of the tab window and the
// detail pane with its path, one class with a mode.
namespace dpvariable {

// Colours of the panes (0xRRGGBB).
namespace colours {
inline constexpr std::uint32_t kTypeName = 0x0000C0;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kOther = 0x808080;
inline constexpr std::uint32_t kFunction = 0x8A2E47;
inline constexpr std::uint32_t kString = 0x006000;
inline constexpr std::uint32_t kArray = 0x800080;
inline constexpr std::uint32_t kDelegate = 0xC00080;
inline constexpr std::uint32_t kReference = 0x8040C0;
inline constexpr std::uint32_t kRefCount = 0x80C080;
inline constexpr std::uint32_t kWideSpace = 0xC0C0FF;
inline constexpr std::uint32_t kHotReference = 0x0000C0;
inline constexpr std::uint32_t kHotPlain = 0xC0C0C0;
inline constexpr std::uint32_t kMarked = 0xC00000;
} // namespace colours

// The colour of a value of the type, and of the text of a page of the kind.
std::uint32_t ValueColour(int type);
std::uint32_t PageColour(int kind);

// One step of the detail pane's path.
struct PathEntry {
    int page = -1;
    int selectedRow = -1; // the row taken deeper from here
    int scroll = 0;       // the first row shown when it was taken
    std::string label;
};

// A list pane of the watch; the mode says what it lists.
class CVarWnd final : public debuggerkit::CTextChildWnd {
public:
    enum Mode { kRoot = 0, kGlobals = 1, kCurrent = 2, kStack = 3, kDetail = 4 };
    static constexpr int kDelegateWidth = 20;
    static constexpr int kTypeGap = 1; // the blank between the type column and the names

    explicit CVarWnd(Mode mode);

    // Before Create: the document, the pane pages open in (null: this one) and the status line.
    void Setup(CVarDocument& document, CVarWnd* detail, CStatusBar* status);
    bool Create(debuggerkit::PaneHandle parent);
    Mode GetMode() const { return mode_; }

    // Scroll ranges from the counts now, then drawn at once.
    void Refresh();
    // Puts the row on top (only when it is not shown already, when asked).
    void ShowRow(int row, bool onlyWhenHidden);
    // Opens a page at the end of the path (or as its only entry).
    void OpenPage(int page, const std::string& label, bool newRoot);
    std::string GetPathText() const;
    const std::vector<PathEntry>& GetPath() const { return path_; }
    // Edits row `index`'s value in the input dialog and writes it back.
    void EditValue(int index);

    int GetMarkedRow() const { return marked_; }
    void SetMarkedRow(int row) { marked_ = row; }
    int GetHotRow() const { return hot_; }
    bool TypeNamesShown() const { return typeNames_; }
    void ToggleTypeNames() { typeNames_ = !typeNames_; }
    // The row under a client y, whatever the list holds.
    int RowAt(int py) const;

protected:
    int GetLineCount() override;
    int GetColumnCount() override;
    int DrawLine(win32only::CDIBSurface& target, int line, int px, int py) override;

    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnMouseMove(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnMouseWheel(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnKillFocus(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnTimer(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnLButtonDblClk(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnRButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t lparam) override;

private:
    // Draws the text cell by cell from x; answers the columns drawn.
    int DrawCells(win32only::CDIBSurface& target, int px, int py, const std::string& text, std::uint32_t rgb);
    // Type, name and value columns of a variable row; answers the columns drawn.
    int DrawVariable(win32only::CDIBSurface& target, int px, int py, const VarRow& row, int typeWidth, int nameWidth,
                     bool withType);
    void ComputeWidths();
    // The root list's row (a page) opened in the detail pane and marked; false past the pages.
    bool OpenRootRow(int row);
    void SetHot(int row);
    int LastPage() const { return path_.empty() ? -1 : path_.back().page; }
    // The status line shows the path as it is now.
    void PathChanged();

    Mode mode_;
    CVarDocument* document_ = nullptr;
    CVarWnd* detail_ = nullptr;
    CStatusBar* status_ = nullptr;
    std::vector<PathEntry> path_;
    int hot_ = -1, marked_ = -1;
    int lastColumns_ = -1, lastRows_ = -1;
    bool typeNames_ = true;
    CVarDocument::Widths widths_;
    int pageTextWidth_ = 0, valueWidth_ = 0, stackWidth_ = 0;
};

} // namespace dpvariable
