/*
 * Decodes a binary EX image in two stages and fills a CDefineDataList with the result. The header
 * block yields a record count, and the data stage uses it to walk the records of a descrambled and
 * inflated buffer. CRecordReader parses one record by its type and recurses into nested tables and
 * tree nodes; their cells, elements and leaf values become further definitions in the same list. A
 * false from a helper travels straight up and ends the whole read.
 */
#include "data/ex/analyse_ex.h"

#include <cstring>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/usernotice/message_box.h"
#include "base/zlib/inflate.h"
#include "data/ex/ex_scramble.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {

using fileimage::CFileImageAnalyser;
using platform::text::Sjis;

void HeaderFailed() { ShowErrorMessage("%s", Sjis("外部定義ファイル\nヘッダの読み込みに失敗しました。")); }
void DataFailed() { ShowErrorMessage("%s", Sjis("外部定義ファイル\nデータの読み込みに失敗しました。")); }
// The number shown to the user is the type code of the record that failed, so a broken table
// reports 4. The converted text is itself the format string here, unlike in the two functions
// above.
void RecordFailed(std::int32_t type)
{
    ShowErrorMessage(Sjis("外部定義ファイル\nデータの読み込みに失敗しました。【エラーコード：%d】"), type);
}

bool ReadText(CFileImageAnalyser& in, std::string& text)
{
    std::int32_t length;
    // The sign is tested before the cast, since a negative length would turn into a huge size_t. A
    // length of 0 is valid and gives an empty text.
    if (!in.ReadInt(length) || length < 0 || static_cast<std::size_t>(length) > in.GetRemaining())
        return false;
    return in.ReadFixedString(static_cast<std::size_t>(length), text);
}

// The value of an int, float or string cell or element; other types hold none.
bool ReadScalar(CFileImageAnalyser& in, CDefineData& target)
{
    switch (target.type) {
    case kEXInt: {
        std::int32_t value;
        if (!in.ReadInt(value))
            return false;
        target.SetInt(value);
        return true;
    }
    case kEXFloat: {
        float value;
        if (!in.ReadFloat(value))
            return false;
        target.SetFloat(value);
        return true;
    }
    case kEXString: {
        std::string value;
        if (!ReadText(in, value))
            return false;
        target.SetString(value);
        return true;
    }
    // Nothing is consumed for these types, so the reader stays right behind the type field and the
    // target keeps its initial masked zeros and empty text.
    default: return true;
    }
}

// Parses record bodies into definitions created in one list. The list owns them; rows, elements
// and tree nodes hold plain pointers, so the list must outlive the reader and whatever it fills.
class CRecordReader {
public:
    explicit CRecordReader(CDefineDataList& list) : list_(list) {}

