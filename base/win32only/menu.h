#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/menu.h"
#include "platform/window/window.h"

namespace win32only {

// A menu handle; destroyed with the object only when owned. Every operation
// answers false without a menu.
class CMenu {
public:
    CMenu() = default;
    // Wraps a menu made elsewhere (the menu bar), normally without owning it.
    CMenu(platform::ui::MenuHandle menu, bool owned) : menu_(menu), owned_(owned) {}
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    bool CreatePopup();
    bool InsertItem(const std::string& text, int position, std::uint32_t id);
    // Always at position 2, where the menu bar keeps its optional pop-up.
    bool InsertSubMenu(const std::string& text, platform::ui::MenuHandle subMenu);
    // Makes the item a radio item, checked or not; its other states (grey) are cleared.
    bool SetRadioCheck(std::uint32_t id, bool checked);
    // Checked and nothing else: a checked item that is also greyed answers false.
    bool IsChecked(std::uint32_t id) const;
    bool TrackPopup(platform::window::Handle window, int x, int y);

    platform::ui::MenuHandle GetHandle() const { return menu_; }
    bool IsOwned() const { return owned_; }

private:
    platform::ui::MenuHandle menu_ = nullptr;
    bool owned_ = true;
};

} // namespace win32only
