/*
 * Exercises the menu wrapper and uses the platform menu functions directly to look behind it at
 * flags, item counts and submenus. A wrapper starts without a menu and refuses the operations
 * tried here until it gets one from CreatePopup or through its constructor, whose flag tells
 * whether it owns the menu.
 */
#include <gtest/gtest.h>

#include "base/win32only/menu.h"
#include "platform/ui/menu.h"

namespace ui = platform::ui;
using win32only::CMenu;

namespace {

TEST(MenuTest, IsCheckedMeansCheckedAndNothingElse)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopup());
    ASSERT_TRUE(menu.InsertItem("Plain", 0, 100));
    ASSERT_TRUE(menu.InsertItem("Radio", 1, 101));
    ASSERT_TRUE(menu.InsertItem("Grey", 2, 102));

    EXPECT_FALSE(menu.IsChecked(100));
    ASSERT_TRUE(menu.SetRadioCheck(101, true));
    EXPECT_TRUE(menu.IsChecked(101));
    std::uint32_t flags = 0;
    ASSERT_TRUE(ui::GetItemFlags(menu.GetHandle(), 101, flags));
    EXPECT_TRUE(flags & ui::kMenuRadio);
    ASSERT_TRUE(menu.SetRadioCheck(101, false));
    EXPECT_FALSE(menu.IsChecked(101));

    // Checked and grayed together count as not checked, while the radio flag seen above does no
    // harm to the result.
    ASSERT_TRUE(ui::SetItemFlags(menu.GetHandle(), 102, ui::kMenuChecked | ui::kMenuGrayed));
    EXPECT_FALSE(menu.IsChecked(102));
    // An id that no item has reads as unchecked.
    EXPECT_FALSE(menu.IsChecked(999));
}

TEST(MenuTest, SubMenuGoesToPositionTwo)
{
    CMenu bar(ui::CreateMenuBar(), true);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(bar.InsertItem("Item", i, 200 + i));
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopup());
    // InsertSubMenu takes no position: among items 0 to 3 the new one lands at index 2 and pushes
    // the last two to 3 and 4.
    ASSERT_TRUE(bar.InsertSubMenu("Sub", popup.GetHandle()));
    EXPECT_EQ(ui::GetSubMenu(bar.GetHandle(), 2), popup.GetHandle());
    EXPECT_EQ(ui::GetItemCount(bar.GetHandle()), 5);
}

TEST(MenuTest, EveryOperationFailsWithoutMenu)
{
    CMenu menu;
    EXPECT_FALSE(menu.InsertItem("Item", 0, 1));
    EXPECT_FALSE(menu.InsertSubMenu("Sub", nullptr));
    EXPECT_FALSE(menu.SetRadioCheck(1, true));
    EXPECT_FALSE(menu.IsChecked(1));
    EXPECT_FALSE(menu.TrackPopup(nullptr, 0, 0));
}

TEST(MenuTest, OnlyAnOwnedMenuIsDestroyed)
{
    ui::MenuHandle handle = ui::CreatePopupMenu();
    ASSERT_TRUE(ui::InsertItem(handle, 0, "Kept", 300));
    {
        CMenu borrowed(handle, false);
        EXPECT_FALSE(borrowed.IsOwned());
    }
    // Still a live menu (ASan would report a use after free otherwise).
    EXPECT_EQ(ui::GetItemCount(handle), 1);
    // The borrowing wrapper left the menu alive, so the test has to destroy it.
    ui::DestroyMenu(handle);
}

} // namespace
