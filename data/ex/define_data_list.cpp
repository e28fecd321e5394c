/*
 * Looks up definitions, table rows, table columns and tree children in a loaded list. Names and
 * paths given as text are first unquoted by a Shift-JIS aware scan, then resolved through the name
 * index of the base class. Row searches pick one key column by type and scan it, while tree
 * searches resolve the first path component to a definition and walk the others down from its root
 * node.
 */
#include "data/ex/define_data_list.h"

#include "platform/text/sjis_cursor.h"

namespace exfile {

using platform::text::CSjisCursor;

namespace {

// The first key column of the wanted type, or -1.
std::int32_t KeyColumn(const CDefineData& table, std::int32_t type)
{
    // With the columns int, key string and key int, a search for int gives 2 and one for string
    // gives 1. Later key columns of the same type are not consulted.
    for (std::size_t i = 0; i < table.formats.size(); ++i) {
        const CFormatData& format = table.formats[i];
        if (format.key && format.type == type)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Scans from the first row, so the lowest row wins when keys repeat. Match sees only cells of the
// wanted type, so it may read their value directly.
template <class Match>
std::int32_t FindRow(const CDefineData& table, std::int32_t type, Match match)
{
    if (table.type != kEXTable)
        return -1;
    const std::int32_t column = KeyColumn(table, type);
    if (column < 0)
        return -1;
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const auto& cells = table.rows[row];
        // A row may have fewer cells than the table has formats; such a row is passed over instead
        // of ending the search.
        if (static_cast<std::size_t>(column) >= cells.size())
            continue;
        const CDefineData* cell = cells[static_cast<std::size_t>(column)];
        // A cell of another type holds no value to compare.
        if (cell && cell->type == type && match(*cell))
            return static_cast<std::int32_t>(row);
    }
    return -1;
}
} // namespace

std::string UnquoteName(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (CSjisCursor c(text); !c.AtEnd(); c.Next()) {
        // A trail byte may be '\' (0x5C); a double-byte character is never an escape.
        if (c.IsDoubleByte()) {
            out += c.Char();
        } else if (c.Byte() == '"') {
            // Quotes vanish wherever they stand: "a.b" in quotes becomes a.b, and only an escaped
            // quote survives.
            continue;
        } else if (c.Byte() == '\\' && c.Offset() + 1 < text.size()) {
            // The character after the '\' is copied whole, even if it has two bytes. A '\' at the
            // very end has nothing to escape and is kept by the last branch.
            c.Next();
            out += c.Char();
        } else {
            out += c.Byte();
        }
    }
    return out;
}

std::vector<std::string> SplitTreePath(std::string_view path)
{
    std::vector<std::string> parts;
    std::string current;
    for (CSjisCursor c(path); !c.AtEnd(); c.Next()) {
        if (c.IsDoubleByte()) {
            current += c.Char();
        } else if (c.Byte() == '"') {
            // Quotes and escapes stay in the component until the end, where UnquoteName removes
            // them once. This also keeps a quoted empty name at the end of a path, since its two
            // quotes make the component non-empty.
            current += '"';
            for (c.Next(); !c.AtEnd(); c.Next()) {
                current += c.Char();
                if (c.IsDoubleByte())
                    continue;
                if (c.Byte() == '"')
                    break;
                if (c.Byte() == '\\' && c.Offset() + 1 < path.size()) {
                    c.Next();
                    current += c.Char();
                }
            }
        } else if (c.Byte() == '.') {
            // Splitting a."b.c".d gives a, b.c and d, while a..b gives an empty middle component.
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c.Byte();
        }
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    for (std::string& part : parts)
        part = UnquoteName(part);
    return parts;
}

std::int32_t CDefineDataList::FindHandle(std::string_view text) const
{
    const std::int32_t handle = FindByName(UnquoteName(text));
    // The name index keeps entries of deleted definitions, so a handle found there counts only if
    // its place is still filled.
    return Get(handle) ? handle : 0;
}

std::int32_t CDefineDataList::FindRowByIntKey(const CDefineData& table, std::int32_t key) const
{
    return FindRow(table, kEXInt, [key](const CDefineData& cell) { return cell.GetInt() == key; });
}

std::int32_t CDefineDataList::FindRowByStringKey(const CDefineData& table, std::string_view key) const
{
    return FindRow(table, kEXString, [key](const CDefineData& cell) { return cell.GetString() == key; });
}

std::int32_t CDefineDataList::FindColumnByName(const CDefineData& table, std::string_view name) const
{
    for (std::size_t i = 0; i < table.formats.size(); ++i) {
        if (table.formats[i].GetName() == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool CDefineDataList::GetTreeBranchNames(std::string_view path, std::vector<std::string>& names) const
{
    return CollectTreeNames(path, false, names);
}

bool CDefineDataList::GetTreeLeafNames(std::string_view path, std::vector<std::string>& names) const
{
    return CollectTreeNames(path, true, names);
}

// Clears the output first, so a failure leaves no names from an earlier call. For T.a.b it finds
// the definition T, goes from its root to the child a and then b, and lists the children of b. The
// root node's own name is not compared.
bool CDefineDataList::CollectTreeNames(std::string_view path, bool leaves, std::vector<std::string>& names) const
{
    names.clear();
    const std::vector<std::string> parts = SplitTreePath(path);
    if (parts.empty())
        return false;
    // The parts are unquoted already; a second unquote would eat escaped bytes.
    const CDefineData* tree = Get(FindByName(parts[0]));
    if (!tree || tree->type != kEXTree || !tree->tree)
        return false;
    const CTree* node = tree->tree.get();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const CTree* next = nullptr;
        for (const auto& child : node->children) {
            if (child->GetName() == parts[i]) {
                next = child.get();
                break;
            }
        }
        if (!next)
            return false;
        node = next;
    }
    for (const auto& child : node->children) {
        // A child that has both a value and children counts as a leaf only. A node without
        // matching children still gives true, with an empty list.
        if ((child->value != nullptr) == leaves)
            names.push_back(child->GetName());
    }
    return true;
}

} // namespace exfile
