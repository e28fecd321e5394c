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
    kMenuGrayed = 0x1,    // shown grey
    kMenuDisabled = 0x2,  // cannot be chosen
    kMenuChecked = 0x8,
    kMenuRadio = 0x10,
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
MenuHandle GetSubMenu(MenuHandle menu, int position);   // null when that item opens none

bool SetItemFlags(MenuHandle menu, std::uint32_t id, std::uint32_t flags);  // by command id
bool GetItemFlags(MenuHandle menu, std::uint32_t id, std::uint32_t& flags);
bool GetItemText(MenuHandle menu, int position, std::string& text);

// Attaches the bar to a window (null detaches); the window's client area keeps its size.
bool SetWindowMenu(platform::window::Handle window, MenuHandle bar);
MenuHandle GetWindowMenu(platform::window::Handle window);
void RedrawMenuBar(platform::window::Handle window);

// The window's system menu (its extra entries post WM_SYSCOMMAND with their id).
MenuHandle GetSystemMenu(platform::window::Handle window);

// Shows a pop-up at a screen position; a chosen item posts WM_COMMAND to the owner.
bool TrackPopup(MenuHandle menu, platform::window::Handle owner, int x, int y);

} // namespace platform::ui
