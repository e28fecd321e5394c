#include "data/main_ex_file.h"

#include <cstring>

#include "base/common/path.h"
#include "base/component/component_slot.h"
#include "base/filesystem/base_folder.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system.h"
#include "base/interfaces/main_system_services.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"

namespace {
CComponentSlot<mainex::CMainEXFile, SlotRelease::Release> g_slot("MainEXFile");
}

namespace mainex {

CMainEXFile::~CMainEXFile()
{
    if (main_)
        main_->Release();
    if (development_)
        development_->Release();
}

CMainEXFile::Route CMainEXFile::Pick(int handle) const
{
    if (handle >= kDevelopmentOffset && development_)
        return {development_, handle - kDevelopmentOffset, true};
    return {main_, handle, false};
}

template <class R, class F>
R CMainEXFile::Routed(int handle, R neutral, F query) const
{
    const Route route = Pick(handle);
    return route.file ? query(*route.file, route.handle) : neutral;
}

template <class F>
int CMainEXFile::RoutedHandle(int handle, F query) const
{
    const Route route = Pick(handle);
    if (!route.file)
        return 0;
    const int answer = query(*route.file, route.handle);
    return route.development && answer != 0 ? answer + kDevelopmentOffset : answer;
}

bool CMainEXFile::Reload()
{
    for (exfile::CEXFile* file : {main_, development_}) {
        if (file && !file->Reload())
            ShowErrorMessage("%s", platform::text::Sjis("外部定義ファイル【Data\\Define】の解析に失敗しました。"));
    }
    return true;
}

int CMainEXFile::GetHandle(IString* name)
{
    if (development_) {
        if (const int handle = development_->GetHandle(name))
            return handle + kDevelopmentOffset;
    }
    return main_ ? main_->GetHandle(name) : 0;
}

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
#define MAINEX_ROUTE_VOID(NAME, PARAMS, ARGS)                                                                          \
    void CMainEXFile::NAME PARAMS                                                                                      \
    {                                                                                                                  \
        const Route route = Pick(h);                                                                                   \
        const int x = route.handle;                                                                                    \
        if (route.file)                                                                                                \
            route.file->NAME ARGS;                                                                                     \
    }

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
    const int count = development_ ? development_->GetNumofTreeBranch(path) : 0;
    return count != 0 ? count : main_ ? main_->GetNumofTreeBranch(path) : 0;
}

int CMainEXFile::GetNumofTreeLeaf(IString* path)
{
    const int count = development_ ? development_->GetNumofTreeLeaf(path) : 0;
    return count != 0 ? count : main_ ? main_->GetNumofTreeLeaf(path) : 0;
}

bool CMainEXFile::GetTreeBranchName(IString* path, int index, IString* output)
{
    if (development_ && development_->GetTreeBranchName(path, index, output))
        return true;
    return main_ && main_->GetTreeBranchName(path, index, output);
}

bool CMainEXFile::GetTreeLeafName(IString* path, int index, IString* output)
{
    if (development_ && development_->GetTreeLeafName(path, index, output))
        return true;
    return main_ && main_->GetTreeLeafName(path, index, output);
}

bool CMainEXFile::LoadMain(bool debug, const char* exPath, const char* textFolder)
{
    if (!exPath || !textFolder)
        return false;
    binaryPath_ = common::ChangeExtension(exPath, ".ex");
    textFolder_ = textFolder;
    if (main_)
        main_->Release();
    main_ = new exfile::CEXFile;
    if (!main_->LoadBinary(binaryPath_.c_str()))
        return false;
    if (!debug)
        return true;
    if (development_)
        development_->Release();
    development_ = new exfile::CEXFile;
    return development_->LoadTextFolder(textFolder_.c_str());
}

} // namespace mainex

bool CreateMainEXFileComponent()
{
    g_slot.Replace(new mainex::CMainEXFile);
    return true;
}

void ReleaseMainEXFileComponent() { g_slot.Reset(); }

mainex::CMainEXFile* GetMainEXFileComponent() { return g_slot.Get(); }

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
    const bool debug = debugMode && debugMode->IsDebugMode();
    const std::string base = common::RemoveTrailingBackslash(filesystem::GetBaseFolder());
    const char* codeName = ini->GetCodeName();
    const std::string exPath = base + "\\" + common::RemoveExtension(codeName ? codeName : "") + ".ex";
    const std::string textFolder = base + "\\Data\\EX";
    return file->LoadMain(debug, exPath.c_str(), textFolder.c_str());
}

