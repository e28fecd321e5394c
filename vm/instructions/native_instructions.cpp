/*
 * Runs a script's call into a native library. CallHLL reads two operands, finds the function in
 * the image, and has the script arguments turned into machine words, noting the pages the call
 * holds. It then calls a library object, a dispatcher or a raw function address, pushes the result
 * in the form its return type asks for, and lastly releases the noted pages.
 */
#include <cstdint>

#include "base/component/script_library.h"
#include "base/interfaces/string.h"
#include "platform/text/sjis.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/instructions/handlers.h"
#include "vm/jaffa_vm.h"
#include "vm/native/call_dll.h"
#include "vm/native/hll_arguments.h"

namespace kelp3vm {

using namespace valuetype;
using platform::text::Sjis;

namespace {

// Drops the references the call held for pages passed by value. The message
// is converted only when it is reported: this runs after every library call.
bool ReleaseList(CJaffaVM& vm, const std::int32_t* pages, int count, const char* utf8Message)
{
    // Stops at the first page that cannot be released, leaving the later ones untouched; an empty
    // list succeeds.
    for (int i = 0; i < count; ++i) {
        if (!vm.PageManager().ReleasePage(pages[i]))
            return vm.ReportError("%s", Sjis(utf8Message));
    }
    return true;
}

} // namespace

bool CJaffaVM::CallHLL()
{
    // Read in the order the opcode list gives: library, then function.
    std::int32_t library = 0, functionNumber = 0;
    if (!ReadOperand(library) || !ReadOperand(functionNumber))
        return false;
    const HLLLibrary* lib = image_->GetHLLLibrary(library);
    if (!lib)
        return ReportInstructionError("CALLHLL", "%s", Sjis("HLL情報の取得に失敗しました"));
    const HLLFunction* function = image_->GetHLLFunction(library, functionNumber);
    if (!function)
        return ReportError("%s", Sjis("HLL関数情報の取得に失敗：命令コード【 CALLHLL 】"));

    const int count = static_cast<int>(function->argumentTypes.size());
    if (count > CCallDLL::kMaxArguments) // the loader refuses such images
        return ReportError(Sjis("対応してない形式のＨＬＬ引数 %d：命令コード【 CALLHLL 】"), count);
    // The count check above keeps the arguments within this array; unused words stay zero.
    std::intptr_t words[CCallDLL::kMaxArguments] = {};
    SHLLPageLists lists;
    // No message is reported here on failure; the VM is just halted.
    if (!MarshalHLLArguments(*this, count, function->argumentTypes.data(), lists, words)) {
        Halt();
        return false;
    }

    std::intptr_t result = 0;
    ProfileEnterNative(library, functionNumber);
    // A library object comes before a dispatcher, and the raw address is tried only when neither
    // is set.
    if (lib->library || lib->dispatcher) {
        const bool served = lib->library ? lib->library->Call(functionNumber, words, &result)
                                         : lib->dispatcher(functionNumber, words, &result);
        // Leaves the profiler before testing the outcome, so a failed call is closed too.
        ProfileLeaveNative(library, functionNumber);
        if (!served)
            return ReportInstructionError("CALLHLL", Sjis("HLL関数【 %s 】呼び出しに失敗しました"),
                                          function->name.c_str());
    } else if (!function->nativeAddress) {
        ProfileLeaveNative(library, functionNumber);
        return ReportInstructionError("CALLHLL", "%s", Sjis("HLL関数ポインタの取得に失敗しました"));
    } else {
        result = CCallDLL::DynaCall(*function, count, words, function->nativeAddress);
        ProfileLeaveNative(library, functionNumber);
    }

    switch (function->returnType) {
    case kVoid: break;
    case kInt:
    case kFloat:
    case kFuncType: Push(static_cast<std::int32_t>(result)); break;
    // Only the low byte counts for a bool: 0x1201 pushes 1 and 0x1200 pushes 0.
    case kBool: Push(static_cast<std::int32_t>(result & 0xFF)); break;
    case kString: {
        auto* text = reinterpret_cast<IString*>(result);
        // A null object or null text becomes an empty string, so the script still gets a page.
        const char* bytes = text ? text->Get() : nullptr;
        int page = -1;
        if (!pages_->NewStringPageFromText(bytes ? bytes : "", page))
            return ReportError("%s", Sjis("文字列ページの生成に失敗：命令コード【 CALLHLL 】"));
        Push(page);
        break;
    }
    // An unknown return type is noticed only here, after the native function has already run.
    default: return ReportError(Sjis("Hll関数戻り値の判定に失敗%d：命令コード【 CALLHLL 】"), function->returnType);
    }

    // Strings, structures, then arrays; the first failure skips the remaining lists. The result is
    // already on the stack by now.
    return ReleaseList(*this, lists.strings, lists.stringCount,
                       "存在しない文字列ページを削除しようとしている：命令コード【 CALLHLL 】") &&
        ReleaseList(*this, lists.structs, lists.structCount,
                    "存在しない構造体ページを削除しようとしている：命令コード【 CALLHLL 】") &&
        ReleaseList(*this, lists.arrays, lists.arrayCount,
                    "存在しない配列ページを削除しようとしている：命令コード【 CALLHLL 】");
}

namespace instructions {

void Exec_CALLHLL(CJaffaVM& vm) { vm.CallHLL(); }

} // namespace instructions

} // namespace kelp3vm
