#pragma once
#include <cstdint>
#include <string>

#include "platform/window/window.h"

// Menus as data: a menu bar attached to a window is drawn in a strip above the
// game view; choosing an item posts WM_COMMAND (id, notification 0) to the
// window, and opening or closing a menu sends WM_MENUSELECT.
namespace platform::ui {

struct MenuObject;
using MenuHandle = MenuObject*;

enum : std::uint32_t {
    kMenuGrayed = 0x1,   // shown grey
    kMenuDisabled = 0x2, // cannot be chosen
    kMenuChecked = 0x8,
    kMenuRadio = 0x10,
    kMenuHighlighted = 0x80, // only in WM_MENUSELECT: the item opened
    kMenuSeparator = 0x800,
};

MenuHandle CreateMenuBar();
MenuHandle CreatePopupMenu();
void DestroyMenu(MenuHandle menu);

// Inserts before position (at the end when position is past it). Texts are Shift-JIS; "&" marks the access key.
bool InsertItem(MenuHandle menu, int position, const std::string& text, std::uint32_t id, std::uint32_t flags = 0);
bool InsertSeparator(MenuHandle menu, int position);
bool InsertSubMenu(MenuHandle menu, int position, const std::string& text, MenuHandle subMenu);
bool RemoveItem(MenuHandle menu, int position);
int GetItemCount(MenuHandle menu);
MenuHandle GetSubMenu(MenuHandle menu, int position); // null when that item opens none

bool SetItemFlags(MenuHandle menu, std::uint32_t id, std::uint32_t flags); // by command id
bool GetItemFlags(MenuHandle menu, std::uint32_t id, std::uint32_t& flags);
bool GetItemText(MenuHandle menu, int position, std::string& text);

// Attaches the bar to a window (null detaches); the window's client area keeps its size.
bool SetWindowMenu(platform::window::Handle window, MenuHandle bar);
MenuHandle GetWindowMenu(platform::window::Handle window);
// The window, which has a menu bar, shows only its strip and the menus
// opened from it: the rest of it shows the windows below and leaves them the
// pointer. False where that cannot be (the window then shows whole).
bool ShowMenusOnly(platform::window::Handle window);
void RedrawMenuBar(platform::window::Handle window);

// The window's system menu (its extra entries post WM_SYSCOMMAND with their id).
MenuHandle GetSystemMenu(platform::window::Handle window);

// Shows a pop-up at a screen position; a chosen item posts WM_COMMAND to the owner.
bool TrackPopup(MenuHandle menu, platform::window::Handle owner, int x, int y);

// One item as the menu strip draws it.
struct MenuItemInfo {
    std::string text; // Shift-JIS, as inserted
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    MenuHandle subMenu = nullptr;
};
bool GetItem(MenuHandle menu, int position, MenuItemInfo& item);

// What the user's choice of the item at position does: WM_COMMAND (id, notification 0)
// posted to the owner, WM_SYSCOMMAND (id) for the system menu. False, and nothing
// posted, for grey or disabled items, separators and sub-menu openers.
bool ChooseItem(platform::window::Handle owner, MenuHandle menu, int position);
// WM_MENUSELECT sent to the owner as a menu opens (high word the item's flags) and as menus close.
void NotifyMenuOpened(platform::window::Handle owner, MenuHandle menu, int position);
void NotifyMenuClosed(platform::window::Handle owner);

// A menu text split for drawing: UTF-8, the "&" access marks removed ("&&" is "&"),
// and the shortcut that follows a tab or a run of blanks in a column of its own.
struct MenuLabel {
    std::string text;
    std::string shortcut;
};
MenuLabel ParseMenuLabel(const std::string& sjisText);

} // namespace platform::ui
