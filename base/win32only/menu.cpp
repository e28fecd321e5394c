/*
 * Wraps a platform menu handle: it creates a popup, adds items and submenus, marks radio items and
 * shows the menu. While menu_ is null, the operations that need a menu return false without
 * calling the platform. owned_ tells whether this object must destroy the menu.
 */
#include "base/win32only/menu.h"

namespace win32only {

namespace {
// Bits that say what an item is rather than its state.
constexpr std::uint32_t kTypeBits = platform::ui::kMenuRadio | platform::ui::kMenuSeparator;
// InsertSubMenu takes no position from its caller; each submenu goes in at this one.
constexpr int kSubMenuPosition = 2;
} // namespace

CMenu::~CMenu()
{
    if (menu_ && owned_)
        platform::ui::DestroyMenu(menu_);
}

bool CMenu::CreatePopup()
{
    // An owned menu is destroyed before its handle is overwritten, or it would leak.
    if (menu_ && owned_)
        platform::ui::DestroyMenu(menu_);
    menu_ = platform::ui::CreatePopupMenu();
    owned_ = true;
    return menu_ != nullptr;
}

bool CMenu::InsertItem(const std::string& text, int position, std::uint32_t id)
{
    return menu_ && platform::ui::InsertItem(menu_, position, text, id, 0);
}

bool CMenu::InsertSubMenu(const std::string& text, platform::ui::MenuHandle subMenu)
{
    return menu_ && platform::ui::InsertSubMenu(menu_, kSubMenuPosition, text, subMenu);
}

bool CMenu::SetRadioCheck(std::uint32_t id, bool checked)
{
    const std::uint32_t state = checked ? std::uint32_t(platform::ui::kMenuChecked) : 0u;
    // The radio flag is passed for both states, so clearing the check does not drop it.
    return menu_ && platform::ui::SetItemFlags(menu_, id, platform::ui::kMenuRadio | state);
}

bool CMenu::IsChecked(std::uint32_t id) const
{
    std::uint32_t flags = 0;
    if (!menu_ || !platform::ui::GetItemFlags(menu_, id, flags))
        return false;
    // With the type bits masked off, the rest must equal kMenuChecked exactly: a checked radio
    // item gives true, a checked item with a further state bit gives false.
    return (flags & ~kTypeBits) == platform::ui::kMenuChecked;
}

bool CMenu::TrackPopup(platform::window::Handle window, int x, int y)
{
    return menu_ && platform::ui::TrackPopup(menu_, window, x, y);
}

} // namespace win32only
