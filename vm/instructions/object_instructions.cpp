#include <climits>
#include <string>

#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/image/program_tables.h"
#include "vm/instructions/handlers.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

using platform::text::Sjis;

// The delegate page named by `number`. Any other kind of page counts as
// missing: delegate operations would overwrite its contents.
CPage* DelegatePage(CJaffaVM& vm, const char* name, std::int32_t number)
{
    CPage* page = vm.PageManager().GetPage(number);
    if (page && page->GetKind() == kPageDelegate)
        return page;
    vm.ReportInstructionError(name, Sjis("ページ取得エラー\nページ番号 = %d"), number);
    return nullptr;
}

// The serial stored with an entry: 0 for a plain function, else that of the object page.
bool ObjectSerial(CJaffaVM& vm, const char* name, std::int32_t object, std::int32_t& serial)
{
    serial = 0;
    if (object == -1)
        return true;
    const CPage* page = vm.PageManager().GetPage(object);
    if (!page)
        return vm.ReportInstructionError(name, Sjis("構造体ページ取得エラー\nページ番号 = %d"), object);
    serial = page->GetSerial();
    return true;
}

std::int32_t NewDelegate(CJaffaVM& vm, const char* name)
{
    const std::int32_t number = vm.PageManager().NewDelegatePage();
    if (number < 0)
        vm.ReportInstructionError(name, "%s", Sjis("新しいdelegateページの作成に失敗しました"));
    return number;
}

// d object f → : the entry operand, then the page operation.
template <typename Op>
void ChangeEntry(CJaffaVM& vm, const char* name, const char* failure, bool needsSerial, Op op)
{
    std::int32_t w[3]; // f object d
    if (!vm.PopWords(w, 3))
        return;
    CPage* page = DelegatePage(vm, name, w[2]);
    if (!page)
        return;
    std::int32_t serial = 0;
    if (needsSerial && !ObjectSerial(vm, name, w[1], serial))
        return;
    if (!op(page, w[1], w[0], serial))
        vm.ReportInstructionError(name, "%s", Sjis(failure));
}

// d s → s, both pages checked (s first).
template <typename Op>
void CombinePages(CJaffaVM& vm, const char* name, const char* failure, Op op)
{
    std::int32_t w[2]; // s d
    if (!vm.PopWords(w, 2))
        return;
    CPage* source = DelegatePage(vm, name, w[0]);
    if (!source)
        return;
    CPage* target = DelegatePage(vm, name, w[1]);
    if (!target)
        return;
    if (!op(target, source)) {
        vm.ReportInstructionError(name, "%s", Sjis(failure));
        return;
    }
    vm.Push(w[0]);
}

// d → the page, cleaned of entries whose object is gone.
CPage* CleanedDelegate(CJaffaVM& vm, const char* name)
{
    std::int32_t d = 0;
    if (!vm.Pop(d))
        return nullptr;
    CPage* page = DelegatePage(vm, name, d);
    if (page && !page->CleanDelegates()) {
        vm.ReportInstructionError(name, "%s", Sjis("gcDelegateエラー"));
        return nullptr;
    }
    return page;
}

// Return types a delegate call loop carries between its calls.
bool IsLoopReturnType(std::int32_t t)
{
    using namespace valuetype;
    return t == kVoid || t == kInt || t == kFloat || t == kString || t == kFuncType || t == kBool;
}

// Argument types copied as plain words for the next target.
bool IsWordArgument(std::int32_t t)
{
    using namespace valuetype;
    return t == kVoid || t == kInt || t == kFloat || (t >= kRefInt && t <= kRefArrayStruct) || t == kFuncType ||
        t == kRefFuncType || t == kRefArrayFuncType || t == kBool || t == kRefBool || t == kRefArrayBool;
}

const CFunction* DelegateType(CJaffaVM& vm, const char* name, std::int32_t t)
{
    const std::vector<CFunction>& types = vm.Image().GetDelegateTypes();
    const CFunction* type =
        t >= 0 && static_cast<std::size_t>(t) < types.size() ? &types[static_cast<std::size_t>(t)] : nullptr;
    // A record whose argument words outrun its variables or the call buffer cannot be walked.
    if (type && type->argumentCount >= 0 &&
        type->argumentCount <= static_cast<std::int32_t>(CJaffaVM::kMaxArgumentWords) &&
        static_cast<std::size_t>(type->argumentCount) <= type->variables.size())
        return type;
    vm.ReportInstructionError(name, Sjis("delegate型情報取得エラー\ndelegate型番号 = %d"), t);
    return nullptr;
}