mainex::CMainEXFile* GetMainEXFile()
{
    mainex::CMainEXFile* file = g_slot.Get();
    if (file)
        file->AddRef();
    return file;
}

namespace {

class CArgs {
public:
    explicit CArgs(std::intptr_t* words) : words_(words) {}
    int Int(int i) const { return static_cast<std::int32_t>(words_[i]); }
    IString* Str(int i) const { return reinterpret_cast<IString*>(words_[i]); }
    std::int32_t* Slot(int i) const { return reinterpret_cast<std::int32_t*>(words_[i]); }

private:
    std::intptr_t* words_;
};

// A checked read: with a variable and a passing check, the getter's answer goes into it.
template <class Check, class Read>
int CheckedInt(std::int32_t* slot, Check check, Read read)
{
    if (!slot || !check())
        return 0;
    *slot = read();
    return 1;
}

template <class Check, class Read>
int CheckedFloat(std::int32_t* slot, Check check, Read read)
{
    if (!slot || !check())
        return 0;
    const float value = read();
    std::memcpy(slot, &value, sizeof value);
    return 1;
}

template <class Check, class Read>
int CheckedString(IString* text, Check check, Read read)
{
    if (!text || !check())
        return 0;
    read(text);
    return 1;
}

std::intptr_t Call(mainex::CMainEXFile& ex, int function, const CArgs& a)
{
    switch (function) {
    case 0: return ex.Reload() ? 1 : 0;
    case 1: return ex.GetHandle(a.Str(0));
    case 2: return ex.GetListElementHandle(a.Int(0), a.Int(1));
    case 3: return ex.GetCellHandle(a.Int(0), a.Int(1), a.Int(2));
    case 4: return ex.GetCellHandleByIntKey(a.Int(0), a.Int(1), a.Str(2));
    case 5: return ex.GetCellHandleByStringKey(a.Int(0), a.Str(1), a.Str(2));
    case 6: return ex.GetCellHandleByColumnName(a.Int(0), a.Int(1), a.Str(2));
    case 7: return ex.GetNumofRow(a.Int(0));
    case 8: return ex.GetNumofColumn(a.Int(0));
    case 9: return ex.GetType(a.Int(0));
    case 10: return ex.GetListElementType(a.Int(0), a.Int(1));
    case 11: return ex.GetCellType(a.Int(0), a.Int(1), a.Int(2));
    case 12: return ex.GetCellTypeByIntKey(a.Int(0), a.Int(1), a.Str(2));
    case 13: return ex.GetCellTypeByStringKey(a.Int(0), a.Str(1), a.Str(2));
    case 14: return ex.GetCellTypeByColumnName(a.Int(0), a.Int(1), a.Str(2));
    case 15: return ex.Exist(a.Int(0)) ? 1 : 0;
    case 16: return ex.ExistListElement(a.Int(0), a.Int(1)) ? 1 : 0;
    case 17: return ex.ExistCell(a.Int(0), a.Int(1), a.Int(2)) ? 1 : 0;
    case 18: return ex.ExistCellByIntKey(a.Int(0), a.Int(1), a.Str(2)) ? 1 : 0;
    case 19: return ex.ExistCellByStringKey(a.Int(0), a.Str(1), a.Str(2)) ? 1 : 0;
    case 20: return ex.ExistCellByColumnName(a.Int(0), a.Int(1), a.Str(2)) ? 1 : 0;
    default: break;
    }

    const int h = a.Int(0);
    switch (function) {
    case 21:
        return CheckedInt(
            a.Slot(1), [&] { return ex.Exist(h); }, [&] { return ex.GetInt(h); });
    case 22:
        return CheckedFloat(
            a.Slot(1), [&] { return ex.Exist(h); }, [&] { return ex.GetFloat(h); });
    case 23:
        return CheckedString(
            a.Str(1), [&] { return ex.Exist(h); }, [&](IString* o) { ex.GetString(h, o); });
    default: break;
    }

    // Index or row and column, then the variable; words are read only by the cases that have them.
    switch (function) {
    case 24:
        return CheckedInt(
            a.Slot(2), [&] { return ex.ExistListElement(h, a.Int(1)); }, [&] { return ex.GetListInt(h, a.Int(1)); });
    case 25:
        return CheckedFloat(
            a.Slot(2), [&] { return ex.ExistListElement(h, a.Int(1)); }, [&] { return ex.GetListFloat(h, a.Int(1)); });
    case 26:
        return CheckedString(
            a.Str(2), [&] { return ex.ExistListElement(h, a.Int(1)); },
            [&](IString* o) { ex.GetListString(h, a.Int(1), o); });
    case 27:
        return CheckedInt(
            a.Slot(3), [&] { return ex.ExistCell(h, a.Int(1), a.Int(2)); },
            [&] { return ex.GetCellInt(h, a.Int(1), a.Int(2)); });
    case 28:
        return CheckedFloat(
            a.Slot(3), [&] { return ex.ExistCell(h, a.Int(1), a.Int(2)); },
            [&] { return ex.GetCellFloat(h, a.Int(1), a.Int(2)); });
    case 29:
        return CheckedString(
            a.Str(3), [&] { return ex.ExistCell(h, a.Int(1), a.Int(2)); },
            [&](IString* o) { ex.GetCellString(h, a.Int(1), a.Int(2), o); });
    case 30: return ex.FindRowByIntKey(h, a.Int(1));
    case 31: return ex.FindRowByStringKey(h, a.Str(1));
    default: break;
    }

    // A key or row, a column name, then the variable.
    switch (function) {
    case 32:
        return CheckedInt(
            a.Slot(3), [&] { return ex.ExistCellByIntKey(h, a.Int(1), a.Str(2)); },
            [&] { return ex.GetIntByIntKey(h, a.Int(1), a.Str(2)); });
    case 33:
        return CheckedFloat(
            a.Slot(3), [&] { return ex.ExistCellByIntKey(h, a.Int(1), a.Str(2)); },
            [&] { return ex.GetFloatByIntKey(h, a.Int(1), a.Str(2)); });
    case 34:
        return CheckedString(
            a.Str(3), [&] { return ex.ExistCellByIntKey(h, a.Int(1), a.Str(2)); },
            [&](IString* o) { ex.GetStringByIntKey(h, a.Int(1), a.Str(2), o); });
    case 35:
        return CheckedInt(
            a.Slot(3), [&] { return ex.ExistCellByStringKey(h, a.Str(1), a.Str(2)); },
            [&] { return ex.GetIntByStringKey(h, a.Str(1), a.Str(2)); });
    case 36:
        return CheckedFloat(
            a.Slot(3), [&] { return ex.ExistCellByStringKey(h, a.Str(1), a.Str(2)); },
            [&] { return ex.GetFloatByStringKey(h, a.Str(1), a.Str(2)); });
    case 37:
        return CheckedString(
            a.Str(3), [&] { return ex.ExistCellByStringKey(h, a.Str(1), a.Str(2)); },
            [&](IString* o) { ex.GetStringByStringKey(h, a.Str(1), a.Str(2), o); });
    case 38:
        return CheckedInt(
            a.Slot(3), [&] { return ex.ExistCellByColumnName(h, a.Int(1), a.Str(2)); },
            [&] { return ex.GetIntByColumnName(h, a.Int(1), a.Str(2)); });
    case 39:
        return CheckedFloat(
            a.Slot(3), [&] { return ex.ExistCellByColumnName(h, a.Int(1), a.Str(2)); },
            [&] { return ex.GetFloatByColumnName(h, a.Int(1), a.Str(2)); });
    case 40:
        return CheckedString(
            a.Str(3), [&] { return ex.ExistCellByColumnName(h, a.Int(1), a.Str(2)); },
            [&](IString* o) { ex.GetStringByColumnName(h, a.Int(1), a.Str(2), o); });
    case 41: return ex.GetNumofTreeBranch(a.Str(0));
    case 42: return ex.GetNumofTreeLeaf(a.Str(0));
    case 43: return ex.GetTreeBranchName(a.Str(0), a.Int(1), a.Str(2)) ? 1 : 0;
    default: return ex.GetTreeLeafName(a.Str(0), a.Int(1), a.Str(2)) ? 1 : 0;
    }
}

} // namespace

bool CallMainEXFileFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    mainex::CMainEXFile* ex = g_slot.Get();
    if (function < 0 || function > 44 || !ex || !result || (function > 0 && !args))
        return false;
    *result = Call(*ex, function, CArgs(args));
    return true;
}
