/*
 * Builds the debugger's top-level window and joins its panes to the state shared with the stepper.
 * The constructor gives the panes callbacks that read this state when they draw or are clicked;
 * Open creates the window, during which OnCreate makes the children, and then fills the trees.
 * Menu and tool-bar choices arrive in OnCommand, which handles closing and font size itself and
 * hands the rest to the stepper, while a timer gives the stepper a regular turn. Refresh takes a
 * new copy of the call stack and redraws the panes from it.
 */
#include "devtools/debugger/analysis/dp_frame.h"

#include <algorithm>

#include "base/win32only/registry.h"
#include "devtools/kit/window_geometry.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/window/window.h"
#include "services/libraries/file_browser.h"

namespace dpanalysis {

namespace ui = platform::ui;
namespace pw = platform::window;
using debuggerkit::PaneHandle;
using platform::text::Sjis;

namespace {
// Colours are written as 0xRRGGBB, so 0xC0C0FF is a light blue.
constexpr std::uint32_t kWhite = 0xFFFFFF, kSelected = 0xC0C0FF;

// WriteDWORD takes root and key as one path, while CRegistry::Open takes the root apart. Both
// sides build on kMainKey, or a saved value would not be found again.
std::string FullKey() { return std::string("HKEY_CURRENT_USER\\") + kMainKey; }

// A missing key or value gives nullopt rather than 0, so the caller picks its own default with
// value_or.
std::optional<std::uint32_t> ReadSetting(const char* name)
{
    win32only::CRegistry key;
    std::uint32_t value = 0;
    if (!key.Open(win32only::HKEY_CURRENT_USER, kMainKey) || !key.ReadDWORD(name, &value))
        return std::nullopt;
    return value;
}

// The frame's menu bar: file, machine, breakpoint and view commands.
ui::MenuHandle MakeMenu()
{
    using namespace commands;
    // Position -1 appends, so the order of the calls is the order on screen. The ids come back in
    // OnCommand.
    ui::MenuHandle bar = ui::CreateMenuBar();
    ui::MenuHandle file = ui::CreatePopupMenu();
    ui::InsertItem(file, -1, Sjis("ｿｰｽｺｰﾄﾞを出力(&S)"), kExportSource);
    ui::InsertSeparator(file, -1);
    ui::InsertItem(file, -1, Sjis("閉じる(&C)"), kClose);
    ui::InsertSubMenu(bar, -1, Sjis("ﾌｧｲﾙ(&F)"), file);
    ui::MenuHandle vm = ui::CreatePopupMenu();
    ui::InsertItem(vm, -1, Sjis("一時停止(&P)"), kPause);
    ui::InsertItem(vm, -1, Sjis("再開(&R)"), kResume);
    ui::InsertItem(vm, -1, Sjis("ｽﾃｯﾌﾟ実行(&S)"), kStepInstruction);
    ui::InsertItem(vm, -1, Sjis("一行ｽﾃｯﾌﾟ実行(&O)"), kStepLine);
    ui::InsertItem(vm, -1, Sjis("一行ｽﾃｯﾌﾟ実行(System無視)"), kStepLineSkipSystem);
    ui::InsertItem(vm, -1, Sjis("関数終了まで実行(&F)"), kRunToReturn);
    ui::InsertItem(vm, -1, Sjis("次の行まで実行(&N)"), kNextLine);
    ui::InsertItem(vm, -1, Sjis("次の行まで実行(System無視)"), kNextLineSkipSystem);
    ui::InsertSubMenu(bar, -1, Sjis("VM(&V)"), vm);
    ui::MenuHandle bp = ui::CreatePopupMenu();
    ui::InsertItem(bp, -1, Sjis("ﾌﾞﾚｲｸﾎﾟｲﾝﾄの挿入/削除(&I)"), kToggleBreakpoint);
    ui::InsertItem(bp, -1, Sjis("全てのﾌﾞﾚｲｸﾎﾟｲﾝﾄの削除(&A)"), kDeleteAllBreakpoints);
    ui::InsertItem(bp, -1, Sjis("ﾌﾞﾚｲｸﾎﾟｲﾝﾄを挿入して実行(&R)"), kInsertAndRun);
    ui::InsertSubMenu(bar, -1, Sjis("ﾌﾞﾚｲｸﾎﾟｲﾝﾄ(&B)"), bp);
    ui::MenuHandle view = ui::CreatePopupMenu();
    ui::MenuHandle font = ui::CreatePopupMenu();
    // The three sizes form a radio group. None is checked here, because SetFontSize sets the mark
    // once the size is known.
    ui::InsertItem(font, -1, Sjis("大(&B)"), kFontLarge, ui::kMenuRadio);
    ui::InsertItem(font, -1, Sjis("中(&N)"), kFontMedium, ui::kMenuRadio);
    ui::InsertItem(font, -1, Sjis("小(&S)"), kFontSmall, ui::kMenuRadio);
    ui::InsertSubMenu(view, -1, Sjis("ﾌｫﾝﾄｻｲｽﾞ(&F)"), font);
    ui::InsertSubMenu(bar, -1, Sjis("表示(&V)"), view);
    return bar;
}
} // namespace

// The referenced objects must outlive the frame, since the source view and the callbacks keep
// using them. The callbacks also capture this, so the frame has to stay at one address.
CDebuggerFrame::CDebuggerFrame(SDebuggerState& state, const CDebugImage& image, CDebugVM& vm,
                               CBreakpointList& breakpoints, CStepper& stepper)
    : state_(state),
      image_(image),
      vm_(vm),
      breakpoints_(breakpoints),
      stepper_(stepper),
      source_(state, image, vm, breakpoints, stepper)
{
    SizePanes();
    WireFileList();
    WireCallStack();
    WireWorkSpace();
    WireBreakpointList();
}

// The splits keep their left panes' widths: the source view's 600, the others' 200.
void CDebuggerFrame::SizePanes()
{
    // The list names its base pointer type because the panes are of different classes, from which
    // no common type could be deduced.
    for (debuggerkit::CTextChildWnd* pane :
         std::initializer_list<debuggerkit::CTextChildWnd*>{&source_, &files_, &callStack_, &breakpointPane_}) {
        pane->x = pane->y = 0;
        pane->width = pane == &source_ ? 600 : 200;
        pane->height = 400;
    }
}

// File list: headings pink, the shown file navy, the file under the menu dark red.
void CDebuggerFrame::WireFileList()
{
    using Colours = CRowPane::Colours;
    files_.columns = 0;
    // A row with a negative file is a folder heading and goes in unchanged. A file row gets a
    // circle or a cross for its IsShown flag, which is separate from state_.shownFile, the one
    // file picked for viewing.
    files_.rows = [this] {
        std::vector<std::string> rows;
        for (const SFileRow& row : FileListRows(state_.files))
            rows.push_back(row.file < 0
                               ? row.text
                               : std::string(state_.files.IsShown(row.file) ? Sjis("○") : Sjis("×")) + " " + row.text);
        return rows;
    };
    // The order of the tests decides: a right click also makes its file the shown one, so the
    // menu's colour has to be tested before the shown file's.
    files_.colours = [this](int row) {
        const std::vector<SFileRow> rows = FileListRows(state_.files);
        if (row < 0 || row >= int(rows.size()))
            return Colours{};
        const int file = rows[std::size_t(row)].file;
        if (file < 0)
            return Colours{0xFFE0E0, 0x000000};
        if (file == fileMenuChoice_)
            return Colours{0x800000, kWhite};
        if (file == state_.shownFile)
            return Colours{0x000080, kWhite};
        return Colours{};
    };
    // The rows are built by the same function as for drawing, so a row number means the same item
    // in both. A click on a heading or off the rows changes no file, but the source view is still
    // sized and redrawn.
    files_.clicked = [this](int row) {
        const std::vector<SFileRow> rows = FileListRows(state_.files);
        if (!vm_.IsPaused())
            return;
        if (row >= 0 && rows[std::size_t(row)].file >= 0)
            ShowFile(rows[std::size_t(row)].file);
        ShownFileChanged();
        source_.Redraw();
    };
    files_.rightClicked = [this](int row, int px, int py) {
        const std::vector<SFileRow> rows = FileListRows(state_.files);
        if (row < 0 || rows[std::size_t(row)].file < 0)
            return;
        const int file = rows[std::size_t(row)].file;
        ShowFile(file);
        // The choice is written down before the pop-up opens, because the resulting command
        // carries just its id and not the file.
        fileMenuChoice_ = file;
        state_.fileListChoice = file;
        state_.linkFile = file;
        state_.linkLine = 0;
        files_.Redraw();
        PopupMenu(files_.GetHandle(), px, py,
                  {{commands::kToggleSourceShown, Sjis("ｿｰｽ表示/非表示(&S)")},
                   {0, nullptr},
                   {commands::kOpenInEnvironment, Sjis("ｿｰｽﾌｧｲﾙを開く(&F)")}});
        // The pop-up is closed by now, so the dark red mark ends here; the choice in state_ stays
        // for the command.
        fileMenuChoice_ = -1;
    };
}

// Call stack: the rows of the last view update; a click while paused shows the function's line.
void CDebuggerFrame::WireCallStack()
{
    using Colours = CRowPane::Colours;
    // Reads the copy that Refresh took and not the machine, so row numbers and names keep matching
    // between two updates.
    callStack_.rows = [this] {
        std::vector<std::string> rows;
        for (const SStackRow& row : stack_)
            rows.push_back(row.display);
        return rows;
    };
    callStack_.colours = [this](int row) { return row == stackSelection_ ? Colours{kSelected, 0} : Colours{}; };
    // Finds the source file for a stack row and hands the function record back through the
    // reference. The record is null for a row outside the stack or an unknown name, and the result
    // is then -1; callers must test the file before they use the record.
    auto functionFile = [this](int row, const SFunctionInfo*& function) {
        function =
            row >= 0 && row < int(stack_.size()) ? image_.FunctionList().Find(stack_[std::size_t(row)].name) : nullptr;
        if (!function)
            return -1;
        // The record's name carries one folder more than the table's.
        const std::size_t slash = function->file.find('\\');
        // Just the first folder is cut: data\sys\a.jab is looked up as sys\a.jab, and a name
        // without a backslash as it stands.
        return state_.files.FindSourceFile(slash == std::string::npos ? function->file
                                                                      : function->file.substr(slash + 1));
    };
    // While the script runs the listed calls may be out of date, so a click clears the selection
    // instead of following it.
    callStack_.clicked = [this, functionFile](int row) {
        if (!vm_.IsPaused()) {
            stackSelection_ = -1;
            return;
        }
        stackSelection_ = row;
        const SFunctionInfo* function = nullptr;
        const int file = functionFile(row, function);
        // A file of 0 or more also proves that the function record is not null.
        if (file >= 0)
            source_.ShowSourceLine(function->line, file);
    };
    callStack_.rightClicked = [this, functionFile](int row, int px, int py) {
        if (!vm_.IsPaused()) {
            stackSelection_ = -1;
            return;
        }
        const SFunctionInfo* function = nullptr;
        const int file = functionFile(row, function);
        // Nothing has been changed up to here, so a call without a known source file gets no menu
        // and leaves the selection and the link target as they were.
        if (file < 0)
            return;
        state_.linkFile = file;
        state_.linkLine = function->line;
        stackSelection_ = row;
        callStack_.Redraw();
        PopupMenu(callStack_.GetHandle(), px, py, {{commands::kOpenInEnvironment, Sjis("ｿｰｽﾌｧｲﾙを開く(&F)")}});
    };
}

// The trees show an item's line and offer to open its source.
void CDebuggerFrame::WireWorkSpace()
{
    // The arguments change places: the trees give the file first, ShowSourceLine takes the line
    // first. Both are int, so the compiler would not notice a mix-up.
    workspace_.showSource = [this](int file, int line) { source_.ShowSourceLine(line, file); };
    workspace_.contextMenu = [this](PaneHandle, int file, int line, int sx, int sy) {
        state_.linkFile = file;
        state_.linkLine = line;
        ui::MenuHandle menu = ui::CreatePopupMenu();
        ui::InsertItem(menu, -1, Sjis("ｿｰｽﾌｧｲﾙを開く(&F)"), commands::kOpenInEnvironment);
        // The point goes on as it came, without the conversion PopupMenu makes, so the caller has
        // to give screen coordinates.
        ui::TrackPopup(menu, GetWindow(), sx, sy);
        ui::DestroyMenu(menu);
    };
}

// Breakpoints: the selected row dark red with white text.
void CDebuggerFrame::WireBreakpointList()
{
    using Colours = CRowPane::Colours;
    breakpointPane_.rows = [this] {
        std::vector<std::string> rows;
        for (const SBreakpoint& bp : breakpoints_.Records())
            rows.push_back(bp.text);
        return rows;
    };
    breakpointPane_.colours = [this](int row) {
        return row == breakpoints_.Selection() ? Colours{0x800000, kWhite} : Colours{};
    };
    breakpointPane_.clicked = [this](int row) {
        if (!vm_.IsPaused())
            return;
        breakpoints_.Select(row);
        if (row >= 0) {
            const SBreakpoint& bp = breakpoints_.Records()[std::size_t(row)];
            source_.ShowSourceLine(bp.line + 1, bp.file);
        }
    };
    breakpointPane_.rightClicked = [this](int row, int px, int py) {
        // Works whether or not the script is paused.
        breakpoints_.Select(row);
        breakpointPane_.Redraw();
        // Off the rows there is no record to switch or delete, so just the command for all of them
        // is offered.
        if (row >= 0)
            PopupMenu(breakpointPane_.GetHandle(), px, py,
                      {{commands::kToggleBreakpointEnabled, Sjis("一時停止/再開(&P)")},
                       {0, nullptr},
                       {commands::kDeleteBreakpoint, Sjis("削除(&D)")},
                       {commands::kDeleteAllBreakpoints, Sjis("全削除(&A)")}});
        else
            PopupMenu(breakpointPane_.GetHandle(), px, py, {{commands::kDeleteAllBreakpoints, Sjis("全削除(&A)")}});
    };
}

CDebuggerFrame::~CDebuggerFrame()
{
    // Destroy has to run in this body, because OnDestroy still uses the workspace and the stepper,
    // and the members are gone once the body has ended.
    Destroy();
    if (menu_)
        ui::DestroyMenu(menu_);
}

bool CDebuggerFrame::Open()
{
    if (Exists())
        return true;
    className = "Kelp0DPAnalysisClass";
    title = Sjis("ﾃﾞﾊﾞｯｶﾞ - TobinRun");
    style = win32only::WS_OVERLAPPEDWINDOW;
    // The starting values let the system choose the position, at 800 by 600. LoadGeometry gets
    // them by reference, so a saved place can replace them.
    devkit::WindowGeometry place{win32only::CW_USEDEFAULT, win32only::CW_USEDEFAULT, 800, 600};
    devkit::LoadGeometry(devkit::kWindowGeometry, place, kMainKey);
    x = place.x;
    y = place.y;
    width = place.width;
    height = place.height;
    // The menu must exist before CreateTopLevel, since OnCreate hangs it on the window during that
    // call.
    if (!menu_)
        menu_ = MakeMenu();
    if (!CreateTopLevel())
        return false;
    // The trees have no windows until OnCreate has run, so the workspace is filled only now. If
    // that fails, Destroy takes the finished window down again before it was ever shown.
    if (!workspace_.Init(functionTree_.GetTree(), methodTree_.GetTree(), image_.Functions(), image_.Structs(),
                         state_.files)) {
        Destroy();
        return false;
    }
    pw::Show(GetWindow(), pw::ShowCommand::Show);
    return true;
}

// Creates the children from the outside in, as each needs its parent's handle: the outer split, in
// it the tabs and the inner split, and in those the lists, trees and source view. An answer of -1
// to WM_CREATE makes Windows drop the window, so CreateTopLevel fails and Open returns false.
std::intptr_t CDebuggerFrame::OnCreate(PaneHandle window, std::uintptr_t, std::intptr_t)
{
    ui::SetWindowMenu(window.window, menu_);
    if (!outer_.Create(window) || !inner_.Create(outer_.GetHandle()) || !tabs_.Create(outer_.GetHandle()))
        return -1;
    if (!functionTree_.Create(tabs_.GetHandle(), kFunctionTreeId) ||
        !methodTree_.Create(tabs_.GetHandle(), kMethodTreeId))
        return -1;
    if (!files_.Create(tabs_.GetHandle(), "DPAnalysis_FileNameWnd") ||
        !callStack_.Create(tabs_.GetHandle(), "DPAnalysis_FuncStackWnd") ||
        !source_.Create(inner_.GetHandle(), "DPAnalysis_SourceWnd") ||
        !breakpointPane_.Create(inner_.GetHandle(), "DPAnalysis_BPWnd"))
        return -1;
    if (!toolBar_.Create(window) || !status_.Create(window))
        return -1;
    // Both trees report to the one workspace, and are connected before Open lets it fill them.
    functionTree_.SetCallback(&workspace_);
    methodTree_.SetCallback(&workspace_);
    tabs_.AddTab(Sjis("ﾌｧｲﾙ"), files_.GetHandle());
    tabs_.AddTab(Sjis("関数"), functionTree_.GetHandle());
    tabs_.AddTab(Sjis("ﾒｿｯﾄﾞ"), methodTree_.GetHandle());
    tabs_.AddTab(Sjis("関数ｽﾀｯｸ"), callStack_.GetHandle());
    outer_.SetPanes(tabs_.GetHandle(), inner_.GetHandle());
    inner_.SetPanes(source_.GetHandle(), breakpointPane_.GetHandle());
    // Has to follow the creation of the tool bar, whose buttons it sets along with the menu
    // entries.
    ApplyCommandStates();
    // The first WM_SIZE came before the children.
    int cw = 0, ch = 0;
    if (GetClientSize(cw, ch))
        Layout(cw, ch);
    StartTimer(kTimerId, kTimerPeriodMs);
    source_.SetStatus(&status_);
    ui::SetPaneFocus(source_.GetHandle());
    // Without a stored size 16 is used. The call comes after the panes are made, so it can redraw
    // them, and it also checks the stored number.
    SetFontSize(int(ReadSetting("FontSize").value_or(16)));
    return 0;
}

void CDebuggerFrame::Layout(int clientWidth, int clientHeight)
{
    const int bar = debuggerkit::CToolBarWnd::kHeight;
    toolBar_.Move(0, 0, clientWidth, bar);
    const int statusHeight = status_.Exists() ? debuggerkit::CStatusWnd::kHeight : 0;
    if (status_.Exists()) {
        status_.Place(clientWidth, clientHeight);
        // In a client area 800 wide the first part ends at x 640, and the second, with -1, runs on
        // to the right edge.
        status_.SetParts({clientWidth - 160, -1});
    }
    // The outer split gets the height the two bars leave. The max keeps the height from going
    // negative when the window is lower than its bars, as with a client height of 0.
    outer_.Move(0, bar, clientWidth, std::max(clientHeight - bar - statusHeight, 0));
}

std::intptr_t CDebuggerFrame::OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam)
{
    // WM_SIZE packs the width into the low word and the height into the high word: 0x02580320
    // means 800 by 600.
    Layout(int(pw::LowWord(std::uintptr_t(lparam))), int(pw::HighWord(std::uintptr_t(lparam))));
    return 0;
}

