#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/kit/kit_window.h"

namespace debuggerkit {

// What a tree's owner hears of it. OnCommand, OnItemActivate and OnTreeDestroy
// answer whether the tree goes on with the message as it would alone.
class CTreeViewCallback {
public:
    virtual bool OnCommand(PaneHandle tree, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual bool OnItemActivate(PaneHandle tree, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual bool OnTreeDestroy(PaneHandle tree, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual bool OnContextMenu(PaneHandle tree, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual ~CTreeViewCallback() = default;
};

using TreeItem = int; // 0: none (or the root, as a parent)

// A tree of text items with expand buttons and lines at the root, one row
// per shown item; Enter and a double click on the selected item's label
// activate it. With an image list each item shows its image (the kit's
// mark) between its line and its label.
class CTreeView : public CWindow {
public:
    static constexpr int kRowHeight = 16, kIndent = 19, kFontHeight = 12, kImageSize = 16, kImageGap = 2;
    static constexpr std::uintptr_t kVkReturn = 0x0D;

    bool Create(PaneHandle parent, int controlId);
    void SetCallback(CTreeViewCallback* callback) { callback_ = callback; }
    int GetControlId() const { return controlId_; }

    // An image list of that many pictures, indexes 0 to count - 1; 0 takes it away.
    void SetImageList(int count);
    int GetImageCount() const { return imageCount_; }

    TreeItem InsertItem(TreeItem parent, const std::string& text, std::uintptr_t data = 0, int image = 0);
    bool DeleteItem(TreeItem item);
    void DeleteAllItems();
    bool Expand(TreeItem item, bool expand);
    bool IsExpanded(TreeItem item) const;
    bool SelectItem(TreeItem item);
    TreeItem GetSelection() const { return selected_; }
    TreeItem GetParentItem(TreeItem item) const;
    std::vector<TreeItem> GetChildren(TreeItem item) const;
    std::string GetItemText(TreeItem item) const;
    std::uintptr_t GetItemData(TreeItem item) const;
    int GetItemImage(TreeItem item) const; // -1 for no item
    // The items shown, top to bottom.
    std::vector<TreeItem> GetShownItems() const;
    // The label's rectangle in client coordinates; false when the item is not shown.
    bool GetLabelRect(TreeItem item, platform::window::Rect& rect) const;
    // The image's square in client coordinates; false when the item is not shown or the tree has no images.
    bool GetImageRect(TreeItem item, platform::window::Rect& rect) const;
    // Whether the point lies on the selected item as a double click needs it.
    bool IsOnSelectedItem(int px, int py) const;

protected:
    std::intptr_t OnSize(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnPaint(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnVScroll(PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnMouseWheel(PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnLButtonDown(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnLButtonDblClk(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnSetFocus(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnKeyDown(PaneHandle, std::uintptr_t wparam, std::intptr_t) override;
    std::intptr_t OnKeyUp(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnCommand(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnContextMenu(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;
    std::intptr_t OnDestroy(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;

private:
    struct Item {
        TreeItem parent = 0;
        std::string text;
        std::uintptr_t data = 0;
        int image = 0;
        bool expanded = false;
        std::vector<TreeItem> children;
    };

    int LevelOf(TreeItem item) const;
    void UpdateScroll();
    void Changed();

    std::map<TreeItem, Item> items_;
    std::vector<TreeItem> roots_;
    TreeItem next_ = 1;
    TreeItem selected_ = 0;
    int controlId_ = 0;
    int imageCount_ = 0;
    CTreeViewCallback* callback_ = nullptr;
    bool enterArmed_ = false;
    bool enterHeldAtFocus_ = false;
    devkit::CCellText font_;
    win32only::CDIBSurface back_;
};

// A pane holding one tree that fills it; context menus go to the tree's callback.
class CTreeViewWnd : public CWindow {
public:
    bool Create(PaneHandle parent, int controlId);
    CTreeView& GetTree() { return tree_; }

protected:
    std::intptr_t OnCreate(PaneHandle, std::uintptr_t, std::intptr_t) override;
    std::intptr_t OnSize(PaneHandle, std::uintptr_t, std::intptr_t lparam) override;
    std::intptr_t OnContextMenu(PaneHandle, std::uintptr_t wparam, std::intptr_t lparam) override;

private:
    CTreeView tree_;
    int controlId_ = 0;
    CTreeViewCallback* callback_ = nullptr;

public:
    void SetCallback(CTreeViewCallback* callback)
    {
        callback_ = callback;
        tree_.SetCallback(callback);
    }
};

} // namespace debuggerkit
