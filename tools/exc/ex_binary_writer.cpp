/*
 * Turns a list of definitions into the bytes of a binary EX file. A first pass over the handles
 * gathers each definition held inside another, and a second encodes the rest, so a nested value
 * appears within its owner and not again as a record. Each body is built in a buffer of its own
 * because its size goes in front of it. The joined records are then compressed, scrambled and
 * framed. A failed definition stops the run with the reason in the error string and leaves the
 * output file buffer untouched.
 */
#include "tools/exc/ex_binary_writer.h"

#include <cstring>
#include <set>

#include "base/zlib/deflate.h"
#include "data/ex/ex_scramble.h"

namespace exc {

using exfile::CDefineData;
using exfile::CFormatData;
using exfile::CTree;

CEXRecordBuilder& CEXRecordBuilder::Int(std::int32_t value)
{
    writer_.WriteInt(value);
    return *this;
}

CEXRecordBuilder& CEXRecordBuilder::Float(float value)
{
    writer_.WriteFloat(value);
    return *this;
}

CEXRecordBuilder& CEXRecordBuilder::Text(const std::string& text)
{
    // The length counts bytes, not characters, and no terminator follows, so a reader depends on
    // this number alone to find the next field.
    writer_.WriteInt(static_cast<std::int32_t>(text.size())).WriteRawString(text);
    return *this;
}

CEXRecordBuilder& CEXRecordBuilder::Bytes(const std::vector<unsigned char>& bytes)
{
    writer_.WriteBytes(bytes.data(), bytes.size());
    return *this;
}

std::vector<unsigned char> PackEXFile(const std::vector<unsigned char>& records, std::int32_t count,
                                      std::size_t headerPadding)
{
    std::vector<unsigned char> packed;
    // Packing comes before scrambling, so a reader has to unscramble the block before it can
    // inflate it.
    nutria::Deflate(records.data(), records.size(), 9, packed);
    exfile::ScrambleEXBlock(packed.data(), packed.size());

    CEXRecordBuilder file;
    // The 12 covers the EXTF tag, the version and the count, four bytes each; five bytes of
    // padding would make it 17.
    file.Bytes({'H', 'E', 'A', 'D'}).Int(static_cast<std::int32_t>(12 + headerPadding));
    file.Bytes({'E', 'X', 'T', 'F'}).Int(1).Int(count).Bytes(std::vector<unsigned char>(headerPadding, 0));
    // The stated size is that of the packed bytes alone. The unpacked size that follows is four
    // further bytes it does not count.
    file.Bytes({'D', 'A', 'T', 'A'}).Int(static_cast<std::int32_t>(packed.size()));
    file.Int(static_cast<std::int32_t>(records.size())).Bytes(packed);
    return file.Get();
}

namespace {

class CBodyWriter {
public:
    explicit CBodyWriter(std::string& error) : error_(error) {}

    // Writes the name, then a layout chosen by type. The name is a parameter because a tree stores
    // a shortened one. On false, out may already hold part of a body, so callers drop it.
    bool Body(const CDefineData& d, const std::string& name, CEXRecordBuilder& out)
    {
        out.Text(name);
        switch (d.type) {
        case exfile::kEXInt:
        case exfile::kEXFloat:
        case exfile::kEXString: Scalar(d, out); return true;
        case exfile::kEXTable: Formats(d.formats, out); return Rows(d, out);
        case exfile::kEXList:
            out.Int(static_cast<std::int32_t>(d.elements.size()));
            for (const CDefineData* element : d.elements) {
                out.Int(element->type).Int(0);
                Scalar(*element, out);
            }
            return true;
        case exfile::kEXTree:
            if (!d.tree) {
                error_ = "tree without a root: " + d.GetName();
                return false;
            }
            return Node(*d.tree, std::string(), out);
        default: error_ = "definition of unknown type: " + d.GetName(); return false;
        }
    }

private:
    static void Scalar(const CDefineData& d, CEXRecordBuilder& out)
    {
        if (d.type == exfile::kEXInt)
            out.Int(d.GetInt());
        else if (d.type == exfile::kEXFloat)
            out.Float(d.GetFloat());
        else if (d.type == exfile::kEXString)
            out.Text(d.GetString());
    }