    // Fills a definition from a record body of the given type; its name gets the prefix.
    bool ReadBody(CFileImageAnalyser& in, CDefineData& target, std::int32_t type, const std::string& prefix, int depth)
    {
        std::string name;
        if (!ReadText(in, name))
            return false;
        // This also enters the name in the list's index before the payload is read. If the payload
        // then fails, the entry outlives the deleted definition, which is why FindHandle checks
        // that the handle still has one.
        target.SetName(prefix + name);
        target.type = type;
        switch (type) {
        case kEXInt:
        case kEXFloat:
        case kEXString: return ReadScalar(in, target);
        case kEXTable:
            // The order matters: formats precede rows in the data, and CheckNested needs both,
            // because it matches cells with columns and hands the nested formats down to them.
            return ReadFormats(in, target.formats, depth) && ReadRows(in, target.rows, depth) &&
                CheckNested(target, depth);
        case kEXList: return ReadElements(in, target);
        case kEXTree: {
            target.tree = std::make_unique<CTree>();
            return ReadNode(in, *target.tree, depth);
        }
        default: return false;
        }
    }

private:
    // Reads a count and then, per column, type, name, default flag, key flag, the default value if
    // flagged, and the nested columns of a table column. A count of zero or less gives no columns.
    // An excessive count ends with a failed read, since each column consumes at least four
    // integers.
    bool ReadFormats(CFileImageAnalyser& in, std::vector<CFormatData>& formats, int depth)
    {
        if (depth > kMaxEXNesting)
            return false;
        std::int32_t count;
        if (!in.ReadInt(count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            CFormatData format;
            std::string name;
            std::int32_t hasDefault, key;
            if (!in.ReadInt(format.type) || !ReadText(in, name) || !in.ReadInt(hasDefault) || !in.ReadInt(key))
                return false;
            format.SetName(name);
            format.hasDefault = hasDefault == 1;
            format.key = key == 1;
            // The default value is present in the data only when the flag is exactly 1; reading it
            // in other cases would shift all later fields.
            if (format.hasDefault && !ReadDefault(in, format))
                return false;
            if (format.type == kEXTable && !ReadFormats(in, format.nested, depth + 1))
                return false;
            formats.push_back(std::move(format));
        }
        return true;
    }

    static bool ReadDefault(CFileImageAnalyser& in, CFormatData& format)
    {
        switch (format.type) {
        case kEXInt: {
            std::int32_t value;
            if (!in.ReadInt(value))
                return false;
            format.SetDefaultInt(value);
            return true;
        }
        case kEXFloat: {
            float value;
            if (!in.ReadFloat(value))
                return false;
            format.SetDefaultFloat(value);
            return true;
        }
        case kEXString: {
            std::string value;
            if (!ReadText(in, value))
                return false;
            format.SetDefaultString(value);
            return true;
        }
        default: return true;
        }
    }

    // Reads the column count, the row count and then the cells row by row. Each cell states its
    // own type, and a table cell holds a complete set of rows in turn, without formats of its own.
    bool ReadRows(CFileImageAnalyser& in, std::vector<std::vector<CDefineData*>>& rows, int depth)
    {
        if (depth > kMaxEXNesting)
            return false;
        std::int32_t columns, count;
        if (!in.ReadInt(columns) || !in.ReadInt(count))
            return false;
        if (count <= 0)
            return true;
        // Every cell takes at least four bytes; rows without cells are bounded by what is left too.
        const std::size_t perRow = columns > 0 ? 4u * static_cast<std::size_t>(columns) : 1u;
        // Dividing avoids the overflow that multiplying two counts from the data could cause. With
        // 3 columns and 120 bytes left, perRow is 12 and at most 10 rows pass. A column count too
        // large for the remaining bytes gives 0 and fails as well.
        if (static_cast<std::size_t>(count) > in.GetRemaining() / perRow)
            return false;
        for (std::int32_t r = 0; r < count; ++r) {
            std::vector<CDefineData*> cells;
            for (std::int32_t c = 0; c < columns; ++c) {
                CDefineData* cell = list_.CreateDefinition();
                if (!in.ReadInt(cell->type))
                    return false;
                cells.push_back(cell);
                if (cell->type == kEXTable ? !ReadRows(in, cell->rows, depth + 1) : !ReadScalar(in, *cell))
                    return false;
            }
            rows.push_back(std::move(cells));
        }
        return true;
    }

    // Every cell of a nested-table column is a table and takes the column's formats.
    bool CheckNested(CDefineData& table, int depth)
    {
        if (depth > kMaxEXNesting)
            return false;
        for (std::size_t column = 0; column < table.formats.size(); ++column) {
            if (table.formats[column].type != kEXTable)
                continue;
            for (auto& row : table.rows) {
                if (column >= row.size() || row[column]->type != kEXTable)
                    return false;
                CDefineData& cell = *row[column];
                // Nested rows are stored without formats, so each cell gets its own copy here. It
                // must happen before the recursive call, which looks for deeper table columns in
                // cell.formats.
                cell.formats = table.formats[column].nested;
                if (!CheckNested(cell, depth + 1))
                    return false;
            }
        }
        return true;
    }

    // Reads a count and then type, one skipped integer and value for each element. Elements hold
    // scalars only: one of another type is kept with its type but no value.
    bool ReadElements(CFileImageAnalyser& in, CDefineData& target)
    {
        std::int32_t count;
        if (!in.ReadInt(count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            CDefineData* element = list_.CreateDefinition();
            std::int32_t unused;
            if (!in.ReadInt(element->type) || !in.ReadInt(unused))
                return false;
            target.elements.push_back(element);
            if (!ReadScalar(in, *element))
                return false;
        }
        return true;
    }

    // Reads name, value flag, optional value, child count and children, depth first. The depth
    // check bounds the recursion, because the data alone decides how deep the tree goes.
    bool ReadNode(CFileImageAnalyser& in, CTree& node, int depth)
    {
        if (depth > kMaxEXNesting)
            return false;
        std::string name;
        if (!ReadText(in, name))
            return false;
        node.SetName(name);
        std::string prefix;
        // Only ancestors enter the prefix, not the node itself. For a node below "b", which is
        // below the root "a", the loop inserts "b." and then "a." in front, giving "a.b.";
        // ReadBody appends the name stored in the value's body.
        for (const CTree* up = node.parent; up; up = up->parent)
            prefix.insert(0, up->GetName() + ".");
        std::int32_t hasValue;
        if (!in.ReadInt(hasValue))
            return false;
        if (hasValue == 1 && !ReadLeafValue(in, node, prefix, depth))
            return false;
        std::int32_t children;
        if (!in.ReadInt(children))
            return false;
        for (std::int32_t i = 0; i < children; ++i) {
            // The child is attached before it is read because its prefix is built by following the
            // parent pointers.
            CTree* child = node.AddChild(std::make_unique<CTree>());
            if (!ReadNode(in, *child, depth + 1))
                return false;
        }
        return true;
    }

    bool ReadLeafValue(CFileImageAnalyser& in, CTree& node, const std::string& prefix, int depth)
    {
        std::int32_t type, size;
        if (!in.ReadInt(type) || !in.ReadInt(size) || size == 0)
            return false;
        // Tables and trees are refused as leaf values, so ReadBody cannot start another tree from
        // here.
        if (type != kEXInt && type != kEXFloat && type != kEXString && type != kEXList)
            return false;
        CDefineData* value = list_.CreateDefinition();
        // The handle is saved because Delete takes a handle, and the node's value pointer is set
        // only after success, so the node never refers to a deleted definition.
        const std::int32_t handle = value->GetHandle();
        if (!ReadBody(in, *value, type, prefix, depth + 1)) {
            list_.Delete(handle);
            // The failure also makes the enclosing tree record fail, so ReadData shows a second
            // message with type code 6.
            RecordFailed(type);
            return false;
        }
        node.value = value;
        return true;
    }

    CDefineDataList& list_;
};

// Reads a tag and a size, then copies that many bytes into a separate block. The magic, the
// version and the record count must come from within the block, while the outer reader moves past
// all of it, including bytes not used here.
bool ReadHeader(CFileImageAnalyser& in, std::int32_t& records)
{
    std::int32_t tag, size;
    if (!in.ReadInt(tag) || !in.ReadInt(size)) {
        HeaderFailed();
        return false;
    }
    if (size < 0 || static_cast<std::size_t>(size) > in.GetRemaining()) {
        HeaderFailed();
        return false;
    }
    std::vector<unsigned char> header(static_cast<std::size_t>(size));
    in.ReadBytes(header.data(), header.size());
    CFileImageAnalyser block(header.data(), header.size());
    char magic[4];
    std::int32_t version;
    return block.ReadBytes(magic, 4) && std::memcmp(magic, "EXTF", 4) == 0 && block.ReadInt(version) && version == 1 &&
        block.ReadInt(records);
}

bool ReadData(CFileImageAnalyser& in, std::int32_t records, CDefineDataList& list)
{
    std::int32_t tag, packedSize, unpackedSize;
    if (!in.ReadInt(tag) || !in.ReadInt(packedSize) || !in.ReadInt(unpackedSize) || packedSize < 0 ||
        static_cast<std::size_t>(packedSize) > in.GetRemaining() || unpackedSize < 0 ||
        !nutria::IsPlausibleInflatedSize(std::uint64_t(unpackedSize), std::uint64_t(packedSize),
                                         CAnalyseEX::kMaxUnpackedSize)) {
        DataFailed();
        return false;
    }
    std::vector<unsigned char> packed(static_cast<std::size_t>(packedSize));
    in.ReadBytes(packed.data(), packed.size());
    // The block is descrambled in place and must be so before inflating, since the compressed
    // stream lies beneath the scrambling.
    DescrambleEXBlock(packed.data(), packed.size());
    std::vector<unsigned char> unpacked;
    // Records are never read from a partly filled buffer.
    if (!nutria::InflateExactly(packed.data(), packed.size(), static_cast<std::size_t>(unpackedSize),
                                CAnalyseEX::kMaxUnpackedSize, unpacked)) {
        DataFailed();
        return false;
    }
    // A count of zero or less is a valid file without definitions, though its data block must
    // still unpack correctly.
    if (records < 1)
        return true;

    std::size_t offset = 0;
    CRecordReader reader(list);
    for (std::int32_t i = 0; i < records; ++i) {
        // A fresh reader starts at each record, so its offsets are relative to the record's type
        // and size fields. The subtraction cannot wrap, as offset only advances over sizes already
        // checked against the remaining bytes.
        CFileImageAnalyser data(unpacked.data() + offset, unpacked.size() - offset);
        std::int32_t type, size;
        if (!data.ReadInt(type) || !data.ReadInt(size)) {
            DataFailed();
            return false;
        }
        if (size == 0)
            return false;
        if (size < 0 || static_cast<std::size_t>(size) > data.GetRemaining()) {
            DataFailed();
            return false;
        }
        // The body reader ends where the record ends, so wrong counts inside one record cannot
        // consume the next.
        CFileImageAnalyser body(unpacked.data() + offset + 8, static_cast<std::size_t>(size));
        // The 8 covers the type and size fields. With a size of 20, a record at offset 0 has its
        // body at 8 to 27, and the next record starts at 28, however much of the body was used.
        offset += 8 + static_cast<std::size_t>(size);
        CDefineData* definition = list.CreateDefinition();
        const std::int32_t handle = definition->GetHandle();
        if (type < kEXInt || type > kEXTree)
            return false;
        if (!reader.ReadBody(body, *definition, type, std::string(), 0)) {
            // Only the record's own definition is removed. Cells, elements and finished leaf
            // values it created keep their places and handles in the list.
            list.Delete(handle);
            RecordFailed(type);
            return false;
        }
    }
    return true;
}

} // namespace

bool CAnalyseEX::Read(const void* bytes, std::size_t size, CDefineDataList& list)
{
    if (!bytes || size == 0)
        return false;
    CFileImageAnalyser in(bytes, size);
    std::int32_t records = 0;
    return ReadHeader(in, records) && ReadData(in, records, list);
}

} // namespace exfile
