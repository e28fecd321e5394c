// The page stacks, calls and returns, and the calls the run-time makes into the script.
#include "vm/jaffa_vm.h"

#include "platform/text/sjis.h"
#include "vm/image/jab_file.h"

namespace kelp3vm {

using platform::text::Sjis;

// Moves the script between functions by keeping the local page, struct page, call kind and return
// offset stacks in step, with localPage_ and structPage_ caching the pages that the two page
// stacks have on top. An entry makes a frame page, pushes it with a kind and the current code
// offset, then jumps to the callee's address. ExecReturn undoes this, and the kind tells it
// whether a struct page comes off and whether a nested run ends. Calls from the run-time into the
// script use the same stacks, then loop in RunNested until that return clears execute_.
bool CJaffaVM::RefreshLocalPage()
{
    const std::int32_t top = LocalPageNumber();
    localPage_ = top < 0 ? nullptr : pages_->GetPage(top);
    if (top >= 0 && !localPage_)
        return ReportError(Sjis("ローカルページ【 %d 】の取得に失敗しました"), top);
    return true;
}

bool CJaffaVM::RefreshStructPage()
{
    // Cleared first, so an empty struct stack leaves a null cache and still counts as success:
    // code outside a method has no struct page.
    structPage_ = nullptr;
    std::int32_t top = -1;
    if (!structStack_.Top(top))
        return true;
    structPage_ = pages_->GetPage(top);
    if (!structPage_)
        return ReportError(Sjis("構造体ページ【 %d 】の取得に失敗しました"), top);
    return true;
}

bool CJaffaVM::PushLocalPage(std::int32_t page)
{
    // Tested before the push, so a refused page is not on the stack and the caller, which made it,
    // can release it.
    if (localStack_.Full())
        return ReportError("%s", Sjis("関数呼び出しの深さ制限に到達しました"));
    localStack_.Push(page);
    return RefreshLocalPage();
}

bool CJaffaVM::PopLocalPage()
{
    // The stack top and localPage_ go back to the caller's frame before the old frame is released,
    // because destructors run by the release push and pop frames of their own on top.
    std::int32_t number = -1;
    if (!localStack_.Pop(number))
        return false;
    if (!RefreshLocalPage())
        return false;
    // A negative entry is a marker without a page, so there is nothing to release.
    if (number < 0)
        return true;
    // The layout index has to be read while the frame still exists.
    if (profilerActive_)
        if (const CPage* frame = pages_->GetPage(number))
            ProfileLeave(frame->GetLayoutIndex());
    return pages_->ReleaseFrame(number);
}

bool CJaffaVM::PushStructPage(std::int32_t page)
{
    if (!structStack_.Push(page))
        return ReportError("%s", Sjis("関数呼び出しの深さ制限に到達しました"));
    if (!pages_->GetPage(page))
        return false;
    // The stack entry holds its own reference, which keeps the object alive while its method runs
    // even if the script drops the others. PopStructPage gives it back.
    pages_->AddRef(page);
    return RefreshStructPage();
}

bool CJaffaVM::PopStructPage()
{
    std::int32_t number = -1;
    if (!structStack_.Top(number))
        return false;
    CPage* page = pages_->GetPage(number);
    if (!page)
        return false;
    // A count of 2 just drops to 1. A count of 1 means this entry holds the last reference, so the
    // page goes through ReleasePage, and the number stays on the stack until that has succeeded.
    if (page->GetRefCount() > 1)
        page->SetRefCount(page->GetRefCount() - 1);
    else if (!pages_->ReleasePage(number))
        return false;
    structStack_.Pop();
    return RefreshStructPage();
}

// ---------------------------------------------------------------------------
// Calls and returns

bool CJaffaVM::CopyArguments(const CFunction* f, const std::int32_t* args, std::size_t count)
{
    // The comparison is signed and 64 bits wide, so a negative variableCount refuses even a call
    // with no arguments instead of turning into a huge limit.
    if (!f || count > kMaxArgumentWords || static_cast<std::int64_t>(count) > f->variableCount)
        return false;
    if (count == 0)
        return true;
    return localPage_ && localPage_->SetArguments(args, static_cast<int>(count));
}

// args is in popped order, the last argument first. pushStruct must agree with kind: ExecReturn
// pops a struct page for kCallMethod, kCallRestored and kCallRunMethod, so a mismatch would shift
// structStack_ for the callers below. Pass known when the function is already looked up; it must
// belong to the same number.
bool CJaffaVM::EnterFunction(std::int32_t function, std::int32_t structPage, const std::int32_t* args,
                             std::size_t count, int kind, bool pushStruct, const CFunction* known)
{
    const CFunction* f = known ? known : image_->GetFunction(function);
    if (!f || count > kMaxArgumentWords)
        return false;
    // A frame of plain values in one pass, as the inline CALLFUNC makes it,
    // when every step below would pass; anything else runs the general path.
    if (structPage < 0 && static_cast<std::uint32_t>(function) < callees_.size()) {
        const SCallee& callee = callees_[static_cast<std::size_t>(function)];
        // All three stacks are checked here because the pushes below are not. With 3 plain
        // variables and 2 arguments, argumentRoom is 3 and the call fits.
        if (static_cast<std::int64_t>(count) <= callee.argumentRoom && !localStack_.Full() && !kindStack_.Full() &&
            !returnStack_.Full()) {
            std::int32_t ordered[kMaxArgumentWords]; // slot i takes the word popped last but i
            // For f(10, 20, 30) args holds 30, 20, 10, and ordered becomes 10, 20, 30, so slot 0
            // gets the first argument.
            for (std::size_t k = 0; k < count; ++k)
                ordered[k] = args[count - 1 - k];
            int number = -1;
            CPage* page = nullptr;
            const int made = pages_->NewPlainFrame(function, callee.variables, callee.variableCount, ordered,
                                                   static_cast<int>(count), number, page);
            // Three outcomes: negative is a failure, positive means the frame exists, and zero
            // means none was made, so control falls through to the general path.
            if (made < 0)
                return false;
            if (made > 0) {
                localStack_.Push(number);
                localPage_ = page;
                ProfileEnter(function);
                kindStack_.Push(kind);
                returnStack_.Push(CodeOffset());
                return JumpTo(f->address);
            }
        }
    }
    int page = -1;
    const bool made =
        structPage >= 0 ? pages_->NewMethodPage(function, page, structPage) : pages_->NewLocalPage(function, page);
    if (!made)
        return false;
    if (!PushLocalPage(page)) {
        // The page never reached the local stack, so no later return would release it.
        pages_->ReleasePage(page);
        return false;
    }
    ProfileEnter(function);
    if (pushStruct && !PushStructPage(structPage))
        return false;
    // Has to follow PushLocalPage, since CopyArguments writes into whatever localPage_ points to.
    if (!CopyArguments(f, args, count))
        return false;
    // Both are tested before either push, so the kind and return stacks cannot end up at different
    // depths.
    if (kindStack_.Full() || returnStack_.Full())
        return ReportError("%s", Sjis("関数呼び出しの深さ制限に到達しました"));
    kindStack_.Push(kind);
    // Taken before JumpTo moves the instruction pointer to the callee.
    returnStack_.Push(CodeOffset());
    return JumpTo(f->address);
}

bool CJaffaVM::CallFunction(std::int32_t function, const std::int32_t* args, std::size_t count, int kind)
{
    return EnterFunction(function, -1, args, count, kind, false);
}

bool CJaffaVM::CallMethod(std::int32_t function, std::int32_t structPage, const std::int32_t* args, std::size_t count)
{
    return structPage >= 0 && EnterFunction(function, structPage, args, count, kCallMethod, true);
}

void CJaffaVM::ExecCallFunc(std::int32_t function)
{
    const CFunction* f = image_->GetFunction(function);
    if (!f) {
        ReportError(Sjis("存在しない関数番号%d：命令コード【 CALLFUNC 】"), function);
        return;
    }
    std::int32_t args[kMaxArgumentWords];
    const std::int32_t count = f->argumentCount;
    // args is a fixed array, so the count from the image is bounded before any word is popped into
    // it.
    if (count < 0 || static_cast<std::size_t>(count) > kMaxArgumentWords) {
        ReportInstructionError("CALLFUNC", "%s", Sjis("関数呼び出しに失敗しました"));
        return;
    }
    if (!PopWords(args, static_cast<std::size_t>(count)))
        return;
    if (!EnterFunction(function, -1, args, static_cast<std::size_t>(count), kCallFunction, false, f))
        ReportInstructionError("CALLFUNC", "%s", Sjis("関数呼び出しに失敗しました"));
}

void CJaffaVM::ExecCallMethod(std::int32_t function)
{
    const CFunction* f = image_->GetFunction(function);
    if (!f) {
        ReportInstructionError("CALLMETHOD", Sjis("存在しない関数番号 %d"), function);
        return;
    }
    std::int32_t args[kMaxArgumentWords];
    const std::int32_t count = f->argumentCount;
    if (count < 0 || static_cast<std::size_t>(count) > kMaxArgumentWords) {
        ReportInstructionError("CALLMETHOD", "%s", Sjis("メソッド呼び出しに失敗しました"));
        return;
    }
    std::int32_t structPage = -1;
    // The object's page number lies under the arguments: with object, a, b on the stack, b and a
    // come off first and the object last.
    if (!PopWords(args, static_cast<std::size_t>(count)) || !Pop(structPage))
        return;
    if (structPage == -1) {
        ReportInstructionError("CALLMETHOD", "%s", Sjis("NULLオブジェクトからメソッドが呼び出されました"));
        return;
    }
    if (!CallMethod(function, structPage, args, static_cast<std::size_t>(count)))
        ReportInstructionError("CALLMETHOD", "%s", Sjis("メソッド呼び出しに失敗しました"));
}

void CJaffaVM::ExecReturn(bool unwinding)
{
    std::int32_t kind = -1;
    if (!kindStack_.Top(kind)) {
        ReportError("%s", Sjis("状態が枯渇：命令コード【 RETURN 】"));
        return;
    }
    // The bottom entry stays where it is, so a return at this level changes nothing.
    if (kind == kCallBottom)
        return;
    if (kind == kCallMethod || kind == kCallRestored || kind == kCallRunMethod)
        PopStructPage();
    kindStack_.Pop();
    // Releasing the frame may run destructors as nested runs; the nested run
    // this return ends stops only afterwards, so they are not cut short.
    if (!PopLocalPage()) {
        ReportInstructionError("RETURN", "%s", Sjis("ローカルページのポップと解放に失敗しました"));
        return;
    }
    if (kind == kCallRunMethod || kind == kCallNested)
        execute_ = false;
    std::int32_t top = -1;
    if (!localStack_.Top(top)) {
        ReportError("%s", Sjis("ローカルページの取得に失敗：命令コード【 RETURN 】"));
        return;
    }
    // A negative top means the caller level has no frame. A restored call halts there, and an
    // unwinding return stops without taking a return offset.
    if (top < 0) {
        if (kind == kCallRestored) {
            Halt();
            return;
        }
        if (unwinding)
            return;
    }
    std::int32_t offset = 0;
    if (!returnStack_.Pop(offset)) {
        ReportError("%s", Sjis("命令コード【 RETURN 】でIP_Popを実行できません"));
        return;
    }
    // Negative offsets are signals, not addresses: -2 only stops the loop, while -1 ends the main
    // function and tears down the global page.
    if (offset == -2) {
        execute_ = false;
        return;
    }
    if (offset == -1) {
        std::int32_t ignored;
        stack_.Pop(ignored);
        if (globalPageNumber_ >= 0)
            pages_->ReleasePage(globalPageNumber_);
        // Reset after the release, so neither this object nor the page manager keeps naming a page
        // that is gone.
        globalPageNumber_ = -1;
        globalPage_ = nullptr;
        pages_->SetGlobalPageNumber(-1);
        ReportError("%s", Sjis("main関数の処理が終わりました"));
        return;
    }
    // Also reached when a nested run ends: execute_ is already false, but the jump puts the
    // instruction pointer back where the interrupted code was.
    JumpTo(offset);
}

void CJaffaVM::OnGlobalPageCreated(int number)
{
    pages_->SetGlobalPageNumber(number);
    globalPageNumber_ = number;
    globalPage_ = pages_->GetPage(number);
}

// The two numbers swap places here: RunMethod takes the page first. Both are plain integers, so
// the compiler would not notice a mix-up.
bool CJaffaVM::CallMethod(int function, int thisPage) { return RunMethod(thisPage, function, nullptr, 0); }

bool CJaffaVM::RunMethod(std::int32_t structPage, std::int32_t function, const std::int32_t* args, std::size_t count)
{
    const CFunction* f = image_->GetFunction(function);
    if (!f)
        return ReportInstructionError("RunMethod", Sjis("関数情報の取得に失敗しました。関数番号 = %d"), function);
    int page = -1;
    if (!pages_->NewMethodPage(function, page, structPage))
        return ReportInstructionError("RunMethod", "%s", Sjis("メソッドページの作成に失敗しました"));
    if (!PushLocalPage(page)) {
        pages_->ReleasePage(page);
        return ReportInstructionError("RunMethod", "%s", Sjis("ローカルページのプッシュに失敗しました"));
    }
    ProfileEnter(function);
    if (kindStack_.Full() || returnStack_.Full())
        return ReportError("%s", Sjis("関数呼び出しの深さ制限に到達しました"));
    // This kind makes the matching RETURN pop the struct page pushed below and clear execute_,
    // which is what lets RunNested come back.
    kindStack_.Push(kCallRunMethod);
    returnStack_.Push(CodeOffset());
    if (!JumpTo(f->address))
        return false;
    if (!PushStructPage(structPage))
        return ReportInstructionError("RunMethod", "%s", Sjis("構造体ページ番号のプッシュに失敗しました"));
    if (!CopyArguments(f, args, count))
        return ReportInstructionError("RunMethod", "%s", Sjis("引数の設定に失敗しました"));
    return RunNested();
}

bool CJaffaVM::CallFunctionNested(std::int32_t function, std::int32_t a, std::int32_t b, std::int32_t& result)
{
    const CFunction* f = image_->GetFunction(function);
    if (!f || f->variableCount < 2)
        return false;
    const std::int32_t args[2] = {b, a}; // popped order: the last argument first
    const std::size_t saved = ip_;
    if (!EnterFunction(function, -1, args, 2, kCallNested, false))
        return false;
    // Replaces the offset EnterFunction pushed with ip_ as it was before the call, so the nested
    // RETURN resumes exactly there.
    returnStack_.Pop();
    returnStack_.Push(static_cast<std::int32_t>(saved));
    if (!RunNested())
        return false;
    // The callee must leave its result word on the operand stack; with none there, the call fails.
    return stack_.Pop(result);
}

bool CJaffaVM::CallFunctionNestedWithStrings(std::int32_t function, const std::string& a, const std::string& b,
                                             std::int32_t& result)
{
    // Checked before the argument pages exist: only the callee's frame can release them.
    const CFunction* f = image_->GetFunction(function);
    if (!f || f->variableCount < 2)
        return false;
    int pa = -1;
    int pb = -1;
    if (!pages_->NewStringPageFromText(a.c_str(), pa))
        return false;
    if (!pages_->NewStringPageFromText(b.c_str(), pb)) {
        // No frame holds the first string yet, so it is released by hand.
        pages_->ReleasePage(pa);
        return false;
    }
    return CallFunctionNested(function, pa, pb, result);
}

// A negative or too large type number, or an unknown function, is simply no match.
bool CJaffaVM::MatchesDelegateType(std::int32_t delegateType, std::int32_t function) const
{
    const std::vector<CFunction>& types = image_->GetDelegateTypes();
    const CFunction* f = image_->GetFunction(function);
    return f && delegateType >= 0 && static_cast<std::size_t>(delegateType) < types.size() &&
        IsSameFunctionSignature(types[static_cast<std::size_t>(delegateType)], *f);
}

bool CJaffaVM::PopStringOperand(const char* name, std::string& text)
{
    std::int32_t number;
    if (!Pop(number))
        return false;
    const CPage* page = number < 0 ? nullptr : pages_->GetPage(number);
    if (!page)
        return ReportInstructionError(name, Sjis("関数ページの取得に失敗%d"), number);
    // Copied by length, so zero bytes inside the text survive, and before the release, after which
    // the page's text pointer must not be used.
    text.assign(page->GetText(), static_cast<std::size_t>(page->GetTextLength()));
    if (!pages_->ReleasePage(number))
        return ReportInstructionError(name, "%s", Sjis("存在しない文字列ページを削除しようとしている"));
    return true;
}

bool CJaffaVM::CallScenarioFunction(const std::string& name)
{
    returnStack_.Clear();
    // Earlier callers are forgotten, and -1 lies under the offset that CallFunction pushes below.
    // The return that later pops it ends the main function in ExecReturn.
    returnStack_.Push(-1);
    int function = -1;
    if (!image_->FindFunction(name, function))
        return ReportError(Sjis("関数【 %s 】は存在しません"), name.c_str());
    const CFunction* f = image_->GetFunction(function);
    if (!f)
        return ReportError(Sjis("関数【 %s 】の情報取得に失敗しました"), name.c_str());
    if (!f->scenario)
        return ReportError(Sjis("関数【 %s 】はシナリオ関数ではないのでジャンプできません"), name.c_str());
    std::int32_t args[kMaxArgumentWords];
    // The arguments are expected on the operand stack already, as many as the scenario function
    // declares.
    if (f->argumentCount < 0 || static_cast<std::size_t>(f->argumentCount) > kMaxArgumentWords ||
        !PopWords(args, static_cast<std::size_t>(f->argumentCount)) ||
        !CallFunction(function, args, static_cast<std::size_t>(f->argumentCount), kCallFunction))
        return ReportInstructionError("CallScenarioFunction", "%s", Sjis("関数呼び出しに失敗しました"));
    return true;
}

// Reached when execution runs into this marker as an instruction, since calls jump to the
// function's address. An unknown number reports nothing.
void CJaffaVM::ExecFunctionMarker(std::int32_t function)
{
    if (const CFunction* f = image_->GetFunction(function))
        ReportError(Sjis("%s関数の中に処理が突入しました。"), f->name.c_str());
}

void CJaffaVM::ExecEndFunctionMarker(std::int32_t function)
{
    if (const CFunction* f = image_->GetFunction(function))
        ReportError(Sjis("【 %s 】関数の終端に到達しました"), f->name.c_str());
}

void CJaffaVM::ExecEndOfFileMarker(std::int32_t file)
{
    std::string name;
    if (image_->GetFileName(file, name))
        ReportError(Sjis("%sファイルの終端に処理が到達しました"), name.c_str());
}

} // namespace kelp3vm
