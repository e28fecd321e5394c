/*
 * Loads EX data into list_ and answers queries about it by integer handle. A load clears list_ and
 * records its source path before it reads anything, so a failed load does not bring the earlier
 * data back, but Reload can try the same source again. Queries pass through the private finders
 * (Typed, Element, Cell and the keyed forms), which return a definition or null. The small helpers
 * at the top then turn that pointer into a type, handle or value, so a missing definition and a
 * wrong type need no handling in the public methods.
 */
#include "data/ex/ex_file.h"

#include <vector>

#include "base/filesystem/file_ops.h"
#include "base/usernotice/message_box.h"
#include "data/ex/analyse_ex.h"
#include "data/ex/ex_text_compile.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {
using platform::text::Sjis;

int TypeOf(const CDefineData* definition) { return definition ? definition->type : 0; }
int HandleOf(const CDefineData* definition) { return definition ? definition->GetHandle() : 0; }
int IntOf(const CDefineData* d) { return d && d->type == kEXInt ? d->GetInt() : 0; }
float FloatOf(const CDefineData* d) { return d && d->type == kEXFloat ? d->GetFloat() : 0.0f; }

// On a missing definition or a type other than string, output is left untouched, so text it held
// before the call is still there afterwards.
void StringOf(const CDefineData* d, IString* output)
{
    if (d && d->type == kEXString && output)
        output->Set(d->GetString().c_str());
}

void ShowCompileFailure(const std::string& path, const std::string& log)
{
    ShowErrorMessage(Sjis("外部定義ファイル【%s】の解析に失敗しました。\n========== ログ ==========\n%s"), path.c_str(),
                     log.c_str());
}
} // namespace

// Null becomes an empty string. A loader passes at most one non-null path, and Reload relies on
// that to tell which kind of load came last.
void CEXFile::SetPaths(const char* binary, const char* folder, const char* file)
{
    binaryPath_ = binary ? binary : "";
    folderPath_ = folder ? folder : "";
    filePath_ = file ? file : "";
}

bool CEXFile::LoadBinary(const char* path)
{
    list_.Clear();
    SetPaths(path, nullptr, nullptr);
    // A path that is absent or names a folder counts as a successful load of nothing: no message,
    // an empty list_, and true. The path is already stored, so a later Reload picks the file up if
    // it has appeared by then.
    if (!filesystem::FileExists(binaryPath_) || filesystem::FolderExists(binaryPath_))
        return true;
    std::vector<unsigned char> bytes;
    if (!filesystem::ReadFileToBuffer(binaryPath_, bytes)) {
        ShowErrorMessage(Sjis("外部定義ファイル【%s】の読み込みに失敗しました。"), binaryPath_.c_str());
        return false;
    }
    // list_ is not cleared again when this fails, so callers must go by the return value rather
    // than by what the list holds.
    if (!CAnalyseEX::Read(bytes.data(), bytes.size(), list_)) {
        ShowErrorMessage(Sjis("外部定義ファイル【%s】の解析に失敗しました。"), binaryPath_.c_str());
        return false;
    }
    return true;
}

bool CEXFile::LoadTextFolder(const char* folder)
{
    // The compile functions add to the list they are given, so definitions from an earlier load
    // would mix with the new ones without this.
    list_.Clear();
    SetPaths(nullptr, folder, nullptr);
    std::string log;
    if (!CompileEXTextFolder(folderPath_, list_, log)) {
        ShowCompileFailure(folderPath_, log);
        return false;
    }
    return true;
}

bool CEXFile::LoadTextFile(const char* path)
{
    list_.Clear();
    SetPaths(nullptr, nullptr, path);
    // The log reaches the user only if the compile fails; after a success its text is dropped.
    std::string log;
    if (!CompileEXTextFile(filePath_, list_, log)) {
        ShowCompileFailure(filePath_, log);
        return false;
    }
    return true;
}

