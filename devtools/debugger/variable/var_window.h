#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/usernotice/dialog.h"
#include "devtools/debugger/kit/bars.h"
#include "devtools/debugger/kit/tab_window.h"
#include "devtools/debugger/kit/text_child_wnd.h"
#include "devtools/debugger/variable/var_document.h"

// The variable watch's panes: the four lists of the tab window, the detail
// pane with its path, the search field in the tab strip and the value editor.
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

// The frame's status line: memory, current function and the detail pane's path.
class CStatusBar {
public:
    debuggerkit::CStatusWnd window;
    CVarDocument* document = nullptr;
    std::string objectText;
    std::string text; // the last text set

    // Makes the text from the document now and shows it in part 0.
    void Update();
};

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
    static constexpr int kEditCommand = 40142, kEditCloseCommand = 40144, kInputDialog = 105;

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

// The search field in the tab strip: a one-line text the keyboard edits;
// every change tells the tab window (WM_COMMAND, EN_UPDATE).
class CIncSearchWnd final : public debuggerkit::CWindow {
public:
    static constexpr int kControlId = 201;
    static constexpr std::uint32_t kEnUpdate = 0x0400;
    static constexpr std::size_t kMaxText = 1023;

    bool Create(debuggerkit::PaneHandle tabWindow);
    const std::string& GetText() const { return text_; }
    // Replaces the text and tells the tab window, as typing does.
    void SetText(const std::string& text);

protected:
    std::intptr_t OnCreate(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnPaint(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnLButtonUp(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnChar(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t) override;

private:
    void Changed();

    std::string text_;
    bool leadWaiting_ = false; // a wide character's first byte came, its second not yet
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

// The watch's tab window: the search field beside the tabs, and every pane
// refreshed each fifth tick of the hover timer.
class CVarTabWindow final : public debuggerkit::CTabWindow {
public:
    static constexpr int kGlobalsTab = 1;

    CVarTabWindow();
    void SetDocument(CVarDocument* document) { document_ = document; }
    void SetSearchField(CIncSearchWnd* field) { search_ = field; }
    void AddPane(const std::string& caption, CVarWnd& pane);
    // The tab whose window is the pane, -1 for none.
    int FindTab(const CVarWnd& pane) const;

protected:
    void StripRebuilt() override;
    std::intptr_t OnTimer(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(debuggerkit::PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override;

private:
    CVarDocument* document_ = nullptr;
    CIncSearchWnd* search_ = nullptr;
    std::vector<CVarWnd*> panes_;
    int ticks_ = 0;
};

// The value editor: a small box with the value's text and a close button.
class CInputDlg final : public usernotice::CDialog {
public:
    static constexpr int kWidth = 160, kHeight = 24;

    // Modal at (x, y) of the screen; the accepted text, none when cancelled or empty.
    std::optional<std::string> Run(void* owner, const std::string& start, int x, int y);
    int GetX() const { return x_; }
    int GetY() const { return y_; }

protected:
    std::intptr_t OnInitDialog(platform::ui::CDialogWindow* dialog, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnCommand(platform::ui::CDialogWindow* dialog, std::uintptr_t wparam, std::intptr_t) override;

private:
    std::string text_;
    int x_ = 0, y_ = 0;
};

} // namespace dpvariable
