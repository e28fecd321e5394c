/*
 * Gives a debugger a view of the running machine through three helper objects: one for heap pages
 * and call stacks, one for execution control and one for the names and types in the program image.
 * CJaffaVMDebug owns the helpers and hands out their interfaces by GUID. Each helper goes back to
 * its owner for the machine or page manager on each call and keeps no copy, so calls made while
 * there is none get a neutral answer: 0, -1, false or null. Break, Go and Step act by setting
 * flags and state on the machine and return at once.
 */
#include "vm/debug/jaffa_vm_debug.h"

#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/jaffa_vm.h"
#include "vm/native/page_views.h"

namespace kelp3vm {

namespace {

// The one gate for page numbers from the debugger. It stops a missing page manager and negative
// numbers here, and a null result from GetPage goes on to the callers, which turn it into -1 or
// null.
const CPage* PageOf(CJaffaVMDebug& owner, int number)
{
    return owner.Pages() && number >= 0 ? owner.Pages()->GetPage(number) : nullptr;
}

// The sign is tested before the cast, since -1 as a size_t would become a huge index. At reports
// an index it cannot serve by returning false, which gives -1 here.
int StackEntry(const CIntStack& stack, int i)
{
    std::int32_t value = -1;
    if (i < 0 || !stack.At(static_cast<std::size_t>(i), value))
        return -1;
    return value;
}

// The shared bounds check for locals, globals and members: in a list of 3, indexes 0 to 2 give an
// entry, -1 and 3 give null. The pointer leads into the image's own list, not to a copy.
const Variable* At(const std::vector<Variable>& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------

CJaffaVMDebug::CJaffaVMDebug()
    : page_(std::make_unique<CVMDebugPage>(*this)),
      debug_(std::make_unique<CVMDebug>(*this)),
      jabFile_(std::make_unique<CVMDebugJabFile>(*this))
{}

CJaffaVMDebug::~CJaffaVMDebug() = default;

// The result is a void pointer, so each cast must name exactly the interface asked for: the caller
// converts it straight back to that type, and interfaces of one object may lie at different
// addresses. The three page ids all lead to the same object. The pointers stay owned by this class
// and are valid only as long as it lives.
void* CJaffaVMDebug::QueryInterface(const GUID& id)
{
    if (id == guids::IVMDebugPage)
        return static_cast<IVMDebugPage*>(page_.get());
    if (id == guids::IVMDebugPage2)
        return static_cast<IVMDebugPage2*>(page_.get());
    if (id == guids::IVMDebugPage3)
        return static_cast<IVMDebugPage3*>(page_.get());
    if (id == guids::IVMDebug)
        return static_cast<IVMDebug*>(debug_.get());
    if (id == guids::IVMDebugJabFile)
        return static_cast<IVMDebugJabFile*>(jabFile_.get());
    return nullptr;
}

// ---------------------------------------------------------------------------
// Heap and call stacks

int CVMDebugPage::GetPageTableSize() { return owner_.Pages() ? owner_.Pages()->GetTableSize() : 0; }

// The number is checked through PageOf first, so GetMemoryView is called only for a page that
// exists.
IMemory* CVMDebugPage::GetPageMemory(int page)
{
    return owner_.Pages() && PageOf(owner_, page) ? GetMemoryView(*owner_.Pages(), page) : nullptr;
}

int CVMDebugPage::GetLocalPageNumber() { return owner_.VM() ? owner_.VM()->LocalPageNumber() : -1; }

// Answers the same as GetLocalPageNumber.
int CVMDebugPage::GetCurrentLocalPageNumber() { return GetLocalPageNumber(); }

int CVMDebugPage::GetStructPageNumber() { return owner_.VM() ? owner_.VM()->StructPageNumber() : -1; }

int CVMDebugPage::GetPageKind(int page)
{
    const CPage* p = PageOf(owner_, page);
    return p ? p->GetKind() : -1;
}

int CVMDebugPage::GetLayoutIndex(int page)
{
    const CPage* p = PageOf(owner_, page);
    // Any negative layout index is reported as the same -1 as a missing page, so callers need to
    // test only one value.
    return p && p->GetLayoutIndex() >= 0 ? p->GetLayoutIndex() : -1;
}

int CVMDebugPage::GetStructNumber(int page)
{
    const int layout = GetLayoutIndex(page);
    if (layout < 0 || !owner_.VM())
        return -1;
    // Layout indexes number the functions first and the structs after them. With 10 functions,
    // layout 12 is struct 2, while layout 4 belongs to a function, gives -6 and is reported as -1.
    const int number = layout - owner_.VM()->Image().GetFunctionCount();
    return number < 0 ? -1 : number;
}

int CVMDebugPage::GetGlobalPageNumber() { return owner_.VM() ? owner_.VM()->GlobalPageNumber() : -1; }

int CVMDebugPage::GetDimensionLevel(int page)
{
    const CPage* p = PageOf(owner_, page);
    return p ? p->GetDimensionLevel() : -1;
}

int CVMDebugPage::GetArrayType(int page)
{
    const CPage* p = PageOf(owner_, page);
    return p ? p->GetArrayType() : -1;
}

// Without a machine the count is 0, so a loop over the entries does not run at all.
int CVMDebugPage::GetLocalStackCount() { return owner_.VM() ? static_cast<int>(owner_.VM()->LocalPages().Size()) : 0; }

// An index outside the stack gives -1, the same answer as having no machine.
int CVMDebugPage::GetLocalStackEntry(int i) { return owner_.VM() ? StackEntry(owner_.VM()->LocalPages(), i) : -1; }

int CVMDebugPage::GetElementStruct(int page)
{
    const CPage* p = PageOf(owner_, page);
    return p ? p->GetElementStruct() : -1;
}

int CVMDebugPage::GetRefCount(int page)
{
    const CPage* p = PageOf(owner_, page);
    return p ? p->GetRefCount() : -1;
}

int CVMDebugPage::GetThisPage(int page)
{
    const CPage* p = PageOf(owner_, page);
    return p ? p->GetThisPage() : -1;
}

// Works like the local page stack above, but on the machine's separate stack of struct pages.
int CVMDebugPage::GetStructStackCount()
{
    return owner_.VM() ? static_cast<int>(owner_.VM()->StructPages().Size()) : 0;
}

int CVMDebugPage::GetStructStackEntry(int i) { return owner_.VM() ? StackEntry(owner_.VM()->StructPages(), i) : -1; }

// ---------------------------------------------------------------------------
// Execution control

int CVMDebug::GetIP() { return owner_.VM() ? owner_.VM()->CodeOffset() : 0; }

bool CVMDebug::Break()
{
    CJaffaVM* vm = owner_.VM();
    if (!vm)
        return false;
    // The running flag is cleared even outside debug mode; only the change of run state below
    // depends on the mode.
    vm->SetDebugRunning(false);
    const bool debug = vm->IsDebugMode();
    // Only a machine that is running is moved to the debug loop. Any other run state is kept, so a
    // Break cannot overwrite it.
    if (debug && vm->RunState() == CJaffaVM::kRunning)
        vm->SetRunState(CJaffaVM::kDebugLoop);
    // The answer tells whether the machine is in debug mode, not whether its state was changed by
    // this call.
    return debug;
}

// Clears the single-step flag as well; otherwise one left set by an earlier Step would stay in
// force.
void CVMDebug::Go()
{
    if (CJaffaVM* vm = owner_.VM()) {
        vm->SetDebugRunning(true);
        vm->SetSingleStep(false);
    }
}

// Differs from Go only in setting the single-step flag. Without a machine both do nothing.
void CVMDebug::Step()
{
    if (CJaffaVM* vm = owner_.VM()) {
        vm->SetDebugRunning(true);
        vm->SetSingleStep(true);
    }
}

// ---------------------------------------------------------------------------
// Symbols

const char* CVMDebugJabFile::GetFunctionName(int function)
{
    // The text belongs to the image's function record, so the pointer must not be freed or kept
    // beyond the image. An unknown function gives null.
    const CFunction* f = owner_.VM() ? owner_.VM()->Image().GetFunction(function) : nullptr;
    return f ? f->name.c_str() : nullptr;
}

const char* CVMDebugJabFile::GetStructName(int structNumber)
{
    const StructType* s = owner_.VM() ? owner_.VM()->Image().GetStruct(structNumber) : nullptr;
    return s ? s->name.c_str() : nullptr;
}

int CVMDebugJabFile::GetLocalCount(int function)
{
    const CFunction* f = owner_.VM() ? owner_.VM()->Image().GetFunction(function) : nullptr;
    // An unknown function gives -1, which sets it apart from a known one with no variables, which
    // gives 0.
    return f ? static_cast<int>(f->variables.size()) : -1;
}

int CVMDebugJabFile::GetLocalType(int function, int index)
{
    const CFunction* f = owner_.VM() ? owner_.VM()->Image().GetFunction(function) : nullptr;
    // Two lookups in a row, each of which may fail: first the function, then the index in its
    // variable list. Either failure ends in -1.
    const Variable* v = f ? At(f->variables, index) : nullptr;
    return v ? v->type : -1;
}

const char* CVMDebugJabFile::GetLocalName(int function, int index)
{
    const CFunction* f = owner_.VM() ? owner_.VM()->Image().GetFunction(function) : nullptr;
    const Variable* v = f ? At(f->variables, index) : nullptr;
    return v ? v->name.c_str() : nullptr;
}

int CVMDebugJabFile::GetGlobalCount()
{
    return owner_.VM() ? static_cast<int>(owner_.VM()->Image().GetGlobals().size()) : 0;
}

int CVMDebugJabFile::GetGlobalType(int index)
{
    // The globals are one list for the whole image, so the index is the only thing to check once
    // there is a machine.
    const Variable* v = owner_.VM() ? At(owner_.VM()->Image().GetGlobals(), index) : nullptr;
    return v ? v->type : -1;
}

const char* CVMDebugJabFile::GetGlobalName(int index)
{
    const Variable* v = owner_.VM() ? At(owner_.VM()->Image().GetGlobals(), index) : nullptr;
    return v ? v->name.c_str() : nullptr;
}

int CVMDebugJabFile::GetMemberCount(int structNumber)
{
    const StructType* s = owner_.VM() ? owner_.VM()->Image().GetStruct(structNumber) : nullptr;
    // An unknown struct gives 0 here, unlike GetLocalCount with its -1, so the count alone does
    // not tell whether the struct exists.
    return s ? static_cast<int>(s->members.size()) : 0;
}

int CVMDebugJabFile::GetMemberType(int structNumber, int index)
{
    const StructType* s = owner_.VM() ? owner_.VM()->Image().GetStruct(structNumber) : nullptr;
    // Members use the same Variable records as locals and globals, so the same check by At covers
    // a bad index.
    const Variable* v = s ? At(s->members, index) : nullptr;
    return v ? v->type : -1;
}

const char* CVMDebugJabFile::GetMemberName(int structNumber, int index)
{
    const StructType* s = owner_.VM() ? owner_.VM()->Image().GetStruct(structNumber) : nullptr;
    const Variable* v = s ? At(s->members, index) : nullptr;
    return v ? v->name.c_str() : nullptr;
}

} // namespace kelp3vm