bool CEXFile::LoadTextFromMemory(const void* bytes, int size)
{
    list_.Clear();
    // Text from memory has no path to go back to, so all three are emptied and a later Reload
    // returns true without touching list_.
    SetPaths(nullptr, nullptr, nullptr);
    std::vector<char> copy;
    // Null bytes or a size of zero or less leave copy empty, and the compiler is then run on empty
    // text instead of being skipped.
    if (bytes && size > 0)
        copy.assign(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
    std::string log;
    if (!CompileEXTextMemory(copy.data(), copy.size(), list_, log)) {
        ShowErrorMessage(Sjis("外部定義ファイル【バイナリ】の解析に失敗しました。\n========== ログ ==========\n%s"),
                         log.c_str());
        return false;
    }
    return true;
}

bool CEXFile::Reload()
{
    // Copies: each load resets the paths it is handed.
    if (!binaryPath_.empty())
        return LoadBinary(std::string(binaryPath_).c_str());
    // The temporary string lives until the whole return expression is finished, so its pointer
    // stays valid throughout the load.
    if (!folderPath_.empty())
        return LoadTextFolder(std::string(folderPath_).c_str());
    if (!filePath_.empty())
        return LoadTextFile(std::string(filePath_).c_str());
    return true;
}

const CDefineData* CEXFile::Definition(int handle) const { return list_.Get(handle); }

// Folds "no such handle" and "wrong type" into one null result, so callers can use elements or
// rows without a further type check.
const CDefineData* CEXFile::Typed(int handle, std::int32_t type) const
{
    const CDefineData* d = list_.Get(handle);
    return d && d->type == type ? d : nullptr;
}

const CDefineData* CEXFile::Element(int handle, int index) const
{
    const CDefineData* list = Typed(handle, kEXList);
    // Indexes start at zero: a list of three elements accepts 0 to 2. The sign is tested before
    // the cast because size_t cannot hold a negative value.
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->elements.size())
        return nullptr;
    return list->elements[static_cast<std::size_t>(index)];
}

const CDefineData* CEXFile::Cell(int handle, int row, int column) const
{
    const CDefineData* table = Typed(handle, kEXTable);
    if (!table || row < 0 || static_cast<std::size_t>(row) >= table->rows.size())
        return nullptr;
    const auto& cells = table->rows[static_cast<std::size_t>(row)];
    // The column is checked against the width of this particular row, so rows of different lengths
    // are handled: column 3 is null in a row of three cells even if another row is longer.
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size())
        return nullptr;
    return cells[static_cast<std::size_t>(column)];
}

const CDefineData* CEXFile::CellByIntKey(int handle, int key, IString* column) const
{
    const CDefineData* table = Typed(handle, kEXTable);
    if (!table || !column)
        return nullptr;
    // A failed search yields a negative index, which Cell rejects, so neither result needs its own
    // check here.
    return Cell(handle, list_.FindRowByIntKey(*table, key), list_.FindColumnByName(*table, column->Get()));
}

const CDefineData* CEXFile::CellByStringKey(int handle, IString* key, IString* column) const
{
    const CDefineData* table = Typed(handle, kEXTable);
    // All three are tested first because key and column are dereferenced below.
    if (!table || !key || !column)
        return nullptr;
    return Cell(handle, list_.FindRowByStringKey(*table, key->Get()), list_.FindColumnByName(*table, column->Get()));
}

const CDefineData* CEXFile::CellByColumnName(int handle, int row, IString* column) const
{
    const CDefineData* table = Typed(handle, kEXTable);
    if (!table || !column)
        return nullptr;
    // The row is a plain index here, and its bounds are left to Cell.
    return Cell(handle, row, list_.FindColumnByName(*table, column->Get()));
}

