#pragma once
#include "base/component/component_descriptor.h"
#include <cstdint>
#include <string>

#include "base/component/ref_counted.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/i_ex_file.h"
#include "data/ex/ex_file.h"

namespace mainex {

// The game's main EX data table: the binary file, and in debug mode a
// development file compiled from text sources that is asked first. Handles
// of the development file are shown with kDevelopmentOffset added.
class CMainEXFile final : public CRefCounted<IEXFile> {
public:
    static constexpr int kDevelopmentOffset = 1000000000;

    // Loading goes through LoadMain only; these four do nothing.
    bool LoadBinary(const char*) override { return true; }
    bool LoadTextFolder(const char*) override { return true; }
    bool LoadTextFile(const char*) override { return true; }
    bool LoadTextFromMemory(const void*, int) override { return true; }
    // Reloads both files; a failure is shown, the answer is always true.
    bool Reload() override;

    int GetHandle(IString* name) override;
    int GetListElementHandle(int handle, int index) override;
    int GetCellHandle(int handle, int row, int column) override;
    int GetCellHandleByIntKey(int handle, int key, IString* column) override;
    int GetCellHandleByStringKey(int handle, IString* key, IString* column) override;
    int GetCellHandleByColumnName(int handle, int row, IString* column) override;

    int GetNumofRow(int handle) override;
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
    void GetString(int handle, IString* output) override;
    int GetListInt(int handle, int index) override;
    float GetListFloat(int handle, int index) override;
    void GetListString(int handle, int index, IString* output) override;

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
    bool GetTreeBranchName(IString* path, int index, IString* output) override;
    bool GetTreeLeafName(IString* path, int index, IString* output) override;

    // Loads the binary file (its extension made ".ex"; a missing file is an
    // empty table) and, with the debug flag, compiles the text folder.
    bool LoadMain(bool debug, const char* exPath, const char* textFolder);

private:
    ~CMainEXFile() override;

    struct Route {
        exfile::CEXFile* file;
        int handle;
        bool development;
    };
    Route Pick(int handle) const;
    template <class R, class F>
    R Routed(int handle, R neutral, F query) const;
    template <class F>
    int RoutedHandle(int handle, F query) const;

    RefPtr<exfile::CEXFile> main_;
    RefPtr<exfile::CEXFile> development_;
    std::string binaryPath_;
    std::string textFolder_;
};

} // namespace mainex

// The MainEXFile component as the main system lists it, with its script
// library "MainEXFile" (every function fails while no file object exists).
extern const ComponentDescriptor kMainEXFileComponent;
// The slot's object without a reference added, or null.
mainex::CMainEXFile* GetMainEXFileComponent();
// The start-up load of the main EX file, from the start-up settings, the
// debug mode and the base folder; false without the component or the settings.
bool LoadMainEXFile();
// The component with a reference added (handed out as the EX file service), or null.
mainex::CMainEXFile* GetMainEXFile();
