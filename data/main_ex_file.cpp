/*
 * Presents two EX tables as one: the main table read from a binary file and, in debug mode, a
 * development table read from a text folder. Handles of the development table are shifted up by
 * kDevelopmentOffset, and Pick uses that to send each call to the right table with the shift
 * removed. Lookups by name or path ask the development table first and fall back to the main one.
 * The end of the code offers the same methods to scripts through a numbered function table. Until
 * LoadMain has created a table, queries give neutral answers.
 */
#include "data/main_ex_file.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"

namespace {
// The single slot that the accessors, the script functions and the component descriptor below all
// work on.
CComponentSlot<mainex::CMainEXFile, SlotRelease::Release> g_slot("MainEXFile");
}

namespace mainex {

CMainEXFile::~CMainEXFile()
{
    // The main table first.
    main_.Reset();
    development_.Reset();
}

// Without a development table, even a large handle goes to the main table unchanged. The file in
// the answer is null while no main table exists, so callers test it.
CMainEXFile::Route CMainEXFile::Pick(int handle) const
{
    if (handle >= kDevelopmentOffset && development_)
        return {development_.Get(), handle - kDevelopmentOffset, true};
    return {main_.Get(), handle, false};
}

// Runs the query with the table's own handle, or gives the neutral value when there is no table.
// It suits answers that are not handles; those need RoutedHandle to get their offset back.
template <class R, class F>
R CMainEXFile::Routed(int handle, R neutral, F query) const
{
    const Route route = Pick(handle);
    return route.file ? query(*route.file, route.handle) : neutral;
}

// Puts the offset back on a handle that came from the development table: kDevelopmentOffset + 7 is
// asked as 7, and an answer of 9 leaves as kDevelopmentOffset + 9. Without this the next call
// would look in the main table.
template <class F>
int CMainEXFile::RoutedHandle(int handle, F query) const
{
    const Route route = Pick(handle);
    if (!route.file)
        return 0;
    const int answer = query(*route.file, route.handle);
    // Zero means no handle and must stay zero; shifted, it would look like a valid development
    // handle.
    return route.development && answer != 0 ? answer + kDevelopmentOffset : answer;
}

bool CMainEXFile::Reload()
{
    // A failure in one table does not keep the other from being reloaded. Failures are shown to
    // the user, while the result is true in every case.
    for (exfile::CEXFile* file : {main_.Get(), development_.Get()}) {
        if (file && !file->Reload())
            ShowErrorMessage("%s", platform::text::Sjis("外部定義ファイル【Data\\Define】の解析に失敗しました。"));
    }
    return true;
}

int CMainEXFile::GetHandle(IString* name)
{
    // An entry of the development table hides a main entry of the same name. Zero from it means
    // not found and leads on to the main table.
    if (development_) {
        if (const int handle = development_->GetHandle(name))
            return handle + kDevelopmentOffset;
    }
    return main_ ? main_->GetHandle(name) : 0;
}

// This and the four cell lookups below derive one handle from another. They go through
// RoutedHandle so that the new handle stays with the table of the old one.
int CMainEXFile::GetListElementHandle(int h, int index)
{
    return RoutedHandle(h, [&](exfile::CEXFile& f, int x) { return f.GetListElementHandle(x, index); });
}
int CMainEXFile::GetCellHandle(int h, int row, int column)
{
    return RoutedHandle(h, [&](exfile::CEXFile& f, int x) { return f.GetCellHandle(x, row, column); });
}
int CMainEXFile::GetCellHandleByIntKey(int h, int key, IString* c)
{
    return RoutedHandle(h, [&](exfile::CEXFile& f, int x) { return f.GetCellHandleByIntKey(x, key, c); });
}
int CMainEXFile::GetCellHandleByStringKey(int h, IString* key, IString* c)
{
    return RoutedHandle(h, [&](exfile::CEXFile& f, int x) { return f.GetCellHandleByStringKey(x, key, c); });
}
int CMainEXFile::GetCellHandleByColumnName(int h, int row, IString* c)
{
    return RoutedHandle(h, [&](exfile::CEXFile& f, int x) { return f.GetCellHandleByColumnName(x, row, c); });
}

// Operations 13 to 46 pass the routed handle on and answer as the file does.
#define MAINEX_ROUTE(R, NEUTRAL, NAME, PARAMS, ARGS)                                                                   \
    R CMainEXFile::NAME PARAMS                                                                                         \
    {                                                                                                                  \
        return Routed(h, static_cast<R>(NEUTRAL), [&](exfile::CEXFile& f, int x) { return f.NAME ARGS; });             \
    }
// For getters that write into an output string. There is no neutral value to return, so without a
// table the output is left as it was.
#define MAINEX_ROUTE_VOID(NAME, PARAMS, ARGS)                                                                          \
    void CMainEXFile::NAME PARAMS                                                                                      \
    {                                                                                                                  \
        const Route route = Pick(h);                                                                                   \
        const int x = route.handle;                                                                                    \
        if (route.file)                                                                                                \
            route.file->NAME ARGS;                                                                                     \
    }

// In each entry the parameters name the incoming handle h, while the arguments pass x, the handle
// with the offset removed; passing h would ask the development table for a wrong entry. For
// example, the GetListElementType entry defines a method taking (int h, int i) that calls
// f.GetListElementType(x, i).
MAINEX_ROUTE(int, 0, GetNumofRow, (int h), (x))
MAINEX_ROUTE(int, 0, GetNumofColumn, (int h), (x))
MAINEX_ROUTE(int, 0, GetType, (int h), (x))
MAINEX_ROUTE(int, 0, GetListElementType, (int h, int i), (x, i))
MAINEX_ROUTE(int, 0, GetCellType, (int h, int r, int c), (x, r, c))
MAINEX_ROUTE(int, 0, GetCellTypeByIntKey, (int h, int k, IString* c), (x, k, c))
MAINEX_ROUTE(int, 0, GetCellTypeByStringKey, (int h, IString* k, IString* c), (x, k, c))
MAINEX_ROUTE(int, 0, GetCellTypeByColumnName, (int h, int r, IString* c), (x, r, c))
MAINEX_ROUTE(bool, false, Exist, (int h), (x))
MAINEX_ROUTE(bool, false, ExistListElement, (int h, int i), (x, i))
MAINEX_ROUTE(bool, false, ExistCell, (int h, int r, int c), (x, r, c))
MAINEX_ROUTE(bool, false, ExistCellByIntKey, (int h, int k, IString* c), (x, k, c))
MAINEX_ROUTE(bool, false, ExistCellByStringKey, (int h, IString* k, IString* c), (x, k, c))
MAINEX_ROUTE(bool, false, ExistCellByColumnName, (int h, int r, IString* c), (x, r, c))
MAINEX_ROUTE(int, 0, GetInt, (int h), (x))
MAINEX_ROUTE(float, 0.0f, GetFloat, (int h), (x))
MAINEX_ROUTE_VOID(GetString, (int h, IString* o), (x, o))
MAINEX_ROUTE(int, 0, GetListInt, (int h, int i), (x, i))
MAINEX_ROUTE(float, 0.0f, GetListFloat, (int h, int i), (x, i))
MAINEX_ROUTE_VOID(GetListString, (int h, int i, IString* o), (x, i, o))
MAINEX_ROUTE(int, -1, FindRowByIntKey, (int h, int k), (x, k))
MAINEX_ROUTE(int, -1, FindRowByStringKey, (int h, IString* k), (x, k))
MAINEX_ROUTE(int, 0, GetCellInt, (int h, int r, int c), (x, r, c))
MAINEX_ROUTE(float, 0.0f, GetCellFloat, (int h, int r, int c), (x, r, c))
MAINEX_ROUTE_VOID(GetCellString, (int h, int r, int c, IString* o), (x, r, c, o))
MAINEX_ROUTE(int, 0, GetIntByIntKey, (int h, int k, IString* c), (x, k, c))
MAINEX_ROUTE(float, 0.0f, GetFloatByIntKey, (int h, int k, IString* c), (x, k, c))
MAINEX_ROUTE_VOID(GetStringByIntKey, (int h, int k, IString* c, IString* o), (x, k, c, o))
MAINEX_ROUTE(int, 0, GetIntByStringKey, (int h, IString* k, IString* c), (x, k, c))
MAINEX_ROUTE(float, 0.0f, GetFloatByStringKey, (int h, IString* k, IString* c), (x, k, c))
MAINEX_ROUTE_VOID(GetStringByStringKey, (int h, IString* k, IString* c, IString* o), (x, k, c, o))
MAINEX_ROUTE(int, 0, GetIntByColumnName, (int h, int r, IString* c), (x, r, c))
MAINEX_ROUTE(float, 0.0f, GetFloatByColumnName, (int h, int r, IString* c), (x, r, c))
MAINEX_ROUTE_VOID(GetStringByColumnName, (int h, int r, IString* c, IString* o), (x, r, c, o))

#undef MAINEX_ROUTE
#undef MAINEX_ROUTE_VOID

int CMainEXFile::GetNumofTreeBranch(IString* path)
{
    // The counts are not added up: with 3 branches in the development table and 5 in the main one
    // the answer is 3. Only a count of 0 lets the main table answer.
    const int count = development_ ? development_->GetNumofTreeBranch(path) : 0;
    return count != 0 ? count : main_ ? main_->GetNumofTreeBranch(path) : 0;
}

int CMainEXFile::GetNumofTreeLeaf(IString* path)
{
    // Same rule as for branches: a nonzero development count hides the main table's leaves.
    const int count = development_ ? development_->GetNumofTreeLeaf(path) : 0;
    return count != 0 ? count : main_ ? main_->GetNumofTreeLeaf(path) : 0;
}

bool CMainEXFile::GetTreeBranchName(IString* path, int index, IString* output)
{
    // Development comes first here as well, to match the order in GetNumofTreeBranch. If it has no
    // name to give, the main table is asked with the same path and index.
    if (development_ && development_->GetTreeBranchName(path, index, output))
        return true;
    return main_ && main_->GetTreeBranchName(path, index, output);
}

bool CMainEXFile::GetTreeLeafName(IString* path, int index, IString* output)
{
    // Follows the order of GetNumofTreeLeaf, so that count and names start from the same table.
    if (development_ && development_->GetTreeLeafName(path, index, output))
        return true;
    return main_ && main_->GetTreeLeafName(path, index, output);
}

// Loads the binary table first and, only in debug mode, the text folder on top. False can
// therefore also mean that the main table is loaded and just the development table failed.
bool CMainEXFile::LoadMain(bool debug, const char* exPath, const char* textFolder)
{
    // Refused before anything changes, so the tables and paths of an earlier load remain.
    if (!exPath || !textFolder)
        return false;
    // Whatever extension the path has is replaced, so the binary table is always looked for as
    // ".ex".
    binaryPath_ = common::ChangeExtension(exPath, ".ex");
    textFolder_ = textFolder;
    // The new table is in place before it is read, so after a failed load main_ is set and queries
    // go to that table, no longer to the neutral answers.
    main_.Reset(new exfile::CEXFile);
    if (!main_->LoadBinary(binaryPath_.c_str()))
        return false;
    if (!debug)
        return true;
    development_.Reset(new exfile::CEXFile);
    return development_->LoadTextFolder(textFolder_.c_str());
}

} // namespace mainex

