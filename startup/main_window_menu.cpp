// The main window's menu bar, its debug plug-in menu and the commands of the
// menus and accelerators.
#include "startup/main_window.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/filesystem/file_ops.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"
#include "services/input/mouse_cursor.h"
#include "startup/debug_plugin.h"
#include "startup/main_system.h"
#include "startup/main_window_ids.h"

namespace kelp0 {

namespace pw = platform::window;
using platform::text::Sjis;

namespace {

// Asks a yes/no question over the window with the game name as caption.
bool AskYesNo(pw::Handle owner, const char* text)
{
    platform::ui::MessageBoxRequest request;
    request.owner = owner;
    request.caption = platform::text::CP932ToUTF8(usernotice::GetMessageCaption());
    request.text = platform::text::CP932ToUTF8(text);
    request.buttons = platform::ui::MessageButtons::YesNo;
    return platform::ui::ShowMessageBox(request) == platform::ui::MessageAnswer::Yes;
}

} // namespace

// Each popup is filled before it goes into the bar, at position 0 and 1. Position 2 stays free for
// the popup that BuildDebugPluginMenu puts there, so a new top-level menu must not take it.
std::intptr_t CMainWindow::OnCreate()
{
    menuBar_ = platform::ui::CreateMenuBar();
    // The item count is the index past the last item, so each call appends.
    auto add = [](platform::ui::MenuHandle menu, const char* text, std::uint32_t id) {
        platform::ui::InsertItem(menu, platform::ui::GetItemCount(menu), Sjis(text), id);
    };
    platform::ui::MenuHandle system = platform::ui::CreatePopupMenu();
    add(system, "画像保存(&S)...                 Alt+S", kCommandScreenshot);
    platform::ui::InsertSeparator(system, platform::ui::GetItemCount(system));
    add(system, "タイトル画面に戻る(&R)     Alt+R", kCommandReturnToTitle);
    platform::ui::InsertSeparator(system, platform::ui::GetItemCount(system));
    add(system, "ゲームを終了する(&X)        Alt+F4", kCommandQuit);
    platform::ui::MenuHandle help = platform::ui::CreatePopupMenu();
    add(help, "ﾌﾟﾚｲﾝｸﾞﾏﾆｭｱﾙ(&M)", kCommandManual);
    platform::ui::InsertSeparator(help, platform::ui::GetItemCount(help));
    add(help, "ﾊﾞｰｼﾞｮﾝ情報(&A)", kCommandAbout);
    platform::ui::InsertSubMenu(menuBar_, 0, Sjis("ｼｽﾃﾑ(&S)"), system);
    platform::ui::InsertSubMenu(menuBar_, 1, Sjis("ﾍﾙﾌﾟ(&H)"), help);
    // Greys the manual item before the bar is attached. The debug menu joins here only if
    // mainSystem_ is already set.
    UpdateMenuState(menuBar_);
    platform::ui::SetWindowMenu(handle_, menuBar_);

    // An item of the system menu arrives as WM_SYSCOMMAND, so OnSysCommand handles this id and
    // OnCommand does not.
    if (platform::ui::MenuHandle systemMenu = platform::ui::GetSystemMenu(handle_)) {
        platform::ui::InsertItem(systemMenu, 0, Sjis("ｳｨﾝﾄﾞｳの位置とｻｲｽﾞを初期化(&I)"), kCommandResetPlacement);
        platform::ui::InsertSeparator(systemMenu, 1);
    }
    return 0;
}

// Also runs on the way back from full screen, when SwitchToWindow attaches the bar again. A
// failure to build the debug menu is ignored: the other menus work without it.
void CMainWindow::UpdateMenuState(platform::ui::MenuHandle menu)
{
    if (!HasManual())
        platform::ui::SetItemFlags(menu, kCommandManual, platform::ui::kMenuGrayed | platform::ui::kMenuDisabled);
    if (mainSystem_)
        BuildDebugPluginMenu(mainSystem_->GetDebugPlugins());
}

// Returns true also when there is nothing to show or no bar yet; false means that a menu call
// failed.
bool CMainWindow::BuildDebugPluginMenu(CDebugPlugin& plugins)
{
    // The count is the highest filled slot plus one, not the number of plug-ins. With slots 0 and
    // 3 filled it is 4, so empty slots between get an item too and the item index stays equal to
    // the slot number.
    int count = 0;
    for (int i = 0; i < CDebugPlugin::kSlotCount; ++i)
        if (plugins.GetSlot(i))
            count = i + 1;
    if (count == 0 || !menuBar_)
        return true;
    const char* caption = Sjis("ﾃﾞﾊﾞｯｸﾞﾌﾟﾗｸﾞｲﾝ(&P)");
    // A popup that exists but is not on the bar is only put back, with the items it already has.
    if (debugMenu_.GetHandle() && !platform::ui::GetSubMenu(menuBar_, 2)) {
        if (!platform::ui::InsertSubMenu(menuBar_, 2, caption, debugMenu_.GetHandle()))
            return false;
    } else {
        // The old popup leaves the bar before CreatePopup makes a new one to fill.
        if (debugMenu_.GetHandle() && platform::ui::GetSubMenu(menuBar_, 2) == debugMenu_.GetHandle())
            platform::ui::RemoveItem(menuBar_, 2);
        if (!debugMenu_.CreatePopup())
            return false;
        // The id carries the slot: slot 3 gets 40013, and OnCommand subtracts 40010 to find it
        // again. OnCommand takes ids up to 40019, which is room for ten slots.
        for (int i = 0; i < count; ++i)
            if (!debugMenu_.InsertItem(plugins.GetMenuCaption(i), i, std::uint32_t(kCommandDebugPluginFirst + i)))
                return false;
        if (!platform::ui::GetSubMenu(menuBar_, 2) &&
            !platform::ui::InsertSubMenu(menuBar_, 2, caption, debugMenu_.GetHandle()))
            return false;
    }
    platform::ui::RedrawMenuBar(handle_);
    return true;
}

int CMainWindow::GetDebugPluginMenuSize() const
{
    return debugMenu_.GetHandle() ? platform::ui::GetItemCount(debugMenu_.GetHandle()) : 0;
}

// The high word tells the source, 0 for a menu and 1 for an accelerator. The same action has a
// different id in each, so a new command with a shortcut needs a case in both switches.
void CMainWindow::OnCommand(std::uintptr_t wparam)
{
    const std::uint32_t id = pw::LowWord(wparam);
    const std::uint32_t code = pw::HighWord(wparam);
    if (code == 0) {
        switch (id) {
        case kCommandScreenshot:
            SaveScreenshot(handle_);
            // The modal dialog moved the text input's font and position.
            inputString_.Reapply();
            return;
        case kCommandReturnToTitle: ConfirmReturnToTitle(); return;
        // Goes through WM_CLOSE, as the window's close button does, instead of closing directly.
        case kCommandQuit: pw::SendMessage(handle_, pw::WM_CLOSE, 0, 0); return;
        case kCommandManual: OpenManual(); return;
        case kCommandAbout: ShowAbout(); return;
        default:
            if (id >= kCommandDebugPluginFirst && id <= kCommandDebugPluginLast && mainSystem_)
                mainSystem_->GetDebugPlugins().Open(int(id - kCommandDebugPluginFirst));
            return;
        }
    }
    if (code == 1) {
        switch (id) {
        case kAccelFullScreen:
        case kAccelFullScreenF11:
            // HoverRule opens fullScreenMenu_ with menuBar_, and SwitchToWindow gives that same
            // menu back to the window, so no switch happens until the menu is closed.
            if (!fullScreenMenu_.IsClosed())
                return;
            if (fullScreen_)
                SwitchToWindow();
            else
                SwitchToFullScreen();
            return;
        case kAccelReturnToTitle: ConfirmReturnToTitle(); return;
        case kAccelScreenshot: SaveScreenshot(handle_); return;
        default: return;
        }
    }
}

void CMainWindow::ConfirmReturnToTitle()
{
    // The question is asked only when the setting wants it; without it the reset is requested at
    // once.
    if (setting_.confirmReturnToTitle &&
        !AskYesNo(handle_, Sjis("タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます")))
        return;
    if (cursor_) {
        ShowCursorAgain();
        cursor_->ResetIdleTimer();
    }
    reset_.RequestReset();
}

// The result is 0 for either answer; only the call of RequestClose tells them apart.
std::intptr_t CMainWindow::ConfirmQuit()
{
    if (setting_.confirmQuit &&
        !AskYesNo(handle_, Sjis("ゲームを終了しますか？\n\n※セーブされていないデータは失われます")))
        return 0;
    RequestClose();
    return 0;
}

void CMainWindow::ShowAbout()
{
    // Without a main system the box still opens, with an empty name and version.
    const std::string name = mainSystem_ ? mainSystem_->GetGameName() : std::string();
    const std::string version = mainSystem_ ? mainSystem_->GetVersionText() : std::string();
    ShowInfoMessage("%s\r\n\r\nVersion %s", name.c_str(), version.c_str());
}

std::string CMainWindow::GetManualPath() const
{
    return common::AddBackslashIfMissing(filesystem::GetBaseFolder()) + "Manual\\index.html";
}

// Looks at the disk on each call, so the answer can change while the game runs.
bool CMainWindow::HasManual() const { return filesystem::FileExists(GetManualPath()); }

void CMainWindow::OpenManual()
{
    // The file is checked again here because it may have gone since the menu item was set up.
    if (HasManual() && mainSystem_)
        mainSystem_->GetOpenWeb().OpenHtmlDocument(GetManualPath().c_str());
}

} // namespace kelp0