    static void Formats(const std::vector<CFormatData>& formats, CEXRecordBuilder& out)
    {
        out.Int(static_cast<std::int32_t>(formats.size()));
        for (const CFormatData& f : formats) {
            // Both flags are always written, but a default value follows only when its flag is 1.
            // Nested formats come straight after their column, by recursion.
            out.Int(f.type).Text(f.GetName()).Int(f.hasDefault ? 1 : 0).Int(f.key ? 1 : 0);
            if (f.hasDefault && f.type == exfile::kEXInt)
                out.Int(f.GetDefaultInt());
            else if (f.hasDefault && f.type == exfile::kEXFloat)
                out.Float(f.GetDefaultFloat());
            else if (f.hasDefault && f.type == exfile::kEXString)
                out.Text(f.GetDefaultString());
            if (f.type == exfile::kEXTable)
                Formats(f.nested, out);
        }
    }

    bool Rows(const CDefineData& table, CEXRecordBuilder& out)
    {
        // The first row sets the width that the others must match; a table without rows falls back
        // on its formats, so its columns still get counted.
        const std::size_t columns = table.rows.empty() ? table.formats.size() : table.rows.front().size();
        out.Int(static_cast<std::int32_t>(columns)).Int(static_cast<std::int32_t>(table.rows.size()));
        for (const auto& row : table.rows) {
            if (row.size() != columns) {
                error_ = "table rows of different lengths: " + table.GetName();
                return false;
            }
            for (std::size_t c = 0; c < row.size(); ++c) {
                const CDefineData& cell = *row[c];
                if (c < table.formats.size() && table.formats[c].type == exfile::kEXTable &&
                    cell.type != exfile::kEXTable) {
                    error_ = "nested-table column holding another value: " + table.GetName();
                    return false;
                }
                out.Int(cell.type);
                // A nested table is written as its type, counts and cells, with neither name nor
                // formats, as its column's format already described them.
                if (cell.type == exfile::kEXTable) {
                    if (!Rows(cell, out))
                        return false;
                } else {
                    Scalar(cell, out);
                }
            }
        }
        return true;
    }

    bool Node(const CTree& node, const std::string& prefix, CEXRecordBuilder& out)
    {
        const std::string name = node.GetName();
        out.Text(name);
        if (node.value) {
            const CDefineData& value = *node.value;
            // The reader puts the ancestors' path back in front of the stored name.
            std::string stored = value.GetName();
            // With prefix "a.b." a value named "a.b.c" is stored as "c". A name that does not
            // start with the prefix is replaced by the node's own. At the root the prefix is
            // empty, so the full name stays.
            stored = stored.compare(0, prefix.size(), prefix) == 0 ? stored.substr(prefix.size()) : name;
            CEXRecordBuilder body;
            if (!Body(value, stored, body))
                return false;
            out.Int(1).Int(value.type).Int(static_cast<std::int32_t>(body.Get().size())).Bytes(body.Get());
        } else {
            out.Int(0);
        }
        out.Int(static_cast<std::int32_t>(node.children.size()));
        for (const auto& child : node.children) {
            if (!Node(*child, prefix + name + ".", out))
                return false;
        }
        return true;
    }

    std::string& error_;
};

// Collects by address, so a definition counts as nested only if its owner points to the same
// object that the list returns for its handle.
void MarkNested(const CDefineData& d, std::set<const CDefineData*>& nested)
{
    for (const auto& row : d.rows) {
        for (const CDefineData* cell : row) {
            nested.insert(cell);
            MarkNested(*cell, nested);
        }
    }
    for (const CDefineData* element : d.elements)
        nested.insert(element);
    if (!d.tree)
        return;
    // Walks the tree with an explicit stack; the visiting order does not matter, since the result
    // is a set.
    std::vector<const CTree*> pending{d.tree.get()};
    while (!pending.empty()) {
        const CTree* node = pending.back();
        pending.pop_back();
        if (node->value)
            nested.insert(node->value);
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
}

} // namespace

bool WriteEXBinary(const exfile::CDefineDataList& list, std::vector<unsigned char>& file, std::string& error)
{
    std::set<const CDefineData*> nested;
    // Handles run from 1 to the count inclusive. This pass must finish before any encoding, since
    // an owner may have a higher handle than the values it holds.
    for (std::int32_t h = 1; h <= list.GetCount(); ++h) {
        if (const CDefineData* d = list.Get(h))
            MarkNested(*d, nested);
    }
    CEXRecordBuilder records;
    std::int32_t count = 0;
    CBodyWriter writer(error);
    for (std::int32_t h = 1; h <= list.GetCount(); ++h) {
        const CDefineData* d = list.Get(h);
        if (!d || nested.count(d))
            continue;
        CEXRecordBuilder body;
        if (!writer.Body(*d, d->GetName(), body))
            return false;
        records.Int(d->type).Int(static_cast<std::int32_t>(body.Get().size())).Bytes(body.Get());
        ++count;
    }
    file = PackEXFile(records.Get(), count);
    return true;
}

} // namespace exc
