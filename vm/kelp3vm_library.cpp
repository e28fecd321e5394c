#include "vm/kelp3vm_library.h"

#include <string>
#include <vector>

#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "vm/image/jab_file.h"
#include "vm/jaffa_vm.h"
#include "vm/jaffa_vm_module.h"

using kelp3vm::CJabFile;
using kelp3vm::CJaffaVM;
using kelp3vm::CPageManager;

namespace {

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
    if (names.empty())
        return array->Free();
    const int count = static_cast<int>(names.size());
    if (!array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* text = array->GetString(i);
        if (!text)
            return false;
        text->Set(names[static_cast<std::size_t>(i)].c_str());
    }
    return true;
}

int LivePageCount(CJaffaVM& vm)
{
    CPageManager& pages = vm.PageManager();
    int count = 0;
    for (int i = 0; i < pages.GetTableSize(); ++i)
        count += pages.GetPage(i) ? 1 : 0;
    return count;
}

} // namespace

bool CallKelp3VMFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    if (function < 0 || function > 4)
        return false;
    CJaffaVM* vm = CurrentVM();
    if (!vm || !result)
        return false;
    switch (function) {
    case 0: *result = args && ListPlainFunctions(*vm, reinterpret_cast<IVMArray*>(args[0])) ? 1 : 0; break;
    case 1: *result = vm->StartProfiler() ? 1 : 0; break;
    case 2: *result = vm->StopProfiler() ? 1 : 0; break;
    case 3: *result = LivePageCount(*vm); break;
    default: *result = vm->PageManager().TotalPageBytes(); break;
    }
    return true;
}