void CDebuggerFrame::ApplyCommandStates()
{
    using namespace commands;
    for (int id : {kPause, kResume, kStepInstruction, kStepLine, kStepLineSkipSystem, kRunToReturn, kNextLine,
                   kNextLineSkipSystem, kToggleBreakpoint, kDeleteAllBreakpoints}) {
        // One answer from the stepper serves both menu and tool bar, so the two cannot disagree.
        // It is asked again after commands, timer ticks and refreshes, because the script's state
        // can change at any of them.
        const bool enabled = stepper_.IsCommandEnabled(id);
        if (menu_)
            ui::SetItemFlags(menu_, std::uint32_t(id), enabled ? 0 : ui::kMenuGrayed | ui::kMenuDisabled);
        toolBar_.EnableButton(std::uint32_t(id), enabled);
    }
}

std::intptr_t CDebuggerFrame::OnCommand(PaneHandle, std::uintptr_t wparam, std::intptr_t)
{
    using namespace commands;
    // The low word is the command id; the high word of a WM_COMMAND says where it came from and is
    // not needed here.
    const int command = int(pw::LowWord(wparam));
    switch (command) {
    // Returns at once, because after Destroy there is no window left to update or repaint.
    case kClose: Destroy(); return 0;
    case kFontLarge: SetFontSize(20); break;
    case kFontMedium: SetFontSize(16); break;
    case kFontSmall: SetFontSize(12); break;
    default:
        // The pane's menus keep the caret's command apart from a pane's own:
        // the caret line is the source view's.
        stepper_.SetCaretLine(source_.CaretLine());
        stepper_.OnCommand(command);
        break;
    }
    // A command may have paused or resumed the script, so the entries are set now and not at the
    // next timer tick, up to 500 ms later.
    ApplyCommandStates();
    Invalidate();
    return 0;
}