// Type of argument word j as popped (j = 0 is the last argument).
std::int32_t PoppedArgumentType(const CFunction& type, std::size_t j)
{
    return type.variables[static_cast<std::size_t>(type.argumentCount) - 1 - j].type;
}

// True when entry i still names a callable target: a plain function, or an
// object whose page still holds the object the entry was made for.
bool IsLiveEntry(CJaffaVM& vm, const CPage* delegate, int i)
{
    std::int32_t object, function, serial;
    if (!delegate->GetDelegate(i, object, function, serial))
        return false;
    if (object == -1)
        return true;
    const CPage* target = vm.PageManager().GetPage(object);
    return target && target->GetSerial() == serial;
}

} // namespace

// --- Objects and reference counts ---

void Exec_NEW(CJaffaVM& vm)
{
    std::int32_t t = 0;
    if (!vm.Pop(t))
        return;
    int page = -1;
    if (!vm.PageManager().NewStruct(t, page, true)) {
        vm.ReportError(Sjis("【 NEW 】命令\n構造体ページの作成に失敗しました StructNum = %d"), t);
        return;
    }
    vm.Push(page);
}

void Exec_DELETE(CJaffaVM& vm)
{
    std::int32_t p = 0;
    if (!vm.Pop(p) || p == -1)
        return;
    if (!vm.PageManager().ReleasePage(p))
        vm.ReportInstructionError("DeletePage", Sjis("ページ削除に失敗しました Page = %d"), p);
}

void Exec_SP_INC(CJaffaVM& vm)
{
    std::int32_t p = 0;
    if (!vm.Pop(p) || p == -1)
        return;
    CPage* page = vm.PageManager().GetPage(p);
    // A count that cannot grow further is refused rather than wrapped.
    if (!page || page->GetRefCount() == INT_MAX) {
        vm.ReportError(Sjis("命令コード【 SP_INC 】\nページ%dをインクリメントできません"), p);
        return;
    }
    page->SetRefCount(page->GetRefCount() + 1);
}

void Exec_SP_DEC(CJaffaVM& vm)
{
    std::int32_t p = 0;
    if (!vm.Pop(p))
        return;
    // The manager drops one count, or releases the page and its contents at the last one.
    if (!vm.PageManager().ReleasePage(p))
        vm.ReportInstructionError("SP_DEC", Sjis("ページ%dをデクリメントできません"), p);
}

// --- Delegate values ---

void Exec_DG_NEW(CJaffaVM& vm)
{
    const std::int32_t d = NewDelegate(vm, "DG_NEW");
    if (d >= 0)
        vm.Push(d);
}

void Exec_DG_NEW_FROM_METHOD(CJaffaVM& vm)
{
    std::int32_t w[2]; // f object
    if (!vm.PopWords(w, 2))
        return;
    const std::int32_t d = NewDelegate(vm, "DG_NEW_FROM_METHOD");
    if (d < 0)
        return;
    CPage* page = DelegatePage(vm, "DG_NEW_FROM_METHOD", d);
    std::int32_t serial = 0;
    if (!page || !ObjectSerial(vm, "DG_NEW_FROM_METHOD", w[1], serial)) {
        vm.PageManager().ReleasePage(d);
        return;
    }
    if (!page->SetDelegate(w[1], w[0], serial)) {
        vm.PageManager().ReleasePage(d);
        vm.ReportInstructionError("DG_NEW_FROM_METHOD", "%s", Sjis("setDelegateMethodエラー"));
        return;
    }
    vm.Push(d);
}

void Exec_DG_SET(CJaffaVM& vm)
{
    ChangeEntry(vm, "DG_SET", "setDelegateMethodエラー", true,
                [](CPage* p, int object, int f, int serial) { return p->SetDelegate(object, f, serial); });
}

void Exec_DG_ADD(CJaffaVM& vm)
{
    ChangeEntry(vm, "DG_ADD", "addDelegateMethodエラー", true,
                [](CPage* p, int object, int f, int serial) { return p->AddDelegate(object, f, serial); });
}

void Exec_DG_ERASE(CJaffaVM& vm)
{
    ChangeEntry(vm, "DG_ERASE", "eraseDelegateMethodエラー", false,
                [](CPage* p, int object, int f, int) { return p->RemoveDelegate(object, f); });
}

