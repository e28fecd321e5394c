/*
 * Builds the function tree and the method tree as plain SWorkspaceNode values, sorts them, and
 * copies them into two tree controls. While copying, Insert stores a heap record for each entry in
 * records_ and gives the control its address. User actions run the other way: pane to tree, item
 * to record, record path to file index, and then the showSource or contextMenu callback. Init has
 * to come first, because it sets the trees and the file table; both are held as plain pointers and
 * must outlive their use here.
 */
#include "devtools/debugger/analysis/workspace.h"

#include <algorithm>

#include "platform/text/sjis.h"
#include "platform/ui/dev_window.h"
#include "platform/window/messages.h"

namespace dpanalysis {

namespace ui = platform::ui;
namespace pw = platform::window;

namespace {

// The positions of the separating backslashes (never a two-byte character's second byte).
std::vector<std::size_t> Separators(std::string_view path)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < path.size();) {
        // The second byte of a Shift-JIS character can be 0x5C, the code of the backslash, as in
        // 0x95 0x5C. Skipping both bytes together keeps such a character from splitting a path. A
        // lead byte at the very end is treated as a single byte.
        if (platform::text::IsSjisLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (path[i] == '\\')
            at.push_back(i);
        ++i;
    }
    return at;
}

// Folders nest no deeper than this: the trees are built, searched and sorted
// by recursion, and a damaged path could hold any number of separators.
constexpr std::size_t kMaxFolderDepth = 64;

// The folder components of a path, after its first component and without the file name.
std::vector<std::string> Folders(std::string_view path)
{
    const std::string rest = DropFirstComponent(path);
    const std::vector<std::size_t> at = Separators(rest);
    std::vector<std::string> folders;
    std::size_t from = 0;
    for (std::size_t sep : at) {
        // Components past the limit are dropped, so a file nested deeper ends up in the last
        // folder kept.
        if (folders.size() == kMaxFolderDepth)
            break;
        folders.emplace_back(rest.substr(from, sep - from));
        from = sep + 1;
    }
    return folders;
}

// Depth first in insertion order among the descendants.
SWorkspaceNode* FindNode(SWorkspaceNode& start, const std::string& name)
{
    for (SWorkspaceNode& child : start.children) {
        // Only folders and structs are compared or entered, so a function that shares a folder's
        // name is passed over.
        if (!child.node)
            continue;
        if (child.item.name == name)
            return &child;
        if (SWorkspaceNode* found = FindNode(child, name))
            return found;
    }
    return nullptr;
}

// Walks the path's folders down from the root and creates those not found. The reference returned
// points into a children vector, so it holds only until that vector grows or is sorted.
SWorkspaceNode& FolderOf(SWorkspaceNode& root, std::string_view path)
{
    SWorkspaceNode* current = &root;
    for (const std::string& folder : Folders(path)) {
        // The search covers all descendants, not just direct children. If "b" already exists under
        // "a", a path that starts with "b" uses that folder instead of getting a new one at the
        // top.
        SWorkspaceNode* found = FindNode(*current, folder);
        if (!found) {
            SWorkspaceNode node;
            node.item = {SWorkspaceItem::kFolder, folder, std::string(), 0};
            node.label = folder;
            node.image = 5;
            node.node = true;
            current->children.push_back(std::move(node));
            // The address is taken after push_back, because the insertion may move the vector's
            // elements.
            found = &current->children.back();
        }
        current = found;
    }
    return *current;
}

void Sort(SWorkspaceNode& node)
{
    for (SWorkspaceNode& child : node.children)
        Sort(child);
    // The sort is stable, so entries with the same kind and name keep the order in which they were
    // added.
    std::stable_sort(node.children.begin(), node.children.end(), [](const SWorkspaceNode& a, const SWorkspaceNode& b) {
        // The numeric values of Kind set the group order, from folders at 0 to functions at 4;
        // renumbering the enum would reorder the trees.
        if (a.item.kind != b.item.kind)
            return a.item.kind < b.item.kind;
        // Bytes are compared as unsigned. Where char is signed, Shift-JIS bytes from 0x80 up would
        // otherwise sort before ASCII letters.
        return std::lexicographical_compare(
            a.item.name.begin(), a.item.name.end(), b.item.name.begin(), b.item.name.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
}

// The position of "@", Shift-JIS aware.
std::size_t FindAt(std::string_view name)
{
    // The code of "@", 0x40, can also be the second byte of a Shift-JIS character, so two-byte
    // characters are stepped over whole.
    for (std::size_t i = 0; i < name.size();) {
        if (platform::text::IsSjisLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size()) {
            i += 2;
            continue;
        }
        if (name[i] == '@')
            return i;
        ++i;
    }
    return std::string_view::npos;
}

} // namespace

std::string DropFirstComponent(std::string_view path)
{
    const std::vector<std::size_t> at = Separators(path);
    // A path that ends at its first separator gives an empty string, as substr accepts a start
    // equal to the length.
    return at.empty() ? std::string(path) : std::string(path.substr(at.front() + 1));
}

std::string WorkspaceTypeName(int type, int rank, std::string_view name)
{
    const std::string n(name);
    std::string text;
    bool array = false;
    switch (type) {
    case 10: text = "int"; break;
    case 11: text = "float"; break;
    case 12: text = "string"; break;
    case 13:
    case 27:
    case 63: text = n; break;
    case 14:
        text = "array@int";
        array = true;
        break;
    case 15:
        text = "array@float";
        array = true;
        break;
    case 16:
        text = "array@string";
        array = true;
        break;
    case 17:
    case 30:
    case 66:
        text = "array@" + n;
        // Type 66 shares this text but leaves the flag unset, so its rank is never shown. Type 68
        // below works the same way.
        array = type != 66;
        break;
    case 18: text = "ref int"; break;
    case 19: text = "ref float"; break;
    case 20: text = "ref string"; break;
    case 21:
    case 31:
    case 67: text = "ref " + n; break;
    case 22:
        text = "ref array@int";
        array = true;
        break;
    case 23:
        text = "ref array@float";
        array = true;
        break;
    case 24:
        text = "ref array@string";
        array = true;
        break;
    case 25:
    case 32:
    case 68:
        text = "ref array@" + n;
        array = type != 68;
        break;
    case 47: text = "bool"; break;
    case 50:
        text = "array@bool";
        array = true;
        break;
    case 51: text = "ref bool"; break;
    case 52:
        text = "ref array@bool";
        array = true;
        break;
    default: return "???";
    }
    // Type 14 with rank 2 becomes "array@int@2", while rank 1 stays "array@int".
    if (array && rank > 1)
        text += "@" + std::to_string(rank);
    return text;
}

std::string WorkspaceLabel(const SFunctionInfo& function)
{
    std::string label;
    const std::string& name = function.name;
    // The mark is tested first, so a marked name is kept whole even if it contains "@".
    if (function.mark) {
        label = "#" + name;
    } else if (const std::size_t at = FindAt(name); at != std::string::npos) {
        // The character after "@" decides the form: "Foo@0" gives "Foo", "Foo@1" gives "~Foo" and
        // "Foo@Bar" gives "Bar". A name that ends in "@" gets the NUL and takes the last branch,
        // with an empty name.
        const char next = at + 1 < name.size() ? name[at + 1] : '\0';
        if (next == '0')
            label = name.substr(0, at);
        else if (next == '1')
            label = "~" + name.substr(0, at);
        else
            label = name.substr(at + 1);
    } else {
        label = name;
    }
    label += "(";
    for (std::size_t i = 0; i < function.params.size(); ++i) {
        const SFunctionEntry& p = function.params[i];
        if (i)
            label += ", ";
        label += WorkspaceTypeName(p.type, p.rank, p.typeName) + " " + p.name;
    }
    return label + ")";
}

SWorkspaceNode BuildFunctionTree(const std::vector<SFunctionInfo>& functions)
{
    SWorkspaceNode root;
    root.node = true;
    for (const SFunctionInfo& f : functions) {
        // Names with "@" are the ones WorkspaceLabel reads as struct members, so they are left out
        // of the plain functions.
        if (FindAt(f.name) != std::string::npos || f.name == "NULL" || f.name == "0")
            continue;
        SWorkspaceNode leaf;
        leaf.item = {SWorkspaceItem::kFunction, f.name, f.file, f.line};
        leaf.label = WorkspaceLabel(f);
        leaf.image = f.mark ? 7 : 6;
        FolderOf(root, f.file).children.push_back(std::move(leaf));
    }
    // Sorting moves nodes around, so it waits until the last folder lookup and insertion are done.
    Sort(root);
    return root;
}

SWorkspaceNode BuildMethodTree(const std::vector<SStructInfo>& structs)
{
    SWorkspaceNode root;
    root.node = true;
    for (const SStructInfo& s : structs) {
        SWorkspaceNode& folder = FolderOf(root, s.file);
        SWorkspaceNode node;
        node.item = {SWorkspaceItem::kStruct, s.name, s.file, s.line};
        node.label = s.name;
        node.image = 0;
        node.node = true;
        folder.children.push_back(std::move(node));
        // The node was moved into the vector, so it is looked up again by name. Two structs of the
        // same name in one folder both add their members to the first node.
        SWorkspaceNode* owner = FindNode(folder, s.name);
        for (const SFunctionInfo& m : s.members) {
            if (!owner)
                break;
            SWorkspaceNode leaf;
            leaf.label = WorkspaceLabel(m);
            // The kind is read from the finished label, where WorkspaceLabel has already turned
            // the "@" forms into plain names. Calling rfind with position 0 tests only the start
            // of the label.
            const int kind = leaf.label.rfind(s.name, 0) == 0 ? SWorkspaceItem::kConstructor
                : leaf.label.rfind("~", 0) == 0               ? SWorkspaceItem::kDestructor
                                                              : SWorkspaceItem::kFunction;
            // The label with its parameters serves as the name, so overloads are ordered by their
            // parameter text.
            leaf.item = {kind, leaf.label, m.file, m.line};
            leaf.image = kind == SWorkspaceItem::kConstructor ? 3 : kind == SWorkspaceItem::kDestructor ? 4 : 6;
            owner->children.push_back(std::move(leaf));
        }
    }
    Sort(root);
    return root;
}

void CWorkSpace::Insert(debuggerkit::CTreeView& tree, debuggerkit::TreeItem parent, const SWorkspaceNode& node)
{
    // Each record is allocated on its own, so its address stays valid in the control while
    // records_ grows.
    records_.push_back(std::make_unique<SWorkspaceItem>(node.item));
    const debuggerkit::TreeItem item =
        tree.InsertItem(parent, node.label, reinterpret_cast<std::uintptr_t>(records_.back().get()), node.image);
    // Children come after their parent because they need the item handle that InsertItem returned
    // for it.
    for (const SWorkspaceNode& child : node.children)
        Insert(tree, item, child);
}

bool CWorkSpace::Init(debuggerkit::CTreeView& functionTree, debuggerkit::CTreeView& methodTree,
                      const std::vector<SFunctionInfo>& functions, const std::vector<SStructInfo>& structs,
                      const CSourceFileTable& files)
{
    // Clear still works on the trees of the previous Init, so it must run before the pointers are
    // replaced. Without it, a second Init on the same trees would add all entries again.
    Clear();
    trees_[0] = &functionTree;
    trees_[1] = &methodTree;
    files_ = &files;
    functionTree.SetCallback(this);
    methodTree.SetCallback(this);
    functionTree.SetImageList(kWorkspaceImageCount);
    methodTree.SetImageList(kWorkspaceImageCount);
    // The loop's range refers to a member of the returned root, which keeps that temporary alive
    // until the loop ends. The root itself is not inserted; its children go in with parent 0.
    for (const SWorkspaceNode& child : BuildFunctionTree(functions).children)
        Insert(functionTree, 0, child);
    for (const SWorkspaceNode& child : BuildMethodTree(structs).children)
        Insert(methodTree, 0, child);
    return true;
}

void CWorkSpace::Clear()
{
    // The items go before the records, since they hold the records' addresses. A tree whose
    // control no longer exists is skipped.
    for (debuggerkit::CTreeView* tree : trees_)
        if (tree && tree->Exists())
            tree->DeleteAllItems();
    records_.clear();
}

const SWorkspaceItem* CWorkSpace::Record(debuggerkit::CTreeView& tree, debuggerkit::TreeItem item) const
{
    if (!item)
        return nullptr;
    const auto* record = reinterpret_cast<const SWorkspaceItem*>(tree.GetItemData(item));
    // The item data is only compared as an address until it matches an owned record, so an unknown
    // value gives null without being dereferenced. The cost grows with the number of records.
    for (const auto& owned : records_)
        if (owned.get() == record)
            return record;
    return nullptr;
}

int CWorkSpace::FileOf(const SWorkspaceItem& item) const
{
    if (!files_)
        return -1;
    // The file table is matched against paths without their first component, byte for byte, and
    // the first match wins. Folder records have an empty path.
    const std::string rest = DropFirstComponent(item.path);
    for (int i = 0; i < files_->Count(); ++i)
        if (files_->GetSourceFileName(i) == rest)
            return i;
    return -1;
}

debuggerkit::CTreeView* CWorkSpace::TreeOf(debuggerkit::PaneHandle pane) const
{
    for (debuggerkit::CTreeView* tree : trees_)
        if (tree && tree->GetHandle() == pane)
            return tree;
    return nullptr;
}

bool CWorkSpace::OnItemActivate(debuggerkit::PaneHandle pane, std::uintptr_t, std::intptr_t)
{
    debuggerkit::CTreeView* tree = TreeOf(pane);
    const SWorkspaceItem* record = tree ? Record(*tree, tree->GetSelection()) : nullptr;
    // A missing tree, record or file all end as -1, so the single test below covers every failure.
    const int file = record ? FileOf(*record) : -1;
    if (file < 0)
        return false;
    if (showSource)
        showSource(file, record->line);
    return true;
}

bool CWorkSpace::OnContextMenu(debuggerkit::PaneHandle pane, std::uintptr_t, std::intptr_t lparam)
{
    debuggerkit::CTreeView* tree = TreeOf(pane);
    if (!tree)
        return false;
    const int sx = pw::PointX(lparam), sy = pw::PointY(lparam);
    // The pane coordinates serve the row test, while the untouched screen coordinates go to the
    // menu callback.
    int px = sx, py = sy;
    ui::ScreenToPane(pane, px, py);
    for (debuggerkit::TreeItem item : tree->GetShownItems()) {
        pw::Rect rect;
        // Only the height is tested, so a click beside the label still hits its row. The bottom
        // edge is excluded: with rows 0 to 16 and 16 to 32, y = 16 belongs to the second.
        if (!tree->GetLabelRect(item, rect) || py < rect.top || py >= rect.bottom)
            continue;
        tree->SelectItem(item);
        const SWorkspaceItem* record = Record(*tree, item);
        const int file = record ? FileOf(*record) : -1;
        if (file >= 0 && contextMenu)
            contextMenu(pane, file, record->line, sx, sy);
        // The click counts as handled once a row is hit, even if its record names no file and no
        // menu opens.
        return true;
    }
    return false;
}

} // namespace dpanalysis
