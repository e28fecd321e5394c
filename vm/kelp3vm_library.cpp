/*
 * Serves script calls that inspect the running machine. Each table entry goes through OnVM, which
 * fetches the current VM at call time and hands it to a small reader, whose result becomes the
 * call's result word. No state is kept here; names come from the loaded image and page figures
 * from the page manager.
 */
#include "vm/kelp3vm_library.h"

#include <string>
#include <vector>

#include "base/component/script_library.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "vm/image/jab_file.h"
#include "vm/jaffa_vm.h"
#include "vm/jaffa_vm_module.h"

using kelp3vm::CJabFile;
using kelp3vm::CJaffaVM;
using kelp3vm::CPageManager;

namespace {

// Null when there is no VM, or when an installed factory made one that is not a CJaffaVM.
CJaffaVM* CurrentVM() { return dynamic_cast<CJaffaVM*>(GetJaffaVM()); }

bool ListPlainFunctions(CJaffaVM& vm, IVMArray* array)
{
    if (!array)
        return false;
    std::vector<std::string> names;
    CJabFile& image = vm.Image();
    for (int i = 0; i < image.GetFunctionCount(); ++i) {
        const std::string& name = image.GetFunction(i)->name;
        if (!name.empty() && !kelp3vm::IsMethodName(name))
            names.push_back(name);
    }
    // With no names the array is freed instead of allocated with length zero, and Free's result
    // decides success.
    if (names.empty())
        return array->Free();
    const int count = static_cast<int>(names.size());
    // Alloc takes a list of dimension sizes; this passes one dimension.
    if (!array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* text = array->GetString(i);
        // Stopping here leaves the names already written in the array.
        if (!text)
            return false;
        text->Set(names[static_cast<std::size_t>(i)].c_str());
    }
    return true;
}

// Empty table entries are skipped: a table of five with two null entries gives 3.
int LivePageCount(CJaffaVM& vm)
{
    CPageManager& pages = vm.PageManager();
    int count = 0;
    for (int i = 0; i < pages.GetTableSize(); ++i)
        count += pages.GetPage(i) ? 1 : 0;
    return count;
}

// Every function acts on the current machine and writes a result word.
template <std::intptr_t (*read)(CJaffaVM& vm, const CLibraryArgs& args)>
constexpr LibraryHandler OnVM = ServeOnObject<CurrentVM, read>;

constexpr LibraryFunction kFunctions[] = {
    {0, "GetFunctionNames", 1, OnVM<[](CJaffaVM& vm, const CLibraryArgs& a) -> std::intptr_t {
         return ListPlainFunctions(vm, a.Ptr<IVMArray>(0)) ? 1 : 0;
     }>},
    {1, "StartProfiler", 0,
     OnVM<[](CJaffaVM& vm, const CLibraryArgs&) -> std::intptr_t { return vm.StartProfiler(); }>},
    {2, "StopProfiler", 0, OnVM<[](CJaffaVM& vm, const CLibraryArgs&) -> std::intptr_t { return vm.StopProfiler(); }>},
    {3, "GetNumofPage", 0, OnVM<[](CJaffaVM& vm, const CLibraryArgs&) -> std::intptr_t { return LivePageCount(vm); }>},
    {4, "GetPageBytes", 0,
     OnVM<[](CJaffaVM& vm, const CLibraryArgs&) -> std::intptr_t { return vm.PageManager().TotalPageBytes(); }>},
};

} // namespace

const ScriptLibrary kKelp3VMLibrary{"Kelp3VM", kFunctions};