int CEXFile::GetHandle(IString* name) { return name ? list_.FindHandle(name->Get()) : 0; }
// Nested data is reached in steps: the handle returned for an element or a cell is passed as h to
// the next call. 0 means there was nothing at that place.
int CEXFile::GetListElementHandle(int h, int index) { return HandleOf(Element(h, index)); }
int CEXFile::GetCellHandle(int h, int row, int column) { return HandleOf(Cell(h, row, column)); }
int CEXFile::GetCellHandleByIntKey(int h, int key, IString* c) { return HandleOf(CellByIntKey(h, key, c)); }
int CEXFile::GetCellHandleByStringKey(int h, IString* key, IString* c) { return HandleOf(CellByStringKey(h, key, c)); }
int CEXFile::GetCellHandleByColumnName(int h, int row, IString* c) { return HandleOf(CellByColumnName(h, row, c)); }

int CEXFile::GetNumofRow(int h)
{
    const CDefineData* table = Typed(h, kEXTable);
    // 0 stands both for an empty table and for a handle that is not a table; GetType tells them
    // apart.
    return table ? static_cast<int>(table->rows.size()) : 0;
}

int CEXFile::GetNumofColumn(int h)
{
    const CDefineData* d = Definition(h);
    if (!d)
        return 0;
    // The first row gives the width for the whole table, and front() needs the empty check before
    // it.
    if (d->type == kEXTable)
        return d->rows.empty() ? 0 : static_cast<int>(d->rows.front().size());
    // A list counts as columns: one with four elements gives 4 here, while GetNumofRow gives 0 for
    // it.
    if (d->type == kEXList)
        return static_cast<int>(d->elements.size());
    return 0;
}

int CEXFile::GetType(int h) { return TypeOf(Definition(h)); }
int CEXFile::GetListElementType(int h, int index) { return TypeOf(Element(h, index)); }
int CEXFile::GetCellType(int h, int row, int column) { return TypeOf(Cell(h, row, column)); }
int CEXFile::GetCellTypeByIntKey(int h, int key, IString* c) { return TypeOf(CellByIntKey(h, key, c)); }
int CEXFile::GetCellTypeByStringKey(int h, IString* key, IString* c) { return TypeOf(CellByStringKey(h, key, c)); }
int CEXFile::GetCellTypeByColumnName(int h, int row, IString* c) { return TypeOf(CellByColumnName(h, row, c)); }

bool CEXFile::Exist(int h) { return Definition(h) != nullptr; }
bool CEXFile::ExistListElement(int h, int index) { return Element(h, index) != nullptr; }
bool CEXFile::ExistCell(int h, int row, int column) { return Cell(h, row, column) != nullptr; }
// The three below need the row and the column to be found, not a cell where they cross.
bool CEXFile::ExistCellByIntKey(int h, int key, IString* c)
{
    const CDefineData* table = Typed(h, kEXTable);
    return table && c && list_.FindRowByIntKey(*table, key) >= 0 && list_.FindColumnByName(*table, c->Get()) >= 0;
}

bool CEXFile::ExistCellByStringKey(int h, IString* key, IString* c)
{
    const CDefineData* table = Typed(h, kEXTable);
    return table && key && c && list_.FindRowByStringKey(*table, key->Get()) >= 0 &&
        list_.FindColumnByName(*table, c->Get()) >= 0;
}

bool CEXFile::ExistCellByColumnName(int h, int row, IString* c)
{
    const CDefineData* table = Typed(h, kEXTable);
    // The row bounds are tested here because Cell is not called. If the column name resolves to
    // index 3 and the row has three cells, this is true although CellByColumnName returns null.
    return table && c && row >= 0 && static_cast<std::size_t>(row) < table->rows.size() &&
        list_.FindColumnByName(*table, c->Get()) >= 0;
}

// A result of 0 can be a stored zero, a missing handle or another type; GetType separates these
// cases.
int CEXFile::GetInt(int h) { return IntOf(Definition(h)); }
float CEXFile::GetFloat(int h) { return FloatOf(Definition(h)); }
void CEXFile::GetString(int h, IString* output) { StringOf(Definition(h), output); }
int CEXFile::GetListInt(int h, int index) { return IntOf(Element(h, index)); }
float CEXFile::GetListFloat(int h, int index) { return FloatOf(Element(h, index)); }
void CEXFile::GetListString(int h, int index, IString* output) { StringOf(Element(h, index), output); }

