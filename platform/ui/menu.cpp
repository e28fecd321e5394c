/*
 * Holds menus as plain data and ties them to windows: one set records which menus exist, and one
 * table records each window's bar and system menu. Handles are raw pointers, so the public calls
 * check them against the set before reading the object, and DestroyMenu takes a menu out of the
 * set, the table and other menus before freeing it. Drawing and tracking go to a presenter, while
 * ChooseItem turns a choice into a message posted to the owner window. Entries of closed windows
 * are swept only when SetWindowMenu or GetSystemMenu runs.
 */
#include "platform/ui/menu.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/menu_strip.h"
#include "platform/window/headless.h"
#include "platform/window/sdl_hooks.h"

namespace platform::ui {

struct MenuObject {
    struct Item {
        std::string text;
        std::uint32_t id = 0;
        std::uint32_t flags = 0;
        // Set for an item that opens a pop-up; InsertSubMenu gives such an item id 0, and FindById
        // looks inside it instead of matching it.
        MenuObject* subMenu = nullptr;
    };
    // Only a bar can be attached to a window, and a bar is refused as a sub-menu.
    bool bar = false;
    bool system = false; // a window's system menu: choices post WM_SYSCOMMAND
    std::vector<Item> items;
};

namespace {

using window::Handle;

IMenuPresenter& Presenter()
{
    // Chosen on the first call and kept, so whether the run is headless must be settled before
    // then.
    static IMenuPresenter& presenter = window::IsHeadless() ? HeadlessMenuPresenter() : DrawnMenuPresenter();
    return presenter;
}

struct WindowMenus {
    MenuHandle bar = nullptr;
    MenuHandle system = nullptr;
    bool menusOnly = false;
};

// Main thread only, as the window procedures that use menus are. Never freed:
// menus still alive at exit stay reachable rather than dangling after static destruction.
std::unordered_set<MenuObject*>& LiveMenus()
{
    static auto* live = new std::unordered_set<MenuObject*>;
    return *live;
}

std::map<Handle, WindowMenus>& WindowTable()
{
    static auto* table = new std::map<Handle, WindowMenus>;
    return *table;
}

// Looks the pointer up without reading through it, so a handle can be tested before its object is
// touched.
bool IsLive(MenuHandle menu) { return menu && LiveMenus().count(menu) != 0; }

MenuHandle NewMenu(bool bar)
{
    auto* menu = new MenuObject;
    menu->bar = bar;
    LiveMenus().insert(menu);
    return menu;
}

// Entries of windows that are gone would otherwise pin stale menus.
void DropDeadWindows()
{
    auto& table = WindowTable();
    for (auto it = table.begin(); it != table.end();) {
        if (window::IsWindow(it->first)) {
            ++it;
            continue;
        }
        // The system menu belongs to its window; a bar belongs to whoever made it.
        MenuHandle system = it->second.system;
        // Erase first, then destroy: DestroyMenu walks this same table but only clears fields in
        // it, so the iterator stays valid. The system menu may be null here, which DestroyMenu
        // ignores.
        it = table.erase(it);
        DestroyMenu(system);
    }
}

// Tells whether opening `from` can lead to `target`, itself included. The recursion ends because
// InsertSubMenu refuses any link that would close a loop.
bool Reaches(MenuHandle from, MenuHandle target)
{
    if (from == target)
        return true;
    for (const auto& item : from->items)
        if (item.subMenu && IsLive(item.subMenu) && Reaches(item.subMenu, target))
            return true;
    return false;
}

// Searches depth first in item order, so the first match wins: an id inside the first pop-up is
// found before the same id on a later item. Separators carry id 0 and are passed over, so a search
// for 0 does not return one.
MenuObject::Item* FindById(MenuHandle menu, std::uint32_t id)
{
    for (auto& item : menu->items) {
        if (item.subMenu) {
            if (IsLive(item.subMenu))
                if (auto* found = FindById(item.subMenu, id))
                    return found;
        } else if (item.id == id && !(item.flags & kMenuSeparator)) {
            return &item;
        }
    }
    return nullptr;
}

// A position out of range means the end: in a menu of three items, -1 and 7 both give 3.
std::size_t InsertIndex(MenuHandle menu, int position)
{
    if (position < 0 || std::size_t(position) > menu->items.size())
        return menu->items.size();
    return std::size_t(position);
}

const MenuObject::Item* ItemAt(MenuHandle menu, int position)
{
    if (!IsLive(menu) || position < 0 || std::size_t(position) >= menu->items.size())
        return nullptr;
    return &menu->items[std::size_t(position)];
}

} // namespace

MenuHandle CreateMenuBar() { return NewMenu(true); }
MenuHandle CreatePopupMenu() { return NewMenu(false); }

void DestroyMenu(MenuHandle menu)
{
    if (!IsLive(menu))
        return;
    // Leaves the live set before the recursion below: the nested calls erase items from live
    // menus, and would otherwise change this item list while it is being walked. A pop-up opened
    // by two items is destroyed at the first and ignored at the second.
    LiveMenus().erase(menu);
    // Destroying a menu destroys the pop-ups it opens.
    for (auto& item : menu->items)
        if (item.subMenu)
            DestroyMenu(item.subMenu);
    // Items elsewhere that open it go too, so no menu keeps a dangling pop-up.
    for (MenuObject* other : LiveMenus())
        std::erase_if(other->items, [menu](const MenuObject::Item& item) { return item.subMenu == menu; });
    // A bar may be attached to several windows, so the whole table is checked; each window that
    // still exists loses its strip as well.
    for (auto& [window, menus] : WindowTable()) {
        if (menus.bar == menu) {
            menus.bar = nullptr;
            if (window::IsWindow(window))
                window::SetHasMenuStrip(window, false);
        }
        if (menus.system == menu)
            menus.system = nullptr;
    }
    delete menu;
}

bool InsertItem(MenuHandle menu, int position, const std::string& text, std::uint32_t id, std::uint32_t flags)
{
    if (!IsLive(menu))
        return false;
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(InsertIndex(menu, position)),
                       MenuObject::Item{text, id, flags, nullptr});
    return true;
}

