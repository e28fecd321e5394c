/*
 * Handles control flow that depends on tables, strings or image-wide hooks, along with
 * single-character access to strings and script assertions. Switches look up a value or text in a
 * table from the image and jump to the address found. Handlers that consume a string page copy or
 * use its text first, then release the page, and only then jump, call or show a message. The jump
 * and message hooks do nothing when the image names no function for them.
 */
#include <string>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/jab_file.h"
#include "vm/instructions/handlers.h"
#include "vm/jaffa_vm.h"

namespace kelp3vm::instructions {
namespace {

using platform::text::Sjis;

// Only a string page counts: releasing or rewriting a frame or array page
// named by a stray word would pull it from under the machine.
CPage* StringPage(CJaffaVM& vm, std::int32_t number)
{
    CPage* page = vm.PageManager().GetPage(number);
    return page && page->GetKind() == kPageString ? page : nullptr;
}

// Returns a copy, so the text outlives the page; callers rely on this when they release the page
// before using the text.
std::string TextOf(const CPage* page)
{
    return std::string(page->GetText(), static_cast<std::size_t>(page->GetTextLength()));
}

bool ReleaseString(CJaffaVM& vm, std::int32_t number, const char* name)
{
    if (vm.PageManager().ReleasePage(number))
        return true;
    return vm.ReportError(Sjis("存在しない文字列ページを削除しようとしている：命令コード【 %s 】"), name);
}

} // namespace

void Exec_CMD_SWITCH(CJaffaVM& vm)
{
    std::int32_t table, value;
    if (!vm.ReadOperand(table) || !vm.Pop(value))
        return;
    const SwitchTable* s = vm.Image().GetSwitchTable(table);
    if (!s) {
        vm.ReportError("%s", Sjis("無効なswitchテーブルです。命令コード【 CMD_SWITCH 】"));
        return;
    }
    // A table of another case type is ignored, and execution goes on with the next instruction.
    if (s->caseType != SwitchTable::kIntegerSwitch)
        return;
    // A matching case wins over the default, and a default of -1 means there is none. With cases 1
    // and 2 and no default, the value 3 falls through.
    const auto found = s->cases.find(value);
    if (found != s->cases.end())
        vm.JumpTo(found->second);
    else if (s->defaultAddress != -1)
        vm.JumpTo(s->defaultAddress);
}

void Exec_CMD_STRSWITCH(CJaffaVM& vm)
{
    std::int32_t table, number;
    if (!vm.ReadOperand(table) || !vm.Pop(number))
        return;
    const SwitchTable* s = vm.Image().GetSwitchTable(table);
    if (!s) {
        vm.ReportError("%s", Sjis("無効なswitchテーブルです。命令コード【 CMD_STRSWITCH 】"));
        return;
    }
    const CPage* page = StringPage(vm, number);
    if (!page) {
        vm.ReportError("%s", Sjis("ページの取得に失敗：命令コード【 CMD_STRSWITCH】"));
        return;
    }
    std::int32_t address = -1;
    // The text is matched while its page still exists; the page is then released whether or not a
    // case was found, so the popped string does not stay on the heap.
    const bool jump = SwitchTable::FindText(*s, TextOf(page), address);
    if (!ReleaseString(vm, number, "STRSWITCH"))
        return;
    if (jump)
        vm.JumpTo(address);
}

void Exec_CMD_SJUMP(CJaffaVM& vm)
{
    std::int32_t number;
    if (!vm.Pop(number))
        return;
    const CPage* page = StringPage(vm, number);
    if (!page) {
        vm.ReportError("%s", Sjis("ページの取得に失敗１：命令コード【 CMD_SJUMP 】"));
        return;
    }
    // The name must be copied here, since both the page and the frames are gone by the time it is
    // used.
    const std::string name = TextOf(page);
    if (!ReleaseString(vm, number, "CMD_SJUMP"))
        return;
    // Unwind every frame down to the bottom call kind; each return pops one kind, so this ends.
    for (;;) {
        std::int32_t kind = -1;
        if (vm.CallKinds().Top(kind) && kind == CJaffaVM::kCallBottom)
            break;
        // Comparing the halt count before and after shows whether this return halted the machine,
        // in which case the scenario must not be started.
        const unsigned halts = vm.HaltCount();
        vm.ExecReturn(true);
        if (vm.HaltCount() != halts || vm.RunState() == CJaffaVM::kStopped)
            return;
        // Without a local page there is no frame left to leave, so unwinding ends and the scenario
        // is still called.
        if (vm.LocalPageNumber() < 0)
            break;
    }
    vm.CallScenarioFunction(name);
}

void Exec_ONJUMP(CJaffaVM& vm)
{
    // Without a hook the handler leaves before the pop, so the word stays on the stack.
    const std::int32_t function = vm.Image().GetOnJumpIndex();
    if (function < 0)
        return;
    std::int32_t word;
    if (!vm.Pop(word))
        return;
    const CFunction* f = vm.Image().GetFunction(function);
    if (!f) {
        vm.ReportError(Sjis("存在しない関数番号%d：命令コード【 ONJUMP 】"), function);
        return;
    }
    // The word has been popped by now; a hook with a different argument count is not called, and
    // the word is dropped.
    if (f->argumentCount != 1)
        return;
    if (!vm.CallFunction(function, &word, 1))
        vm.ReportInstructionError("CALLJUMP", "%s", Sjis("関数の呼び出しに失敗しました"));
}

void Exec_MSG(CJaffaVM& vm)
{
    std::int32_t message;
    if (!vm.ReadOperand(message))
        return;
    CJabFile& image = vm.Image();
    const std::int32_t function = image.GetMessageFunctionIndex();
    if (function < 0)
        return;
    const CFunction* f = image.GetFunction(function);
    if (!f) {
        vm.ReportError(Sjis("存在しない関数番号%d：命令コード【 CallMessage 】"), function);
        return;
    }
    int page = -1;
    if (!vm.PageManager().NewStringPageFromText(image.GetMessage(message).c_str(), page)) {
        vm.ReportError("%s", Sjis("文字列ページの生成に失敗：命令コード【 CallMessage 】"));
        return;
    }
    // A function that cannot take the text never owns its page: released here, not leaked per message.
    if (f->argumentCount != 3) {
        vm.PageManager().ReleasePage(page);
        return;
    }
    // For message 7 of 200 the function receives the text page first, then 200, then 7.
    const std::int32_t args[3] = {message, image.GetMessageCount(), page}; // the last argument first
    if (!vm.CallFunction(function, args, 3))
        vm.ReportInstructionError("MSG", "%s", Sjis("関数の呼び出しに失敗しました"));
}

void Exec_C_REF(CJaffaVM& vm)
{
    std::int32_t words[2]; // i p
    if (!vm.PopWords(words, 2))
        return;
    const CPage* page = StringPage(vm, words[1]);
    if (!page) {
        vm.ReportError("%s", Sjis("ページエラー：命令コード【 C_REF 】"));
        return;
    }
    // Only reads the character: the string page is not released, as it still belongs to whatever
    // holds it.
    vm.Push(page->GetChar(words[0]));
}

void Exec_C_ASSIGN(CJaffaVM& vm)
{
    std::int32_t words[3]; // c i p
    if (!vm.PopWords(words, 3))
        return;
    CPage* page = StringPage(vm, words[2]);
    if (!page) {
        vm.ReportError("%s", Sjis("ページエラー：命令コード【 C_ASSIGN 】"));
        return;
    }
    if (!page->SetChar(words[1], words[0])) {
        vm.ReportInstructionError("C_ASSIGN", "%s", Sjis("copyStringに失敗しました"));
        return;
    }
    // The assigned character goes back on the stack as the value of the assignment; a failed write
    // pushes nothing.
    vm.Push(words[0]);
}

void Exec_ASSERT(CJaffaVM& vm)
{
    std::int32_t words[4]; // line, file page, expression page, condition
    if (!vm.PopWords(words, 4))
        return;
    const std::int32_t line = words[0], file = words[1], expression = words[2], condition = words[3];
    const CPage* filePage = StringPage(vm, file);
    const CPage* expressionPage = StringPage(vm, expression);
    if (!filePage || !expressionPage) {
        vm.ReportError(Sjis("ページの取得に失敗１:%d：命令コード【 ASSERT 】"), expression);
        return;
    }
    // Built before the pages are released, because it copies the texts out of them. The expression
    // itself is shown only in debug mode.
    std::string message = Sjis("【 ") + TextOf(filePage) + "(" + std::to_string(line) + ")" + Sjis(" 】\n\n");
    if (vm.IsDebugMode())
        message += TextOf(expressionPage) + "\n\n";
    message += Sjis("ＶＭを続行しますか？");
    // Both strings are consumed whether the assertion held or not, so a passing assertion leaves
    // no pages behind.
    if (!ReleaseString(vm, file, "ASSERT") || !ReleaseString(vm, expression, "ASSERT"))
        return;
    // A zero condition is a failed assertion. The user is asked whether to continue, and any
    // answer other than OK halts the machine.
    if (condition == 0 && ShowConfirmMessage("%s", message.c_str()) != IDOK)
        vm.Halt();
}

} // namespace kelp3vm::instructions
