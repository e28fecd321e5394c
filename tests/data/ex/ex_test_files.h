/*
 * Builds a sample set of definitions in memory and turns it into binary bytes that tests can load.
 * Small helpers create each definition through the CDefineDataList and hand back a plain pointer,
 * and BuildSample links these pointers into lists, table rows and tree leaves. SampleFile passes
 * the result through the binary writer, while Record frames one hand-made body as a single record.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/ex/define_data_list.h"
#include "tools/exc/ex_binary_writer.h"

// A model holding one definition of every kind, written by the binary writer:
//   Count = 42, Rate = 1.5, Title = "Hello", Items = [10, 2.5, "x"],
//   Chars (key int id, string name, table pos(int x, int y)) with rows
//     {1, "Alice", {{1, 2}}} and {2, "Bob", {{3, 4}, {5, 6}}},
//   Menu * File ** Open = 1 * Help = "h"
namespace extest {

using namespace exfile;

// The list creates the definition and no helper here frees it. An empty name skips SetName, which
// is how list elements and table cells stay unnamed.
inline CDefineData* Add(CDefineDataList& list, int type, const std::string& name = "")
{
    CDefineData* d = list.CreateDefinition();
    d->type = type;
    if (!name.empty())
        d->SetName(name);
    return d;
}

inline CDefineData* Int(CDefineDataList& list, int value, const std::string& name = "")
{
    CDefineData* d = Add(list, kEXInt, name);
    d->SetInt(value);
    return d;
}

inline CDefineData* Str(CDefineDataList& list, const std::string& value, const std::string& name = "")
{
    CDefineData* d = Add(list, kEXString, name);
    d->SetString(value);
    return d;
}

inline CFormatData Column(int type, const std::string& name, bool key = false)
{
    CFormatData f;
    f.type = type;
    f.key = key;
    f.SetName(name);
    return f;
}

inline void BuildSample(CDefineDataList& list)
{
    Int(list, 42, "Count");
    Add(list, kEXFloat, "Rate")->SetFloat(1.5f);
    Str(list, "Hello", "Title");

    CDefineData* items = Add(list, kEXList, "Items");
    items->elements.push_back(Int(list, 10));
    CDefineData* f = Add(list, kEXFloat);
    f->SetFloat(2.5f);
    items->elements.push_back(f);
    items->elements.push_back(Str(list, "x"));

    CDefineData* chars = Add(list, kEXTable, "Chars");
    CFormatData pos = Column(kEXTable, "pos");
    pos.nested = {Column(kEXInt, "x"), Column(kEXInt, "y")};
    CFormatData name = Column(kEXString, "name");
    name.hasDefault = 1;
    name.SetDefaultString("nobody");
    chars->formats = {Column(kEXInt, "id", true), name, pos};
    // Row r uses its first r + 1 pairs: row 0 gives {1, 2}, row 1 gives {3, 4} and {5, 6}. The
    // zeros only fill the array and are not read.
    const int coords[2][4] = {{1, 2, 0, 0}, {3, 4, 5, 6}};
    const char* names[2] = {"Alice", "Bob"};
    for (int r = 0; r < 2; ++r) {
        CDefineData* id = Int(list, r + 1);
        CDefineData* n = Str(list, names[r]);
        CDefineData* nested = Add(list, kEXTable);
        // Each nested table carries its own x and y columns, equal to those inside the pos column
        // of the outer table.
        nested->formats = pos.nested;
        for (int k = 0; k <= r; ++k)
            nested->rows.push_back({Int(list, coords[r][2 * k]), Int(list, coords[r][2 * k + 1])});
        // Cells must stand in the order of the formats above: id, name, pos.
        chars->rows.push_back({id, n, nested});
    }

    CDefineData* menu = Add(list, kEXTree, "Menu");
    menu->tree = std::make_unique<CTree>();
    menu->tree->SetName("Menu");
    CTree* file = menu->tree->AddChild(std::make_unique<CTree>());
    file->SetName("File");
    CTree* open = file->AddChild(std::make_unique<CTree>());
    open->SetName("Open");
    // A leaf value is a definition named by its full dotted path, although the tree node itself is
    // named just "Open".
    open->value = Int(list, 1, "Menu.File.Open");
    CTree* help = menu->tree->AddChild(std::make_unique<CTree>());
    help->SetName("Help");
    help->value = Str(list, "h", "Menu.Help");
}

inline std::vector<unsigned char> SampleFile()
{
    CDefineDataList list;
    BuildSample(list);
    std::vector<unsigned char> file;
    std::string error;
    exc::WriteEXBinary(list, file, error);
    return file;
}

// One record: type, body size, body.
inline std::vector<unsigned char> Record(int type, const exc::CEXRecordBuilder& body)
{
    exc::CEXRecordBuilder record;
    // The size counts the body alone, so a body of 8 bytes is stored as type, 8 and then those 8
    // bytes.
    record.Int(type).Int(static_cast<int>(body.Get().size())).Bytes(body.Get());
    return record.Get();
}

} // namespace extest