bool InsertSeparator(MenuHandle menu, int position)
{
    return InsertItem(menu, position, std::string(), 0, kMenuSeparator);
}

bool InsertSubMenu(MenuHandle menu, int position, const std::string& text, MenuHandle subMenu)
{
    // A menu that opened itself, directly or not, would draw forever.
    if (!IsLive(menu) || !IsLive(subMenu) || subMenu->bar || Reaches(subMenu, menu))
        return false;
    // For example, if A opens B, inserting A into B is refused above, because A already reaches B.
    // The same pop-up may still be opened from several items.
    menu->items.insert(menu->items.begin() + std::ptrdiff_t(InsertIndex(menu, position)),
                       MenuObject::Item{text, 0, 0, subMenu});
    return true;
}

bool RemoveItem(MenuHandle menu, int position)
{
    if (!ItemAt(menu, position))
        return false;
    menu->items.erase(menu->items.begin() + position);
    return true;
}

// -1 tells a dead handle from an empty menu, which gives 0.
int GetItemCount(MenuHandle menu) { return IsLive(menu) ? int(menu->items.size()) : -1; }

MenuHandle GetSubMenu(MenuHandle menu, int position)
{
    const auto* item = ItemAt(menu, position);
    return item && IsLive(item->subMenu) ? item->subMenu : nullptr;
}

bool SetItemFlags(MenuHandle menu, std::uint32_t id, std::uint32_t flags)
{
    if (!IsLive(menu))
        return false;
    auto* item = FindById(menu, id);
    if (!item)
        return false;
    // Replaces the whole set of flags; to change one, read the others first with GetItemFlags.
    item->flags = flags;
    return true;
}

bool GetItemFlags(MenuHandle menu, std::uint32_t id, std::uint32_t& flags)
{
    if (!IsLive(menu))
        return false;
    const auto* item = FindById(menu, id);
    if (!item)
        return false;
    flags = item->flags;
    return true;
}

bool GetItemText(MenuHandle menu, int position, std::string& text)
{
    const auto* item = ItemAt(menu, position);
    if (!item)
        return false;
    text = item->text;
    return true;
}

bool GetItem(MenuHandle menu, int position, MenuItemInfo& info)
{
    const auto* item = ItemAt(menu, position);
    if (!item)
        return false;
    info.text = item->text;
    info.id = item->id;
    info.flags = item->flags;
    info.subMenu = IsLive(item->subMenu) ? item->subMenu : nullptr;
    return true;
}

bool SetWindowMenu(Handle window, MenuHandle bar)
{
    DropDeadWindows();
    if (!window::IsWindow(window) || (bar && (!IsLive(bar) || !bar->bar)))
        return false;
    // A null bar detaches the current one. The bar replaced is not destroyed and stays with
    // whoever made it.
    WindowTable()[window].bar = bar;
    window::SetHasMenuStrip(window, bar != nullptr);
    if (bar)
        Presenter().BarAttached();
    RedrawMenuBar(window);
    return true;
}

MenuHandle GetWindowMenu(Handle window)
{
    auto& table = WindowTable();
    const auto it = table.find(window);
    // The entry of a closed window stays until the next sweep, so the window is checked as well.
    if (it == table.end() || !window::IsWindow(window))
        return nullptr;
    return it->second.bar;
}

bool ShowMenusOnly(Handle window)
{
    int width = 0, height = 0;
    if (!GetWindowMenu(window) || !window::GetClientSize(window, width, height) ||
        !window::ShowOnly(window, {window::Rect{0, 0, width, window::MenuStripHeight(window)}}))
        return false;
    // Recorded only once ShowOnly has succeeded, so a failure leaves the flag as it was.
    WindowTable()[window].menusOnly = true;
    return true;
}