std::intptr_t CDebuggerFrame::OnTimer(PaneHandle, std::uintptr_t, std::intptr_t)
{
    // The stepper has its turn first, so the command states set next already show what it did.
    stepper_.OnTimer();
    ApplyCommandStates();
    return 0;
}

std::intptr_t CDebuggerFrame::OnDestroy(PaneHandle, std::uintptr_t, std::intptr_t)
{
    StopTimer(kTimerId);
    workspace_.Clear();
    // The restored place, also of a window closed maximised or minimised.
    devkit::WindowGeometry place;
    // The window handle is still valid during WM_DESTROY, so this is the last chance to read the
    // place that Open will load next time.
    if (devkit::RestoredGeometry(GetWindow(), place))
        devkit::SaveGeometry(devkit::kWindowGeometry, place, kMainKey);
    // A script held by a window that is gone could never be resumed.
    stepper_.Close();
    return 0;
}

void CDebuggerFrame::SetFontSize(int size)
{
    using namespace commands;
    // Just these three sizes have a menu entry, so another number, such as a stored 14, becomes
    // 16.
    if (size != 12 && size != 16 && size != 20)
        size = 16;
    fontSize_ = size;
    // The call stack keeps its size.
    for (debuggerkit::CTextChildWnd* pane :
         std::initializer_list<debuggerkit::CTextChildWnd*>{&source_, &files_, &breakpointPane_}) {
        // The size is set on a pane without a window too; only the redraw needs one.
        pane->SetFontSize(size);
        if (pane->Exists())
            pane->Redraw();
    }
    // Written on each call, including the one from OnCreate, so a corrected size replaces the
    // stored one.
    platform::registry::WriteDWORD(FullKey(), "FontSize", std::uint32_t(size));
    const int radio = size == 20 ? kFontLarge : size == 12 ? kFontSmall : kFontMedium;
    if (menu_)
        for (int id : {kFontLarge, kFontMedium, kFontSmall})
            ui::SetItemFlags(menu_, std::uint32_t(id),
                             ui::kMenuRadio | (id == radio ? std::uint32_t(ui::kMenuChecked) : 0u));
}

