#pragma once
// The debugger's workspace trees: plain functions by source folder, and
// structs with their constructors, destructors and methods.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/kit/tree_view.h"

namespace dpanalysis {

// A type code as the workspace labels name it, with "@rank" for arrays of rank above 1; "???" when unknown.
std::string WorkspaceTypeName(int type, int rank, std::string_view name);
// "#name", "Foo", "~Foo" or the method's name, then the parameters in brackets.
std::string WorkspaceLabel(const SFunctionInfo& function);
// A source path without its first backslash-separated component (Shift-JIS aware); whole without one.
std::string DropFirstComponent(std::string_view path);

struct SWorkspaceItem {
    enum Kind { kFolder = 0, kStruct = 1, kConstructor = 2, kDestructor = 3, kFunction = 4 };
    int kind = kFolder;
    std::string name, path;
    int line = 0;
};

// The trees' image list: ten pictures. A folder shows image 5, a struct 0, a
// constructor 3, a destructor 4, a method or function 6, a marked function 7.
inline constexpr int kWorkspaceImageCount = 10;

// One entry of a tree as built and sorted, before it reaches the control.
struct SWorkspaceNode {
    SWorkspaceItem item;
    std::string label;
    int image = 0;
    bool node = false; // a folder or struct; leaves are functions and methods
    std::vector<SWorkspaceNode> children;
};

// The trees' contents: folders first, then structs, constructors,
// destructors and functions, each kind in byte order of its names.
SWorkspaceNode BuildFunctionTree(const std::vector<SFunctionInfo>& functions);
SWorkspaceNode BuildMethodTree(const std::vector<SStructInfo>& structs);

class CWorkSpace final : public debuggerkit::CTreeViewCallback {
public:
    // Shows a file at a 1-based line; remembers the link target of a context menu.
    std::function<void(int file, int line)> showSource;
    std::function<void(debuggerkit::PaneHandle tree, int file, int line, int screenX, int screenY)> contextMenu;

    bool Init(debuggerkit::CTreeView& functionTree, debuggerkit::CTreeView& methodTree,
              const std::vector<SFunctionInfo>& functions, const std::vector<SStructInfo>& structs,
              const CSourceFileTable& files);
    void Clear();
    // The record behind a tree item, null for none.
    const SWorkspaceItem* Record(debuggerkit::CTreeView& tree, debuggerkit::TreeItem item) const;
    // The source file a record's path names, -1 for none.
    int FileOf(const SWorkspaceItem& item) const;

    bool OnCommand(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override { return true; }
    bool OnItemActivate(debuggerkit::PaneHandle tree, std::uintptr_t, std::intptr_t) override;
    bool OnTreeDestroy(debuggerkit::PaneHandle, std::uintptr_t, std::intptr_t) override { return true; }
    bool OnContextMenu(debuggerkit::PaneHandle tree, std::uintptr_t, std::intptr_t lparam) override;

private:
    debuggerkit::CTreeView* TreeOf(debuggerkit::PaneHandle pane) const;
    void Insert(debuggerkit::CTreeView& tree, debuggerkit::TreeItem parent, const SWorkspaceNode& node);

    debuggerkit::CTreeView* trees_[2] = {nullptr, nullptr};
    const CSourceFileTable* files_ = nullptr;
    std::vector<std::unique_ptr<SWorkspaceItem>> records_;
};

} // namespace dpanalysis