int CEXFile::FindRowByIntKey(int h, int key)
{
    const CDefineData* table = Typed(h, kEXTable);
    // A miss is -1 rather than 0, since 0 is a valid row.
    return table ? list_.FindRowByIntKey(*table, key) : -1;
}

int CEXFile::FindRowByStringKey(int h, IString* key)
{
    const CDefineData* table = Typed(h, kEXTable);
    return table && key ? list_.FindRowByStringKey(*table, key->Get()) : -1;
}

int CEXFile::GetCellInt(int h, int row, int column) { return IntOf(Cell(h, row, column)); }
float CEXFile::GetCellFloat(int h, int row, int column) { return FloatOf(Cell(h, row, column)); }
void CEXFile::GetCellString(int h, int row, int column, IString* o) { StringOf(Cell(h, row, column), o); }
// Each keyed read searches for its row and column afresh. To read many cells of one row, a caller
// can find the row once with FindRowByIntKey and pass it to the calls that take a row and a column
// name.
int CEXFile::GetIntByIntKey(int h, int key, IString* c) { return IntOf(CellByIntKey(h, key, c)); }
float CEXFile::GetFloatByIntKey(int h, int key, IString* c) { return FloatOf(CellByIntKey(h, key, c)); }
void CEXFile::GetStringByIntKey(int h, int key, IString* c, IString* o) { StringOf(CellByIntKey(h, key, c), o); }
int CEXFile::GetIntByStringKey(int h, IString* key, IString* c) { return IntOf(CellByStringKey(h, key, c)); }
float CEXFile::GetFloatByStringKey(int h, IString* key, IString* c) { return FloatOf(CellByStringKey(h, key, c)); }
void CEXFile::GetStringByStringKey(int h, IString* key, IString* c, IString* o)
{
    StringOf(CellByStringKey(h, key, c), o);
}
int CEXFile::GetIntByColumnName(int h, int row, IString* c) { return IntOf(CellByColumnName(h, row, c)); }
float CEXFile::GetFloatByColumnName(int h, int row, IString* c) { return FloatOf(CellByColumnName(h, row, c)); }
void CEXFile::GetStringByColumnName(int h, int row, IString* c, IString* o)
{
    StringOf(CellByColumnName(h, row, c), o);
}

// Shared by the four tree calls; leaves picks between leaf and branch names. A null path fails
// without touching names.
bool CEXFile::TreeNames(IString* path, bool leaves, std::vector<std::string>& names) const
{
    if (!path)
        return false;
    return leaves ? list_.GetTreeLeafNames(path->Get(), names) : list_.GetTreeBranchNames(path->Get(), names);
}

int CEXFile::GetNumofTreeBranch(IString* path)
{
    std::vector<std::string> names;
    // A failed lookup and a node without branches both give 0.
    return TreeNames(path, false, names) ? static_cast<int>(names.size()) : 0;
}

int CEXFile::GetNumofTreeLeaf(IString* path)
{
    std::vector<std::string> names;
    return TreeNames(path, true, names) ? static_cast<int>(names.size()) : 0;
}

bool CEXFile::GetTreeBranchName(IString* path, int index, IString* output)
{
    std::vector<std::string> names;
    // The names are collected again on each call, and index counts from zero within them. On
    // false, output keeps its old text.
    if (!TreeNames(path, false, names) || index < 0 || static_cast<std::size_t>(index) >= names.size())
        return false;
    // A null output still returns true, so the call can be used just to test whether an index
    // exists.
    if (output)
        output->Set(names[static_cast<std::size_t>(index)].c_str());
    return true;
}

bool CEXFile::GetTreeLeafName(IString* path, int index, IString* output)
{
    std::vector<std::string> names;
    if (!TreeNames(path, true, names) || index < 0 || static_cast<std::size_t>(index) >= names.size())
        return false;
    if (output)
        output->Set(names[static_cast<std::size_t>(index)].c_str());
    return true;
}

} // namespace exfile