// Hands out the pointer without adding a reference, unlike GetMainEXFile, so the caller must not
// release it.
mainex::CMainEXFile* GetMainEXFileComponent() { return g_slot.Get(); }

// Works out the paths and the debug setting from the main system and passes them to LoadMain. The
// component and the main system must both exist by then, otherwise nothing is loaded.
bool LoadMainEXFile()
{
    mainex::CMainEXFile* file = g_slot.Get();
    IMainSystem* system = GetMainSystemObject();
    if (!file || !system)
        return false;
    auto* ini = static_cast<IKelp0Ini2*>(system->QueryInterface(guids::IKelp0Ini2));
    if (!ini)
        return false;
    auto* debugMode = static_cast<IDebugMode*>(system->QueryInterface(guids::IDebugMode));
    // The debug interface is optional: without it the program counts as not debugging and no text
    // folder is read. The ini interface above is required, as it supplies the file name.
    const bool debug = debugMode && debugMode->IsDebugMode();
    // The trailing backslash goes because both paths below add their own.
    const std::string base = common::RemoveTrailingBackslash(filesystem::GetBaseFolder());
    const char* codeName = ini->GetCodeName();
    // Any extension of the code name is dropped first: with the base C:\Game, a code name
    // "sample.dat" gives C:\Game\sample.ex.
    const std::string exPath = base + "\\" + common::RemoveExtension(codeName ? codeName : "") + ".ex";
    const std::string textFolder = base + "\\Data\\EX";
    return file->LoadMain(debug, exPath.c_str(), textFolder.c_str());
}

