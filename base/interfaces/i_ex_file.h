/*
 * Declares the queries on a loaded data table. A caller loads a table, turns a name into a handle
 * with GetHandle and passes that handle to the other queries. A cell is reached in four ways: by
 * row and column, by integer key and column name, by string key and column name, or by row and
 * column name. The same four forms recur for handles, types, existence and values. The tree
 * queries at the end stand apart and take a path instead of a handle.
 */
#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/string.h"

// One loaded EX data table. Handles are 1-based (0 for none); rows, columns
// and indices 0-based. Queries never fail loudly: they answer 0, 0.0, -1 or
// false, and string outputs are set only on success. A null IString argument
// makes an operation answer its neutral value.
class IEXFile : public IInterface {
public:
    virtual bool LoadBinary(const char* path) = 0;
    virtual bool LoadTextFolder(const char* folder) = 0;
    virtual bool LoadTextFile(const char* path) = 0;
    virtual bool LoadTextFromMemory(const void* bytes, int size) = 0;
    // Takes no argument, so an implementation has to remember for itself what it loaded last.
    virtual bool Reload() = 0;

    // The answer can go straight into another query, since a handle of 0 only yields that query's
    // neutral value.
    virtual int GetHandle(IString* name) = 0;
    virtual int GetListElementHandle(int handle, int index) = 0;
    virtual int GetCellHandle(int handle, int row, int column) = 0;
    virtual int GetCellHandleByIntKey(int handle, int key, IString* column) = 0;
    virtual int GetCellHandleByStringKey(int handle, IString* key, IString* column) = 0;
    virtual int GetCellHandleByColumnName(int handle, int row, IString* column) = 0;

    virtual int GetNumofRow(int handle) = 0;
    virtual int GetNumofColumn(int handle) = 0;
    virtual int GetType(int handle) = 0;
    virtual int GetListElementType(int handle, int index) = 0;
    virtual int GetCellType(int handle, int row, int column) = 0;
    virtual int GetCellTypeByIntKey(int handle, int key, IString* column) = 0;
    virtual int GetCellTypeByStringKey(int handle, IString* key, IString* column) = 0;
    virtual int GetCellTypeByColumnName(int handle, int row, IString* column) = 0;

    // Tells a stored 0 from a missing value: GetInt answers 0 for both, so ask here first where
    // the difference matters.
    virtual bool Exist(int handle) = 0;
    virtual bool ExistListElement(int handle, int index) = 0;
    virtual bool ExistCell(int handle, int row, int column) = 0;
    virtual bool ExistCellByIntKey(int handle, int key, IString* column) = 0;
    virtual bool ExistCellByStringKey(int handle, IString* key, IString* column) = 0;
    virtual bool ExistCellByColumnName(int handle, int row, IString* column) = 0;

    virtual int GetInt(int handle) = 0;
    virtual float GetFloat(int handle) = 0;
    // On failure the output keeps its earlier text, so a caller that reuses one string in a loop
    // must clear it or check existence first.
    virtual void GetString(int handle, IString* output) = 0;
    virtual int GetListInt(int handle, int index) = 0;
    virtual float GetListFloat(int handle, int index) = 0;
    virtual void GetListString(int handle, int index, IString* output) = 0;

    // Row 0 is a real row, so test the answer with >= 0 and not as a truth value.
    virtual int FindRowByIntKey(int handle, int key) = 0;
    virtual int FindRowByStringKey(int handle, IString* key) = 0;

    virtual int GetCellInt(int handle, int row, int column) = 0;
    virtual float GetCellFloat(int handle, int row, int column) = 0;
    virtual void GetCellString(int handle, int row, int column, IString* output) = 0;
    // The key is looked up and is not a position: key 5 need not be in row 5.
    virtual int GetIntByIntKey(int handle, int key, IString* column) = 0;
    virtual float GetFloatByIntKey(int handle, int key, IString* column) = 0;
    virtual void GetStringByIntKey(int handle, int key, IString* column, IString* output) = 0;
    virtual int GetIntByStringKey(int handle, IString* key, IString* column) = 0;
    virtual float GetFloatByStringKey(int handle, IString* key, IString* column) = 0;
    virtual void GetStringByStringKey(int handle, IString* key, IString* column, IString* output) = 0;
    // The second argument is a row here but a key in GetIntByIntKey. Both are int, so the compiler
    // does not notice a mix-up.
    virtual int GetIntByColumnName(int handle, int row, IString* column) = 0;
    virtual float GetFloatByColumnName(int handle, int row, IString* column) = 0;
    virtual void GetStringByColumnName(int handle, int row, IString* column, IString* output) = 0;

    // Branches and leaves are counted apart, each with its own index: with 2 branches and 3
    // leaves, branch indices run from 0 to 1 and leaf indices from 0 to 2.
    virtual int GetNumofTreeBranch(IString* path) = 0;
    virtual int GetNumofTreeLeaf(IString* path) = 0;
    virtual bool GetTreeBranchName(IString* path, int index, IString* output) = 0;
    virtual bool GetTreeLeafName(IString* path, int index, IString* output) = 0;

    virtual ~IEXFile() = default;
};

namespace guids {
inline constexpr GUID EXFile = MakeGUID("7383F8C7-04E0-4AA3-ACB7-2A6F8BF41952");
} // namespace guids
