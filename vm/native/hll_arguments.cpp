/*
 * Turns the script arguments of a native library call into machine words, and notes which heap
 * pages the call received by value. Each argument is popped from the VM stack and handled by its
 * declared type: plain values pass as they are, strings, structs and arrays become views looked up
 * by page number, and references to single values become slot addresses. A failed pop or lookup
 * stops the loop at once, with the remaining arguments still on the stack and the lists holding
 * what was gathered so far.
 */
#include "vm/native/hll_arguments.h"

#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/jaffa_vm.h"
#include "vm/native/page_views.h"

namespace kelp3vm {

using namespace valuetype;
using platform::text::Sjis;

namespace {

// A page passed by value goes into its list; the list never outgrows the argument count.
inline void Keep(std::int32_t* list, int& count, std::int32_t page)
{
    // The capacity of 26 equals CCallDLL::kMaxArguments, so the by-value pages of the longest
    // permitted call fit.
    if (count < SHLLPageLists::kCapacity)
        list[count++] = page;
}

} // namespace

bool MarshalHLLArguments(CJaffaVM& vm, int count, const std::int32_t* types, SHLLPageLists& lists, std::intptr_t* words)
{
    CPageManager& pages = vm.PageManager();
    // Popping runs backwards, but words stays in declared order: with three arguments, words[2] is
    // filled first and words[0] last.
    for (int a = count - 1; a >= 0; --a) {
        const std::int32_t type = types[a];
        std::int32_t word = 0;
        if (!vm.Pop(word))
            return false;
        switch (type) {
        case kInt:
        case kFloat:
        case kFuncType:
        // A float travels here as its raw 32 bits; the declared type tells the caller how to pass
        // it on.
        case kBool: words[a] = word; break;
        case kString:
        case kRefString: {
            IString* view = GetStringView(pages, word);
            if (!view)
                return vm.ReportError("%s", Sjis("ページが見つからない：命令コード【 CALLHLL_STRING 】"));
            words[a] = reinterpret_cast<std::intptr_t>(view);
            // A kRefString argument gets the same view but stays off the list, so its page is not
            // released after the call.
            if (type == kString)
                Keep(lists.strings, lists.stringCount, word);
            break;
        }
        case kStruct:
        case kRefStruct: {
            IVMStruct* view = GetStructView(pages, word);
            if (!view)
                return vm.ReportError("%s", Sjis("構造体ページの取得に失敗：命令コード【 CALLHLL_STRUCT 】"));
            words[a] = reinterpret_cast<std::intptr_t>(view);
            if (type == kStruct)
                Keep(lists.structs, lists.structCount, word);
            break;
        }
        case kArrayInt:
        case kArrayFloat:
        case kArrayString:
        case kArrayStruct:
        case kArrayFuncType:
        case kArrayBool:
        case kRefArrayInt:
        case kRefArrayFloat:
        case kRefArrayString:
        case kRefArrayStruct:
        case kRefArrayFuncType:
        case kRefArrayBool: {
            IVMArray* view = GetArrayView(pages, word);
            if (!view)
                return vm.ReportError("%s", Sjis("配列ページの取得に失敗：命令コード【 CALLHLL_ARRAY 】"));
            words[a] = reinterpret_cast<std::intptr_t>(view);
            if (IsArray(type))
                Keep(lists.arrays, lists.arrayCount, word);
            break;
        }
        // These types take two stack words, so an int followed by a reference to an int pops three
        // words in all.
        case kRefInt:
        case kRefFloat:
        case kRefFuncType:
        case kRefBool: {
            // The slot index lies on top, its page below it.
            std::int32_t number = -1;
            if (!vm.Pop(number))
                return false;
            CPage* page = pages.GetPage(number);
            if (!page)
                return vm.ReportError("%s", Sjis("ページが見つからない：命令コード【 CALLHLL 】"));
            // The native function gets the address of the slot itself, so what it writes there
            // lands directly in the script variable.
            std::int32_t* slot = page->GetSlotAddress(word);
            if (!slot)
                return vm.ReportError("%s", Sjis("Int参照変数が見つからない：命令コード【 CALLHLL 】"));
            words[a] = reinterpret_cast<std::intptr_t>(slot);
            break;
        }
        default: return vm.ReportError(Sjis("対応してない形式のＨＬＬ引数 %d：命令コード【 CALLHLL 】"), type);
        }
    }
    return true;
}

} // namespace kelp3vm