// Without a window the text is dropped and not kept: Open starts with its own title.
void CDebuggerFrame::SetCaption(const std::string& text)
{
    if (Exists())
        pw::SetTitle(GetWindow(), text);
}

void CDebuggerFrame::ShownFileChanged()
{
    int cw = 0, ch = 0;
    // The view is sent the size it already has. Nothing moves, but its size handling runs again
    // for the file now shown.
    if (source_.Exists() && source_.GetClientSize(cw, ch))
        ui::SendPaneMessage(source_.GetHandle(), pw::WM_SIZE, 0, pw::MakeLong(std::uint32_t(cw), std::uint32_t(ch)));
}

void CDebuggerFrame::ScrollToLine(int line)
{
    // A negative line leaves the view where it is.
    if (source_.Exists() && line >= 0)
        source_.EnsureVisible(line);
}

void CDebuggerFrame::PopupMenu(PaneHandle pane, int px, int py,
                               std::initializer_list<std::pair<int, const char*>> items)
{
    ui::MenuHandle menu = ui::CreatePopupMenu();
    for (const auto& [id, text] : items) {
        // An entry without text becomes a separator, which is how callers write {0, nullptr}.
        if (text)
            ui::InsertItem(menu, -1, text, std::uint32_t(id));
        else
            ui::InsertSeparator(menu, -1);
    }
    // Turns px and py from the pane's client coordinates into screen coordinates in place. The
    // frame and not the pane is named as owner, so the choice reaches the frame's OnCommand.
    ui::PaneToScreen(pane, px, py);
    ui::TrackPopup(menu, GetWindow(), px, py);
    ui::DestroyMenu(menu);
}