void Exec_DG_EXIST(CJaffaVM& vm)
{
    std::int32_t w[2]; // f object
    if (!vm.PopWords(w, 2))
        return;
    if (const CPage* page = CleanedDelegate(vm, "DG_EXIST"))
        vm.Push(page->ContainsDelegate(w[1], w[0]));
}

void Exec_DG_NUMOF(CJaffaVM& vm)
{
    if (const CPage* page = CleanedDelegate(vm, "DG_NUMOF"))
        vm.Push(page->GetDelegateCount());
}

void Exec_DG_CLEAR(CJaffaVM& vm)
{
    std::int32_t d = 0;
    if (!vm.Pop(d))
        return;
    if (CPage* page = DelegatePage(vm, "DG_CLEAR", d))
        page->ResizeMemory(0);
}

void Exec_DG_COPY(CJaffaVM& vm)
{
    std::int32_t s = 0;
    if (!vm.Pop(s))
        return;
    const CPage* source = DelegatePage(vm, "DG_COPY", s);
    if (!source)
        return;
    const std::int32_t d = NewDelegate(vm, "DG_COPY");
    if (d < 0)
        return;
    CPage* page = DelegatePage(vm, "DG_COPY", d);
    if (!page)
        return;
    if (!page->AssignDelegates(source)) {
        vm.PageManager().ReleasePage(d);
        vm.ReportInstructionError("DG_COPY", "%s", Sjis("copyDelegatePage"));
        return;
    }
    vm.Push(d);
}

void Exec_DG_ASSIGN(CJaffaVM& vm)
{
    CombinePages(vm, "DG_ASSIGN", "copyDelegatePageエラー",
                 [](CPage* d, const CPage* s) { return d->AssignDelegates(s); });
}

void Exec_DG_PLUSA(CJaffaVM& vm)
{
    CombinePages(vm, "DG_PLUSA", "addDelegatePageエラー",
                 [](CPage* d, const CPage* s) { return d->AppendDelegates(s); });
}

void Exec_DG_MINUSA(CJaffaVM& vm)
{
    CombinePages(vm, "DG_MINUSA", "subDelegatePageエラー",
                 [](CPage* d, const CPage* s) { return s->RemoveDelegates(d); });
}

void Exec_DG_POP(CJaffaVM& vm)
{
    std::int32_t d = 0;
    if (!vm.Pop(d))
        return;
    if (!vm.PageManager().ReleasePage(d))
        vm.ReportInstructionError("DG_POP", Sjis("delegateページの削除に失敗しました\nページ番号 = %d"), d);
}

void Exec_DG_STR_TO_METHOD(CJaffaVM& vm)
{
    std::int32_t t = 0;
    std::string name;
    if (!vm.Pop(t) || !vm.PopStringOperand("DG_STR_TO_METHOD", name))
        return;
    int function = -1;
    const bool fits = vm.Image().FindFunction(name, function) && vm.MatchesDelegateType(t, function);
    vm.Push(fits ? function : 0);
}

// --- The delegate call loop: DG_CALLBEGIN t; L: DG_CALL t E; JUMP L; E: ---

// d args → args d 0 [dummy]: the delegate, evaluated first, moves above its arguments.
void Exec_DG_CALLBEGIN(CJaffaVM& vm)
{
    std::int32_t t = 0;
    if (!vm.ReadOperand(t))
        return;
    const CFunction* type = DelegateType(vm, "DG_CALLBEGIN", t);
    if (!type)
        return;
    const auto count = static_cast<std::size_t>(type->argumentCount);
    std::int32_t args[CJaffaVM::kMaxArgumentWords];
    std::int32_t d = 0;
    if (!vm.PopWords(args, count) || !vm.Pop(d))
        return;
    CPage* page = DelegatePage(vm, "DG_CALLBEGIN", d);
    if (!page)
        return;
    if (!page->CleanDelegates()) {
        vm.ReportInstructionError("DG_CALLBEGIN", "%s", Sjis("gcDelegateエラー"));
        return;
    }
    const std::int32_t frame[2] = {0, d}; // the next entry index ends on top
    if (!vm.PushWords(args, count) || !vm.PushWords(frame, 2))
        return;
    switch (type->returnType) {
    case valuetype::kVoid: break;
    case valuetype::kInt:
    case valuetype::kFloat:
    case valuetype::kFuncType:
    case valuetype::kBool: vm.Push(0); break;
    case valuetype::kString: {
        const std::int32_t empty = vm.PageManager().NewStringPage();
        if (empty >= 0) {
            vm.Push(empty);
            break;
        }
        [[fallthrough]];
    }
    default: vm.ReportInstructionError("DG_CALLBEGIN", "%s", Sjis("ダミーの戻り値のプッシュに失敗しました")); break;
    }
}

