/*
 * Declares the object through which callers load EX data and query it. One of the load calls fills
 * list_; after that the queries take a handle, from GetHandle for a named definition or from the
 * element and cell calls for nested ones. Queries do not change the loaded data, and they report a
 * miss through their return value instead of a message box. The private finders do the lookups
 * that the public methods share.
 */
#pragma once
#include <string>

#include "base/component/ref_counted.h"
#include "base/interfaces/i_ex_file.h"
#include "data/ex/define_data_list.h"

namespace exfile {

// One loaded EX data file: a binary file, a folder or file of text sources,
// or text in memory; the path of the last load is kept so it can be repeated.
class CEXFile final : public CRefCounted<IEXFile> {
public:
    // A load returns false after showing an error message. A binary path with no file behind it is
    // not an error and gives an empty list.
    bool LoadBinary(const char* path) override;
    bool LoadTextFolder(const char* folder) override;
    bool LoadTextFile(const char* path) override;
    bool LoadTextFromMemory(const void* bytes, int size) override;
    // Repeats the last load from its stored path; with no path stored it does nothing and returns
    // true.
    bool Reload() override;

    int GetHandle(IString* name) override;
    int GetListElementHandle(int handle, int index) override;
    int GetCellHandle(int handle, int row, int column) override;
    // The keyed forms find the row by its key and the column by its name; a null string argument
    // counts as a miss.
    int GetCellHandleByIntKey(int handle, int key, IString* column) override;
    int GetCellHandleByStringKey(int handle, IString* key, IString* column) override;
    int GetCellHandleByColumnName(int handle, int row, IString* column) override;

    int GetNumofRow(int handle) override;
    // Works on lists too, where it is the number of elements.
    int GetNumofColumn(int handle) override;
    int GetType(int handle) override;
    int GetListElementType(int handle, int index) override;
    int GetCellType(int handle, int row, int column) override;
    int GetCellTypeByIntKey(int handle, int key, IString* column) override;
    int GetCellTypeByStringKey(int handle, IString* key, IString* column) override;
    int GetCellTypeByColumnName(int handle, int row, IString* column) override;

    bool Exist(int handle) override;
    bool ExistListElement(int handle, int index) override;
    bool ExistCell(int handle, int row, int column) override;
    bool ExistCellByIntKey(int handle, int key, IString* column) override;
    bool ExistCellByStringKey(int handle, IString* key, IString* column) override;
    bool ExistCellByColumnName(int handle, int row, IString* column) override;

    int GetInt(int handle) override;
    float GetFloat(int handle) override;
    // output is written only when a string is found.
    void GetString(int handle, IString* output) override;
    int GetListInt(int handle, int index) override;
    float GetListFloat(int handle, int index) override;
    void GetListString(int handle, int index, IString* output) override;

    // Returns a row index for the calls that take one, or -1.
    int FindRowByIntKey(int handle, int key) override;
    int FindRowByStringKey(int handle, IString* key) override;

    int GetCellInt(int handle, int row, int column) override;
    float GetCellFloat(int handle, int row, int column) override;
    void GetCellString(int handle, int row, int column, IString* output) override;
    int GetIntByIntKey(int handle, int key, IString* column) override;
    float GetFloatByIntKey(int handle, int key, IString* column) override;
    void GetStringByIntKey(int handle, int key, IString* column, IString* output) override;
    int GetIntByStringKey(int handle, IString* key, IString* column) override;
    float GetFloatByStringKey(int handle, IString* key, IString* column) override;
    void GetStringByStringKey(int handle, IString* key, IString* column, IString* output) override;
    int GetIntByColumnName(int handle, int row, IString* column) override;
    float GetFloatByColumnName(int handle, int row, IString* column) override;
    void GetStringByColumnName(int handle, int row, IString* column, IString* output) override;

    int GetNumofTreeBranch(IString* path) override;
    int GetNumofTreeLeaf(IString* path) override;
    // Returns false when the path or the index finds nothing.
    bool GetTreeBranchName(IString* path, int index, IString* output) override;
    bool GetTreeLeafName(IString* path, int index, IString* output) override;

private:
    // Private, so outside code can neither delete the object directly nor create it on the stack;
    // its life is governed by the reference-counted base.
    ~CEXFile() override { list_.Clear(); }

    void SetPaths(const char* binary, const char* folder, const char* file);
    // The pointers these finders return belong to list_, which the next load clears, so they must
    // not be kept beyond the current call.
    const CDefineData* Definition(int handle) const;
    const CDefineData* Typed(int handle, std::int32_t type) const;
    const CDefineData* Element(int handle, int index) const;
    const CDefineData* Cell(int handle, int row, int column) const;
    const CDefineData* CellByIntKey(int handle, int key, IString* column) const;
    const CDefineData* CellByStringKey(int handle, IString* key, IString* column) const;
    const CDefineData* CellByColumnName(int handle, int row, IString* column) const;
    bool TreeNames(IString* path, bool leaves, std::vector<std::string>& names) const;

    CDefineDataList list_;
    // At most one of the three paths is non-empty, and all are empty after a load from memory.
    std::string binaryPath_;
    std::string folderPath_;
    std::string filePath_;
};

} // namespace exfile