void CDebuggerFrame::ShowFile(int index)
{
    // An index outside the table is ignored, and so is the file already shown, which saves a
    // redraw. Otherwise only the file list is repainted here; updating the source view is left to
    // the caller.
    if (index < 0 || index >= state_.files.Count() || index == state_.shownFile)
        return;
    state_.shownFile = index;
    files_.Redraw();
}

void CDebuggerFrame::Refresh()
{
    // The stack and the column width are renewed before the loop below, so that the panes size and
    // draw themselves from the new data.
    stack_ = ReadCallStack(vm_);
    // The breakpoint list scrolls over its widest row.
    breakpointPane_.columns = 0;
    // Counts bytes: texts of 12 and 30 bytes give 30 columns. Starting from 0 lets the width
    // shrink again after a long record is deleted.
    for (const SBreakpoint& bp : breakpoints_.Records())
        breakpointPane_.columns = std::max(breakpointPane_.columns, int(bp.text.size()));
    ApplyCommandStates();
    for (debuggerkit::CTextChildWnd* pane :
         std::initializer_list<debuggerkit::CTextChildWnd*>{&files_, &callStack_, &breakpointPane_, &source_})
        if (pane->Exists()) {
            int cw = 0, ch = 0;
            // The unchanged size is sent before the redraw, so each pane runs its size handling
            // with the new rows first.
            if (pane->GetClientSize(cw, ch))
                ui::SendPaneMessage(pane->GetHandle(), pw::WM_SIZE, 0,
                                    pw::MakeLong(std::uint32_t(cw), std::uint32_t(ch)));
            pane->Redraw();
        }
}

bool CDebuggerFrame::ChooseExportFolder(std::string& folder)
{
    using Notice = filedialog::CFileBrowser::Notice;
    filedialog::CFileBrowser::SOptions options;
    options.folder = true;
    options.statusText = [](Notice notice) -> std::string {
        switch (notice) {
        case Notice::Initialised: return Sjis("初期化しました");
        case Notice::SelectionChanged: return Sjis("選択が変更されました");
        case Notice::ValidateFailed: return Sjis("不正な入力です");
        }
        return std::string();
    };
    filedialog::CFileBrowser browser(options);
    // On cancel the caller's folder keeps its old value, as it is written only after a choice.
    if (!browser.Show(GetWindow()))
        return false;
    folder = browser.Path();
    return true;
}

void CDebuggerFrame::ExportFinished(bool ok)
{
    if (ok)
        debuggerkit::ShowMessage(GetWindow(), Sjis("デバッガ"), Sjis("ソースコードを出力しました"));
    else
        debuggerkit::ShowMessage(GetWindow(), Sjis("デバッガ"), Sjis("ソースコードの出力に失敗しました"));
}

} // namespace dpanalysis