void Exec_DG_CALL(CJaffaVM& vm)
{
    static const char* const kName = "DG_CALL";
    std::int32_t t = 0, end = 0;
    if (!vm.ReadOperand(t) || !vm.ReadOperand(end))
        return;
    const CFunction* type = DelegateType(vm, kName, t);
    if (!type)
        return;
    const std::int32_t returnType = type->returnType;
    const bool returnsValue = returnType != valuetype::kVoid;
    std::int32_t result = 0;
    if (returnsValue && !vm.Pop(result))
        return;
    if (!IsLoopReturnType(returnType)) {
        vm.ReportInstructionError(kName, "%s", Sjis("戻り値のポップに失敗しました"));
        return;
    }
    std::int32_t frame[2]; // i d
    if (!vm.PopWords(frame, 2))
        return;
    const std::int32_t d = frame[1];
    CPage* page = DelegatePage(vm, kName, d);
    if (!page)
        return;
    CPageManager& pages = vm.PageManager();
    const auto count = static_cast<std::size_t>(type->argumentCount);
    std::int32_t args[CJaffaVM::kMaxArgumentWords];
    if (!vm.PopWords(args, count))
        return;

    // An object released while the loop runs may have its number taken by
    // another object already: its entries are passed over, never called on the newcomer.
    int i = frame[0] < 0 ? page->GetDelegateCount() : frame[0];
    while (i < page->GetDelegateCount() && !IsLiveEntry(vm, page, i))
        ++i;

    if (i >= page->GetDelegateCount()) {
        // Every entry called: the last set of argument copies went to no target.
        for (std::size_t j = 0; j < count; ++j) {
            const std::int32_t argType = PoppedArgumentType(*type, j);
            const bool released = argType == valuetype::kString ? pages.ReleasePage(args[j]) : IsWordArgument(argType);
            if (!released) {
                vm.ReportInstructionError(kName, "%s", Sjis("引数の削除に失敗しました"));
                return;
            }
        }
        if (returnsValue && !vm.Push(result))
            return;
        vm.JumpTo(end);
        return;
    }

    if (returnType == valuetype::kString && !pages.ReleasePage(result)) {
        vm.ReportInstructionError(kName, "%s", Sjis("戻り値の削除に失敗しました"));
        return;
    }
    // The target takes the argument pages popped; the stack keeps fresh copies for the next target.
    std::int32_t copies[CJaffaVM::kMaxArgumentWords];
    for (std::size_t j = 0; j < count; ++j) {
        const std::int32_t argType = PoppedArgumentType(*type, j);
        copies[j] = argType == valuetype::kString ? pages.NewStringPageCopy(args[j]) : args[j];
        if ((argType == valuetype::kString && copies[j] < 0) ||
            (argType != valuetype::kString && !IsWordArgument(argType))) {
            for (std::size_t k = 0; k < j; ++k) {
                if (PoppedArgumentType(*type, k) == valuetype::kString)
                    pages.ReleasePage(copies[k]);
            }
            vm.ReportInstructionError(kName, "%s", Sjis("引数のコピーに失敗しました"));
            return;
        }
    }
    const std::int32_t next[2] = {i + 1, d};
    if (!vm.PushWords(copies, count) || !vm.PushWords(next, 2))
        return;

    std::int32_t object = -1, function = 0, serial = 0;
    page->GetDelegate(i, object, function, serial);
    if (!vm.Image().GetFunction(function)) {
        vm.ReportInstructionError(kName, Sjis("関数情報の取得に失敗しました\n関数番号 = %d"), function);
        return;
    }
    if (object == -1) {
        if (!vm.CallFunction(function, args, count))
            vm.ReportInstructionError(kName, "%s", Sjis("関数の呼び出しに失敗しました"));
    } else if (!vm.CallMethod(function, object, args, count)) {
        vm.ReportInstructionError(kName, "%s", Sjis("メソッドの呼び出しに失敗しました"));
    }
}

} // namespace kelp3vm::instructions