mainex::CMainEXFile* GetMainEXFile()
{
    mainex::CMainEXFile* file = g_slot.Get();
    // The added reference belongs to the caller, who has to release it. Null comes back when the
    // slot is empty.
    if (file)
        file->AddRef();
    return file;
}

namespace {

using mainex::CMainEXFile;
using Args = CLibraryArgs;

// Every function fails while no file object exists.
template <auto method>
constexpr LibraryFunction Plain(int number, const char* name)
{
    // The method is a template argument, so an entry is bound to the slot and not to an object,
    // and the table can be built before any object exists.
    return SlotFunction<g_slot, method>(number, name);
}

// A checked read: the variable follows the arguments of the check. With a
// variable and a passing check, the getter's answer goes into it (a string
// getter writes the variable itself) and the result is 1; else 0.
template <auto exist, auto get>
bool CheckedRead(CMainEXFile& ex, const Args& a)
{
    // The check's arguments come first, so their count is also the index of the variable.
    // ExistCell takes h, r and c as words 0 to 2, which puts the variable at word 3.
    constexpr int kOut = LibraryMethod<exist>::kArgumentWords;
    using Value = decltype(LibraryMethod<get>::Call(ex, a));
    // A void getter is a string getter. Its own last parameter is the output string, which falls
    // on the same word as the variable, so the call writes there directly.
    if constexpr (std::is_void_v<Value>) {
        const bool read = a.Str(kOut) && LibraryMethod<exist>::Call(ex, a);
        if (read)
            LibraryMethod<get>::Call(ex, a);
        return read;
    } else {
        Value* out = a.Ptr<Value>(kOut);
        const bool read = out && LibraryMethod<exist>::Call(ex, a);
        // Check and getter read the same leading arguments, so a pair must agree in their order
        // and types. The variable is written only after a passing check, which lets a script tell
        // a stored 0 from a missing value.
        if (read)
            *out = LibraryMethod<get>::Call(ex, a);
        return read;
    }
}

template <auto exist, auto get>
constexpr LibraryFunction Checked(int number, const char* name)
{
    // One argument more than the check takes, for the variable that receives the value.
    return {number, name, LibraryMethod<exist>::kArgumentWords + 1, ServeOnObject<g_slot, CheckedRead<exist, get>>};
}

using M = CMainEXFile;

// The numbers run from 0 to 44 in table order. Value getters are paired with the Exist method of
// the same addressing, such as GetIntByIntKey with ExistCellByIntKey. The row searches are plain
// entries, because their answer of -1 without a table can already be told from a row.
constexpr LibraryFunction kFunctions[] = {
    Plain<&M::Reload>(0, "Reload"),
    Plain<&M::GetHandle>(1, "GetHandle"),
    Plain<&M::GetListElementHandle>(2, "GetListElementHandle"),
    Plain<&M::GetCellHandle>(3, "GetCellHandle"),
    Plain<&M::GetCellHandleByIntKey>(4, "GetCellHandleByIntKey"),
    Plain<&M::GetCellHandleByStringKey>(5, "GetCellHandleByStringKey"),
    Plain<&M::GetCellHandleByColumnName>(6, "GetCellHandleByColumnName"),
    Plain<&M::GetNumofRow>(7, "GetNumofRow"),
    Plain<&M::GetNumofColumn>(8, "GetNumofColumn"),
    Plain<&M::GetType>(9, "GetType"),
    Plain<&M::GetListElementType>(10, "GetListElementType"),
    Plain<&M::GetCellType>(11, "GetCellType"),
    Plain<&M::GetCellTypeByIntKey>(12, "GetCellTypeByIntKey"),
    Plain<&M::GetCellTypeByStringKey>(13, "GetCellTypeByStringKey"),
    Plain<&M::GetCellTypeByColumnName>(14, "GetCellTypeByColumnName"),
    Plain<&M::Exist>(15, "Exist"),
    Plain<&M::ExistListElement>(16, "ExistListElement"),
    Plain<&M::ExistCell>(17, "ExistCell"),
    Plain<&M::ExistCellByIntKey>(18, "ExistCellByIntKey"),
    Plain<&M::ExistCellByStringKey>(19, "ExistCellByStringKey"),
    Plain<&M::ExistCellByColumnName>(20, "ExistCellByColumnName"),
    Checked<&M::Exist, &M::GetInt>(21, "GetInt"),
    Checked<&M::Exist, &M::GetFloat>(22, "GetFloat"),
    Checked<&M::Exist, &M::GetString>(23, "GetString"),
    Checked<&M::ExistListElement, &M::GetListInt>(24, "GetListInt"),
    Checked<&M::ExistListElement, &M::GetListFloat>(25, "GetListFloat"),
    Checked<&M::ExistListElement, &M::GetListString>(26, "GetListString"),
    Checked<&M::ExistCell, &M::GetCellInt>(27, "GetCellInt"),
    Checked<&M::ExistCell, &M::GetCellFloat>(28, "GetCellFloat"),
    Checked<&M::ExistCell, &M::GetCellString>(29, "GetCellString"),
    Plain<&M::FindRowByIntKey>(30, "FindRowByIntKey"),
    Plain<&M::FindRowByStringKey>(31, "FindRowByStringKey"),
    Checked<&M::ExistCellByIntKey, &M::GetIntByIntKey>(32, "GetIntByIntKey"),
    Checked<&M::ExistCellByIntKey, &M::GetFloatByIntKey>(33, "GetFloatByIntKey"),
    Checked<&M::ExistCellByIntKey, &M::GetStringByIntKey>(34, "GetStringByIntKey"),
    Checked<&M::ExistCellByStringKey, &M::GetIntByStringKey>(35, "GetIntByStringKey"),
    Checked<&M::ExistCellByStringKey, &M::GetFloatByStringKey>(36, "GetFloatByStringKey"),
    Checked<&M::ExistCellByStringKey, &M::GetStringByStringKey>(37, "GetStringByStringKey"),
    Checked<&M::ExistCellByColumnName, &M::GetIntByColumnName>(38, "GetIntByColumnName"),
    Checked<&M::ExistCellByColumnName, &M::GetFloatByColumnName>(39, "GetFloatByColumnName"),
    Checked<&M::ExistCellByColumnName, &M::GetStringByColumnName>(40, "GetStringByColumnName"),
    Plain<&M::GetNumofTreeBranch>(41, "GetNumofTreeBranch"),
    Plain<&M::GetNumofTreeLeaf>(42, "GetNumofTreeLeaf"),
    Plain<&M::GetTreeBranchName>(43, "GetTreeBranchName"),
    Plain<&M::GetTreeLeafName>(44, "GetTreeLeafName"),
};

constexpr ScriptLibrary kLibrary{"MainEXFile", kFunctions};

} // namespace

// Creation and release both act on g_slot, so the object made here is the one the functions above
// find. The descriptor keeps the address of kLibrary, which therefore has to be a static object.
const ComponentDescriptor kMainEXFileComponent{"MainEXFile", CreateSlotObject<g_slot>, ReleaseSlotObject<g_slot>,
                                               &kLibrary};