bool ShowsMenusOnly(Handle window)
{
    const auto it = WindowTable().find(window);
    return it != WindowTable().end() && it->second.menusOnly;
}

void RedrawMenuBar(Handle window)
{
    if (window && window::IsWindow(window))
        window::Invalidate(window);
}

MenuHandle GetSystemMenu(Handle window)
{
    DropDeadWindows();
    if (!window::IsWindow(window))
        return nullptr;
    WindowMenus& menus = WindowTable()[window];
    // Made on first request and then kept, so later calls return the same menu with the caller's
    // changes, until it is destroyed.
    if (!menus.system) {
        menus.system = NewMenu(false);
        menus.system->system = true;
    }
    return menus.system;
}

bool TrackPopup(MenuHandle menu, Handle owner, int x, int y)
{
    if (!IsLive(menu) || !window::IsWindow(owner))
        return false;
    return Presenter().TrackPopup(owner, menu, x, y);
}

// Posts rather than sends, so the owner handles the choice later from its queue. Items that open a
// pop-up, separators, and grayed or disabled items post nothing and give false.
bool ChooseItem(Handle owner, MenuHandle menu, int position)
{
    const auto* item = ItemAt(menu, position);
    if (!item || item->subMenu || (item->flags & (kMenuSeparator | kMenuGrayed | kMenuDisabled)))
        return false;
    if (menu->system)
        return window::PostMessage(owner, window::WM_SYSCOMMAND, item->id, 0);
    return window::PostMessage(owner, window::WM_COMMAND, std::uintptr_t(window::MakeLong(item->id, 0)), 0);
}

void NotifyMenuOpened(Handle owner, MenuHandle menu, int position)
{
    const auto* item = ItemAt(menu, position);
    if (!item || !window::IsWindow(owner))
        return;
    // The flags share one 32-bit value with the position, so only their low 16 bits are passed on.
    const std::uint32_t flags = (item->flags | kMenuHighlighted) & 0xFFFF;
    window::SendMessage(owner, window::WM_MENUSELECT, std::uintptr_t(window::MakeLong(std::uint32_t(position), flags)),
                        reinterpret_cast<std::intptr_t>(menu));
}

void NotifyMenuClosed(Handle owner)
{
    // Flags of 0xFFFF with a null menu are the WM_MENUSELECT form for a closed menu.
    if (window::IsWindow(owner))
        window::SendMessage(owner, window::WM_MENUSELECT, std::uintptr_t(window::MakeLong(0, 0xFFFF)), 0);
}

// Splits an item's text into label and shortcut: "&Open\tCtrl+O" gives "Open" and "Ctrl+O", the
// shortcut starting at offset 6. A single "&" is dropped, and "A && B" becomes "A & B".
MenuLabel ParseMenuLabel(const std::string& sjisText)
{
    // Work on Shift-JIS bytes so a trail byte is never taken for "&" or a blank.
    std::string text;
    std::size_t shortcutAt = std::string::npos;
    const std::size_t n = sjisText.size();
    for (text::CSjisCursor ch(sjisText); !ch.AtEnd(); ch.Next()) {
        const std::size_t i = ch.Offset();
        const unsigned char c = static_cast<unsigned char>(ch.Byte());
        if (ch.IsDoubleByte()) {
            text += ch.Char();
        } else if (c == '&') {
            if (i + 1 < n && sjisText[i + 1] == '&') {
                text += '&';
                // Steps over the second "&" of the pair; without this, four in a row would give
                // three instead of two.
                ch.Next();
            }
        } else if (c == '\t' || (c == ' ' && i + 1 < n && (sjisText[i + 1] == ' ' || sjisText[i + 1] == '\t'))) {
            // A tab, or a space followed by another blank, ends the label, while the single space
            // in "Save As" is kept. What follows the run of blanks is the shortcut.
            std::size_t j = i;
            while (j < n && (sjisText[j] == ' ' || sjisText[j] == '\t'))
                ++j;
            if (j < n) {
                shortcutAt = j;
                break;
            }
            break; // trailing blanks
        } else {
            text += char(c);
        }
    }
    MenuLabel label;
    label.text = text::CP932ToUTF8(text);
    if (shortcutAt != std::string::npos) {
        std::string shortcut = sjisText.substr(shortcutAt);
        // Stripping by bytes cannot cut a character in half, since Shift-JIS trail bytes start at
        // 0x40, above both blanks.
        while (!shortcut.empty() && (shortcut.back() == ' ' || shortcut.back() == '\t'))
            shortcut.pop_back();
        label.shortcut = text::CP932ToUTF8(shortcut);
    }
    return label;
}

} // namespace platform::ui
