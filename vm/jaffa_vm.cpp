/*
 * Runs compiled script code on a stack machine: it loads an image, builds the global page, runs
 * the global constructor, sets up main's frame and then dispatches 16-bit opcodes. A call is
 * spread over parallel stacks for the local page, the call kind and the return offset, plus the
 * struct page for methods; ExecReturn takes them down according to the kind. Native code re-enters
 * scripts through RunNested, which lasts until a return clears execute_. Errors go through
 * ReportError, which shows a dialog and halts. Init or InitFromImage has to succeed before Run,
 * since they leave the stacks and ip_ ready for main.
 */
#include "vm/jaffa_vm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/vm_global.h"
#include "base/usernotice/message_box.h"
#include "base/usernotice/vm_error_dialog.h"
#include "platform/clock/clock.h"
#include "platform/fs/entry_ops.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "platform/ui/display_mode.h"
#include "platform/window/window.h"
#include "base/debug/debug_print.h"
#include "base/interfaces/vm_debug.h"
#include "vm/debug/jaffa_vm_debug.h"
#include "vm/debug/vm_func_list.h"
#include "vm/debug/vm_set_trace_callback.h"
#include "vm/image/debug_file.h"
#include "vm/profiler/call_func_profiler.h"
#include "vm/profiler/profiling_keys.h"
#include "vm/image/jab_file.h"
#include "vm/instructions/instruction_table.h"
#include "vm/native/page_views.h"
#include "vm/save/memory_file_compress.h"
#include "vm/save/resume_manager.h"

namespace kelp3vm {

using platform::text::Sjis;

namespace {

// Counts the terminating zero, so a report holds at most 16383 bytes.
constexpr std::size_t kMessageBufferSize = 16384;

// vsnprintf into the report buffer; a cut never leaves half a Shift-JIS pair at the end.
std::string FormatMessage(const char* format, va_list args)
{
    if (!format)
        return std::string();
    char buffer[kMessageBufferSize];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        return std::string();
    std::string text(buffer);
    // vsnprintf returns the length the whole text would have had, so a result of 16384 or more
    // means the text was cut.
    if (static_cast<std::size_t>(n) >= sizeof buffer) {
        bool cutPair = false;
        // The flag is overwritten for each character, so after the loop it describes the last one:
        // a lead byte whose partner was cut off counts as lone and is dropped.
        for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next())
            cutPair = c.IsLoneLead();
        if (cutPair)
            text.pop_back();
    }
    return text;
}

SHeapVariable ToHeapVariable(const Variable& v) { return SHeapVariable{v.type, v.structIndex}; }

std::vector<SHeapVariable> ToHeapVariables(const std::vector<Variable>& list)
{
    std::vector<SHeapVariable> out;
    out.reserve(list.size());
    for (const Variable& v : list)
        out.push_back(ToHeapVariable(v));
    return out;
}

std::string InstructionName(unsigned opcode)
{
    // An opcode without a table entry is named by its decimal number, so a report can still
    // identify it.
    const InstructionInfo& info = GetInstructionInfo(opcode);
    return info.Defined() ? std::string(info.name) : std::to_string(opcode);
}

} // namespace

CJaffaVM::CJaffaVM(InstanceHandle instance)
    : instance_(instance),
      image_(std::make_unique<CJabFile>()),
      debugFile_(std::make_unique<CDebugFile>()),
      layout_(std::make_unique<SHeapLayout>()),
      pages_(new CPageManager(static_cast<IPageHost*>(this), layout_.get())),
      compress_(std::make_unique<CMemoryFileCompress>()),
      resumes_(std::make_unique<CResumeManager>(*compress_))
{
    // The bottom entry -1 stands for "no frame". ExecReturn can still read a top once the
    // outermost frame is gone, and RefreshLocalPage turns the negative number into a null page.
    localStack_.Push(-1);
    debugViews_ = std::make_unique<CJaffaVMDebug>();
    trace_ = std::make_unique<CVMSetTraceCallBack>(*this);
    funcList_ = std::make_unique<CVMFuncList>();
    profiler_ = std::make_unique<CCallFuncProfiler>();
}

CJaffaVM::~CJaffaVM()
{
    // No script code runs while the machine is taken apart.
    pages_->SetHost(nullptr);
    // Destroyed in the body, while the layout whose address the manager was given still exists;
    // members are destroyed only after the body ends.
    pages_.reset();
}

// ---------------------------------------------------------------------------
// Start-up

bool CJaffaVM::Init(IMainSystem* mainSystem, IInitMainSystem* init)
{
    if (!init || !mainSystem)
        return ReportError("%s", Sjis("MainSystemからインターフェイスの取得に失敗しました"));
    // Has to come before the later steps, which use window_, paths_ and ini_ without testing them.
    if (!AcquireSystemInterfaces(mainSystem))
        return ReportError("%s", Sjis("MainSystemからインターフェイスの取得に失敗しました"));
    SetKeyHeldQuery(&platform::window::IsVirtualKeyHeld);
    if (!compress_->Init())
        return ShowErrorMessage("%s", Sjis("メモリ圧縮ライブラリの初期化に失敗しました"));
    mainWindow_ = window_->GetHWND();
    if (!LoadImage(mainSystem))
        return ShowErrorMessage("%s", Sjis("VMの初期化に失敗しました"));
    // Asked only after LoadImage, because debug mode depends on the key of the loaded image and
    // the profiler is prepared from that image.
    if (IsDebugMode())
        profiler_->Prepare(*image_);
    if (!init->InitComponents())
        return false;
    DeleteSuspendFile();
    if (!PrepareRun())
        return false;
    // A file named Break.Inf makes the machine start paused: with debugRunning_ false the debug
    // loop pumps messages but executes nothing. The state changes only from kRunning, so a stop or
    // halt during the global constructor is kept. Outside debug mode the cleared flag still
    // matters, as a later halt then goes straight to the paused branch.
    if (filesystem::FileExists("Break.Inf") && !filesystem::FolderExists("Break.Inf")) {
        debugRunning_ = false;
        if (IsDebugMode() && runState_ == kRunning)
            runState_ = kDebugLoop;
    }
    return true;
}

namespace {
// One member service of the main system; false when it does not answer.
template <class T>
bool Acquire(IMainSystem* mainSystem, const GUID& id, T*& out)
{
    // The cast is unchecked, so id and T must name the same interface.
    out = static_cast<T*>(mainSystem->QueryInterface(id));
    return out != nullptr;
}
} // namespace

bool CJaffaVM::AcquireSystemInterfaces(IMainSystem* mainSystem)
{
    // In this order: the first missing one ends the step.
    return Acquire(mainSystem, guids::IWinMsg2, pump_) && Acquire(mainSystem, guids::IWindow, window_) &&
        Acquire(mainSystem, guids::IShutdown, shutdown_) && Acquire(mainSystem, guids::IReset, reset_) &&
        Acquire(mainSystem, guids::IIDEWnd, ideWnd_) && Acquire(mainSystem, guids::IKelpxPath, paths_) &&
        Acquire(mainSystem, guids::IKelp0Ini2, ini_) && Acquire(mainSystem, guids::ITimer, timer_) &&
        Acquire(mainSystem, guids::IOpenWeb, openWeb_);
}

bool CJaffaVM::LoadImage(IMainSystem* mainSystem)
{
    // The order follows the dependencies: the path needs the code name, the version comes from the
    // loaded image, and SetCode builds its tables from that image last.
    auto* ini = static_cast<IKelp0Ini*>(mainSystem->QueryInterface(guids::IKelp0Ini));
    if (!ini)
        return false;
    const char* codeName = ini->GetCodeName();
    const std::string path = common::AddBackslashIfMissing(paths_->GetBaseFolder()) + (codeName ? codeName : "");
    if (!image_->Load(path))
        return ShowErrorMessage(Sjis("QINファイル【 %s 】の解析に失敗しました"), path.c_str());
    if (!debugFile_->Load(GetDebugFilePath(path)))
        return ShowErrorMessage("%s", Sjis("デバッグファイルの解析に失敗しました"));
    auto* version = static_cast<IGameVersion*>(mainSystem->QueryInterface(guids::IGameVersion));
    if (!version)
        return false;
    version->SetVersion(image_->GetGameVersion());
    return SetCode();
}

bool CJaffaVM::SetCode()
{
    // Rebuilds what is derived from the image. The layout object is refilled in place rather than
    // replaced, because the page manager was given its address in the constructor.
    codeStart_ = image_->GetCode();
    // An image without code gets size 0, so Step's bounds test refuses the first fetch.
    codeSize_ = codeStart_ ? static_cast<std::size_t>(image_->GetCodeSize()) : 0;
    ip_ = 0;
    execute_ = true;

    // Cleared first so that another image does not append to the old lists. Entry i must stay
    // function or struct number i, as pages are made and looked up by these numbers.
    layout_->functions.clear();
    layout_->structs.clear();
    for (int i = 0; i < image_->GetFunctionCount(); ++i)
        layout_->functions.push_back(ToHeapVariables(image_->GetFunction(i)->variables));
    for (int i = 0; i < image_->GetStructCount(); ++i) {
        const StructType* s = image_->GetStruct(i);
        layout_->structs.push_back(
            SHeapStruct{s->name, s->constructorIndex, s->destructorIndex, ToHeapVariables(s->members)});
    }
    layout_->globals = ToHeapVariables(image_->GetGlobals());
    funcList_->Rebuild(*image_);
    DecodeCode();
    return true;
}

bool CJaffaVM::InitFromImage(const unsigned char* data, std::size_t size)
{
    // Start-up from memory, without a main system: no interfaces are acquired, no debug file is
    // loaded, no version is passed on and no suspend file is deleted.
    if (!compress_->Init() || !image_->Load(data, size) || !SetCode())
        return false;
    return PrepareRun();
}

bool CJaffaVM::PrepareRun()
{
    // The order matters: the constructor needs the global page and runs to its end here, and only
    // then is main's frame pushed, so ip_ is left at main's address for Run.
    if (!CreateGlobalObjects() || !RunGlobalConstructor())
        return false;
    if (!CreateMainFunc())
        return ReportError("%s", Sjis("メイン関数のページ作成に失敗しました"));
    return true;
}

void CJaffaVM::DeleteSuspendFile()
{
    // A null save folder counts as empty. With the save folder "Save" the path is the user data
    // folder, then Save\SystemSuspend.qsd. A folder of that name is left alone.
    const std::string path = common::AddBackslashIfMissing(common::AddBackslashIfMissing(paths_->GetUserDataFolder()) +
                                                           (ini_->GetSaveFolder() ? ini_->GetSaveFolder() : "")) +
        "SystemSuspend.qsd";
    if (filesystem::FileExists(path) && !filesystem::FolderExists(path))
        platform::fs::RemoveFile(path);
}

bool CJaffaVM::CreateGlobalObjects()
{
    int number = -1;
    const bool made = pages_->NewGlobalPage(number);
    // Two failures are told apart: without a page number the error is reported here, while a
    // numbered page that could not be completed only returns false.
    if (number < 0)
        return ReportError("%s", Sjis("グローバルページの作成に失敗：命令コード【 CreateGlobalObjects 】"));
    if (!made)
        return false;
    pages_->SetGlobalPageNumber(number);
    globalPageNumber_ = number;
    globalPage_ = pages_->GetPage(number);
    if (!globalPage_ || !SetGlobalInitialValues())
        return false;
    // Marks the bottom of the call kinds. ExecReturn returns at once when it finds this on top and
    // never pops it.
    kindStack_.Push(kCallBottom);
    return true;
}

bool CJaffaVM::SetGlobalInitialValues()
{
    for (const InitialValue& value : image_->GetInitialValues()) {
        const int slot = value.globalIndex;
        // Read before the switch because a string slot already holds the number of its text page;
        // the new text goes into that page and the slot keeps its number.
        std::int32_t held = -1;
        if (!globalPage_->GetSlot(slot, held))
            return false;
        switch (value.type) {
        case TYPE_INT:
        case TYPE_FUNCTYPE:
        case TYPE_BOOL:
            if (!globalPage_->SetSlot(slot, value.intValue))
                return false;
            break;
        case TYPE_FLOAT: {
            // Slots are 32-bit integers, so a float is stored as its bit pattern, not converted:
            // 1.0f becomes 0x3F800000.
            std::int32_t bits;
            static_assert(sizeof bits == sizeof value.floatValue);
            std::memcpy(&bits, &value.floatValue, sizeof bits);
            if (!globalPage_->SetSlot(slot, bits))
                return false;
            break;
        }
        case TYPE_STRING: {
            CPage* text = pages_->GetPage(held);
            if (!text || text->GetKind() != kPageString || !text->SetText(value.stringValue.c_str()))
                return false;
            break;
        }
        // These references take two slots. For slot 5 and the value 12, slot 5 receives 0 and slot
        // 6 receives 12, and the global page gains a reference.
        case TYPE_REF_INT:
        case TYPE_REF_FLOAT:
        case TYPE_REF_BOOL:
            // A reference to a plain global: the global page (page 0) and the slot index.
            if (!globalPage_->SetSlot(slot, 0) || !globalPage_->SetSlot(slot + 1, value.intValue) || !pages_->AddRef(0))
                return false;
            break;
        case TYPE_REF_STRING:
        case TYPE_REF_STRUCT:
        case TYPE_REF_ARRAY_INT:
        case TYPE_REF_ARRAY_FLOAT:
        case TYPE_REF_ARRAY_STRING:
        case TYPE_REF_ARRAY_STRUCT:
        case TYPE_REF_ARRAY_FUNCTYPE:
        case TYPE_REF_ARRAY_BOOL:
        case TYPE_REF_DELEGATE:
        case TYPE_REF_ARRAY_DELEGATE: {
            // Here intValue is the index of the global referred to, and its page number is copied.
            // If global 2 holds page 7, the slot becomes 7 and page 7 gains a reference, because
            // two slots now name it. A -1 is copied as well but has no page to count. The target
            // slot must already hold its page at this point.
            std::int32_t page = -1;
            if (!globalPage_->GetSlot(value.intValue, page) || !globalPage_->SetSlot(slot, page))
                return false;
            if (page != -1 && !pages_->AddRef(page))
                return false;
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool CJaffaVM::RunGlobalConstructor()
{
    // The constructor is the function named "0". An image without one is valid, and start-up goes
    // on.
    int function = -1;
    if (!image_->FindFunction("0", function))
        return true;
    const CFunction* f = image_->GetFunction(function);
    if (!f)
        return ReportError(Sjis("存在しない関数番号【 %d 】を取得しようとしました"), function);
    int page = -1;
    if (!pages_->NewLocalPage(function, page))
        return ReportInstructionError("CreateGlobalConstructor", "%s", Sjis("関数ページの作成に失敗しました"));
    if (!PushLocalPage(page)) {
        pages_->ReleasePage(page);
        return false;
    }
    ProfileEnter(function);
    kindStack_.Push(kCallMain);
    // Not a code offset: ExecReturn takes -2 as the end of this run and clears execute_ instead of
    // jumping. It is needed because the kind kCallMain does not end a nested run by itself.
    returnStack_.Push(-2);
    if (!JumpTo(f->address))
        return false;
    // A script error inside the constructor has been reported and leaves the machine halted; start-up goes on.
    RunNested();
    return true;
}

bool CJaffaVM::CreateMainFunc()
{
    const std::int32_t main = image_->GetMainIndex();
    const CFunction* f = image_->GetFunction(main);
    if (!f)
        return ReportError(Sjis("存在しない関数番号%d：命令コード【 CreateMainFunc 】"), main);
    // Drops as many words as main declares arguments. An operand stack that runs empty earlier
    // ends the loop without an error.
    for (std::int32_t i = 0; i < f->argumentCount; ++i) {
        std::int32_t ignored;
        if (!stack_.Pop(ignored))
            break;
    }
    int page = -1;
    if (!pages_->NewLocalPage(main, page))
        return ReportError("%s", Sjis("関数ページの作成に失敗：命令コード【 CreateMainFunc 】"));
    if (!PushLocalPage(page)) {
        pages_->ReleasePage(page);
        return false;
    }
    kindStack_.Push(kCallMain);
    // The value -1 tells ExecReturn that main itself has returned, so it releases the global page
    // instead of jumping. Nothing executes yet; JumpTo only sets the place where Run begins.
    returnStack_.Push(-1);
    return JumpTo(f->address);
}

// ---------------------------------------------------------------------------
// Running

bool CJaffaVM::Step()
{
    if (!execute_)
        return false;
    // SIZE_MAX means no limit; any other value is a budget. With 3 left, three calls execute an
    // instruction and the fourth stops the machine for good, without a dialog.
    if (stepsLeft_ == 0) {
        execute_ = false;
        runState_ = kStopped;
        return false;
    }
    if (stepsLeft_ != SIZE_MAX)
        --stepsLeft_;
    // Both opcode bytes must lie inside the code: with 100 bytes, offset 98 is the last one
    // accepted.
    if (!codeStart_ || ip_ + 2 > codeSize_) {
        ReportError(Sjis("コード領域の外【 %d 】で命令を実行しようとしました"), static_cast<int>(ip_));
        return false;
    }
    // Taken before ip_ moves on, so it names the start of the instruction. Skipped warnings are
    // stored and looked up under this offset.
    instructionOffset_ = static_cast<std::int32_t>(ip_);
    const unsigned opcode = bytes::LoadU16(codeStart_ + ip_);
    ip_ += 2;
    // The result true means that an instruction was dispatched, not that it succeeded; a failure
    // shows in execute_ and runState_.
    ExecuteInstruction(opcode);
    return true;
}

void CJaffaVM::ExecuteInstruction(unsigned opcode)
{
    // Stored before the handler runs, because OperandFault, JumpFault and StackFault take the
    // instruction's name from it.
    currentOpcode_ = opcode;
    if (InstructionHandler handler = GetInstructionHandler(opcode))
        handler(*this);
    else
        ReportUndefinedOpcode(opcode);
}

bool CJaffaVM::RunNested()
{
    // A finished return and a script error both clear execute_, but only Halt raises this counter.
    // Comparing it afterwards tells the two apart, also when the halt happened in a deeper nested
    // run.
    const unsigned halts = haltCount_;
    while (execute_) {
        // The profiler counts calls on the handler paths only.
        if (!profilerActive_) {
            if (stepsLeft_ == SIZE_MAX)
                Interpret<true, false>(SIZE_MAX);
            else
                Interpret<true>(SIZE_MAX);
        }
        // The inline loop may come back with execute_ still set, at an instruction it does not
        // take. Step runs that one through the handler table, so each turn makes progress.
        if (execute_)
            Step();
    }
    // A script error inside keeps the machine halted; only a plain return resumes.
    if (haltCount_ == halts)
        execute_ = true;
    return haltCount_ == halts;
}

bool CJaffaVM::Run()
{
    // Switches between normal running and the debug loop until the state is neither. The result is
    // true in every case, so it says nothing about script errors.
    for (;;) {
        switch (runState_) {
        case kRunning:
            while (runState_ == kRunning) {
                if (!profilerActive_) {
                    if (stepsLeft_ == SIZE_MAX)
                        Interpret<false, false>(SIZE_MAX);
                    else
                        Interpret<false>(SIZE_MAX);
                }
                // Step refuses when execute_ is clear, the budget is spent or ip_ has left the
                // code. Halt then moves a machine still in kRunning to the debug loop, without
                // which this loop would spin; a spent budget has already set kStopped, which Halt
                // leaves alone.
                if (runState_ == kRunning && !Step())
                    Halt();
            }
            break;
        case kDebugLoop: DebugStepLoop(); break;
        default: execute_ = false; return true;
        }
    }
}

bool CJaffaVM::RunSteps(std::size_t maxSteps)
{
    // Counts steps from both sources. With a limit of 10, if the inline loop takes 7, Step takes
    // the eighth and the inline loop is offered the remaining 2.
    std::size_t i = 0;
    while (i < maxSteps && runState_ == kRunning) {
        // The loop stops before any step that Step must take itself.
        if (!profilerActive_) {
            if (maxSteps == SIZE_MAX && stepsLeft_ == SIZE_MAX)
                Interpret<false, false>(SIZE_MAX); // i stays below the limit
            else
                i += Interpret<false>(maxSteps - i);
        }
        if (i >= maxSteps || runState_ != kRunning)
            break;
        if (!Step())
            Halt();
        ++i;
    }
    // True means the machine has left the running state, false that the step limit came first and
    // the caller may go on.
    return runState_ != kRunning;
}

void CJaffaVM::DebugStepLoop()
{
    // Makes the headless branch ask for the end just once; later idle turns sleep while the
    // request travels through the message queue.
    bool endRequested = false;
    // Nothing executes: without a window or a debugger nobody can close or
    // resume, so a headless run ends, with a failure code after a script error.
    auto idle = [this, &endRequested](std::uint32_t ms) {
        if (platform::ui::IsHeadless() && trace_->IsDummy() && !endRequested) {
            endRequested = true;
            if (scriptFailed_)
                platform::window::PostQuitMessage(1);
            else if (shutdown_)
                shutdown_->RequestClose();
            return;
        }
        if (sleep_)
            sleep_(ms);
        else
            platform::clock::SleepMilliseconds(ms);
    };
    auto pump = [this] {
        // A missing pump is treated like a quit message: the state becomes kStopped, and the loop
        // ends.
        if (pump_ && pump_->PumpMessages())
            return true;
        runState_ = kStopped;
        return false;
    };
    int steps = 0;
    while (runState_ == kDebugLoop) {
        // While paused, each turn pumps messages and sleeps. The flag is tested again after the
        // pump because a handled message may have resumed the run, and then there is no reason to
        // wait.
        if (!debugRunning_) {
            if (!pump())
                return;
            if (!debugRunning_)
                idle(10);
            continue;
        }
        // Messages are pumped once in 32 steps, which keeps the window responsive without paying
        // for a pump at each instruction.
        if (++steps >= 32) {
            steps = 0;
            if (!pump())
                return;
        }
        // The trace callback is told on every turn, even when nothing was executed. After a step
        // it sees the offset of the instruction that comes next, and single stepping pauses only
        // after that call.
        const bool executed = execute_ && Step();
        trace_->Current().OnTrace(CodeOffset());
        if (singleStep_)
            debugRunning_ = false;
        if (!executed) {
            // Halted: a close or quit already queued (system.Exit posts one)
            // ends the run now, not after the next 32 idle turns.
            steps = 0;
            if (!pump())
                return;
            idle(1);
        }
    }
}

bool CJaffaVM::OperandFault(std::int32_t& value)
{
    // Gives the operand a defined value, since the handler still holds the variable after the
    // fault.
    value = 0;
    return ReportError(Sjis("命令コード【 %s 】のオペランドがコード領域の外にあります"),
                       InstructionName(currentOpcode_).c_str());
}

bool CJaffaVM::JumpFault(std::int32_t offset)
{
    return ReportError(Sjis("ジャンプ先【 %d 】がコード領域の外です：命令コード【 %s 】"), offset,
                       InstructionName(currentOpcode_).c_str());
}

// ---------------------------------------------------------------------------
// Operand stack

bool CJaffaVM::StackFault(bool overflow)
{
    const std::string name = InstructionName(currentOpcode_);
    if (overflow)
        return ReportError(Sjis("スタックオーバーフロー：命令コード【 %s 】"), name.c_str());
    return ReportError(Sjis("スタックが空です：命令コード【 %s 】"), name.c_str());
}

// ---------------------------------------------------------------------------
// Pages and call stacks

bool CJaffaVM::RefreshLocalPage()
{
    // localPage_ caches the page of the top entry, so each push or pop on localStack_ has to be
    // followed by this call. A negative number is the bottom entry and gives a null page without
    // an error; a number that has no page is reported.
    const std::int32_t top = LocalPageNumber();
    localPage_ = top < 0 ? nullptr : pages_->GetPage(top);
    if (top >= 0 && !localPage_)
        return ReportError(Sjis("ローカルページ【 %d 】の取得に失敗しました"), top);
    return true;
}

bool CJaffaVM::RefreshStructPage()
{
    // An empty struct stack is normal outside methods, so it leaves a null page and counts as
    // success.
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
    // Tested before the push, so a refused call leaves the stack and the cached page as they were.
    if (localStack_.Full())
        return ReportError("%s", Sjis("関数呼び出しの深さ制限に到達しました"));
    localStack_.Push(page);
    return RefreshLocalPage();
}

bool CJaffaVM::PopLocalPage()
{
    std::int32_t number = -1;
    // The entry is removed and the cache refreshed before the frame is released, because the
    // release can run destructors, which push frames of their own onto the same stack.
    if (!localStack_.Pop(number))
        return false;
    if (!RefreshLocalPage())
        return false;
    if (number < 0)
        return true;
    // The function number is read from the frame's layout index, which has to happen before the
    // frame is released.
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
    // The stack entry holds its own reference, so the object outlives the method even if the
    // script drops the others meanwhile. PopStructPage gives it back.
    pages_->AddRef(page);
    return RefreshStructPage();
}

bool CJaffaVM::PopStructPage()
{
    std::int32_t number = -1;
    // Only looked at here and popped after the release. Destructors started by the release push
    // and pop above this entry, and a failed release leaves it in place.
    if (!structStack_.Top(number))
        return false;
    CPage* page = pages_->GetPage(number);
    if (!page)
        return false;
    // A count of 3 simply becomes 2; only the last reference goes through ReleasePage, which takes
    // the object apart.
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
    // Arguments fill the first variable slots of the frame, so there cannot be more of them than
    // the function has variables.
    if (!f || count > kMaxArgumentWords || static_cast<std::int64_t>(count) > f->variableCount)
        return false;
    if (count == 0)
        return true;
    return localPage_ && localPage_->SetArguments(args, static_cast<int>(count));
}

// Shared entry for calls. The arguments arrive in popped order, the last one first. This pushes
// the frame and jumps but executes nothing: the callee's code runs when the interpreter loop
// continues or when the caller starts RunNested. If known is given, it must be the record of the
// same function, since it replaces the lookup.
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
        if (static_cast<std::int64_t>(count) <= callee.argumentRoom && !localStack_.Full() && !kindStack_.Full() &&
            !returnStack_.Full()) {
            std::int32_t ordered[kMaxArgumentWords]; // slot i takes the word popped last but i
            // For f(1, 2, 3) the words were popped as 3, 2, 1, and this loop restores 1, 2, 3.
            for (std::size_t k = 0; k < count; ++k)
                ordered[k] = args[count - 1 - k];
            int number = -1;
            CPage* page = nullptr;
            // Three outcomes: negative is a failure and ends the call, positive is a finished
            // frame, and zero means that this function needs the general path, which can still be
            // taken because no stack has been touched.
            const int made = pages_->NewPlainFrame(function, callee.variables, callee.variableCount, ordered,
                                                   static_cast<int>(count), number, page);
            if (made < 0)
                return false;
            if (made > 0) {
                localStack_.Push(number);
                localPage_ = page;
                ProfileEnter(function);
                kindStack_.Push(kind);
                // Has to be pushed before JumpTo, which overwrites the position the caller is to
                // resume at.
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
        pages_->ReleasePage(page);
        return false;
    }
    ProfileEnter(function);
    if (pushStruct && !PushStructPage(structPage))
        return false;
    // Comes after PushLocalPage because the words are written through localPage_, which now points
    // to the new frame.
    if (!CopyArguments(f, args, count))
        return false;
    if (kindStack_.Full() || returnStack_.Full())
        return ReportError("%s", Sjis("関数呼び出しの深さ制限に到達しました"));
    kindStack_.Push(kind);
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
    // The count comes from the image, so it is checked against the fixed array before any word is
    // popped into it.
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
    // The object's page number was pushed before the arguments and lies beneath them, so it can be
    // popped only after them.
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
    // Only looked at, not popped, because the bottom marker has to stay on the stack.
    if (!kindStack_.Top(kind)) {
        ReportError("%s", Sjis("状態が枯渇：命令コード【 RETURN 】"));
        return;
    }
    if (kind == kCallBottom)
        return;
    // These are the kinds whose frames have an entry on the struct stack; popping it for any other
    // kind would take the object of an outer method.
    if (kind == kCallMethod || kind == kCallRestored || kind == kCallRunMethod)
        PopStructPage();
    kindStack_.Pop();
    // Releasing the frame may run destructors as nested runs; the nested run
    // this return ends stops only afterwards, so they are not cut short.
    if (!PopLocalPage()) {
        ReportInstructionError("RETURN", "%s", Sjis("ローカルページのポップと解放に失敗しました"));
        return;
    }
    // Ends the nested run, but the function goes on to the return offset, so ip_ is back at the
    // interrupted place when RunNested returns.
    if (kind == kCallRunMethod || kind == kCallNested)
        execute_ = false;
    std::int32_t top = -1;
    if (!localStack_.Top(top)) {
        ReportError("%s", Sjis("ローカルページの取得に失敗：命令コード【 RETURN 】"));
        return;
    }
    // No script frame is left. A restored call halts the machine here, and an unwinding return
    // stops before it touches the return stack.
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
    // Negative offsets are markers: -2 was pushed by RunGlobalConstructor and just ends its run.
    if (offset == -2) {
        execute_ = false;
        return;
    }
    // Main has returned. The global page is released and its number forgotten here and in the page
    // manager, so that nothing reaches it afterwards; the end is then reported like an error,
    // which halts the machine.
    if (offset == -1) {
        std::int32_t ignored;
        stack_.Pop(ignored);
        if (globalPageNumber_ >= 0)
            pages_->ReleasePage(globalPageNumber_);
        globalPageNumber_ = -1;
        globalPage_ = nullptr;
        pages_->SetGlobalPageNumber(-1);
        ReportError("%s", Sjis("main関数の処理が終わりました"));
        return;
    }
    JumpTo(offset);
}

void CJaffaVM::OnGlobalPageCreated(int number)
{
    // The same three assignments are made in CreateGlobalObjects, so a change to one place has to
    // be made in the other.
    pages_->SetGlobalPageNumber(number);
    globalPageNumber_ = number;
    globalPage_ = pages_->GetPage(number);
}

// Takes the function first and the page second, the reverse of RunMethod. This overload runs the
// method to its end, while the one with arguments only enters it.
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
    // With this kind ExecReturn pops the struct page and clears execute_, which ends the RunNested
    // call below.
    kindStack_.Push(kCallRunMethod);
    returnStack_.Push(CodeOffset());
    if (!JumpTo(f->address))
        return false;
    // Pushing the object and the arguments after the jump is harmless, because no instruction
    // executes before RunNested. The arguments are expected in popped order, as in EnterFunction.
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
    // Replaces the offset that EnterFunction pushed with ip_ as it was on entry, so the callee's
    // return leads back to the interrupted instruction stream.
    returnStack_.Pop();
    returnStack_.Push(static_cast<std::int32_t>(saved));
    if (!RunNested())
        return false;
    // The result is the word the callee left on the operand stack; if there is none, the call
    // counts as failed.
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
    // The first page has no frame to own it yet, so it is released here when the second cannot be
    // made.
    if (!pages_->NewStringPageFromText(b.c_str(), pb)) {
        pages_->ReleasePage(pa);
        return false;
    }
    return CallFunctionNested(function, pa, pb, result);
}

bool CJaffaVM::MatchesDelegateType(std::int32_t delegateType, std::int32_t function) const
{
    // The type is an index into the image's list. A number outside it, or an unknown function, is
    // a mismatch and not a script error.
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
    // Copied with its explicit length, and before the release, since the page may be gone
    // afterwards. The operand's reference ends here, so callers work on the copy alone.
    text.assign(page->GetText(), static_cast<std::size_t>(page->GetTextLength()));
    if (!pages_->ReleasePage(number))
        return ReportInstructionError(name, "%s", Sjis("存在しない文字列ページを削除しようとしている"));
    return true;
}

bool CJaffaVM::CallScenarioFunction(const std::string& name)
{
    // Discards the return offsets of the callers before anything else, even before the name is
    // looked up. The -1 left at the bottom makes a return that reaches it end the program as
    // main's return does.
    returnStack_.Clear();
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
    if (f->argumentCount < 0 || static_cast<std::size_t>(f->argumentCount) > kMaxArgumentWords ||
        !PopWords(args, static_cast<std::size_t>(f->argumentCount)) ||
        !CallFunction(function, args, static_cast<std::size_t>(f->argumentCount), kCallFunction))
        return ReportInstructionError("CallScenarioFunction", "%s", Sjis("関数呼び出しに失敗しました"));
    return true;
}

void CJaffaVM::ExecFunctionMarker(std::int32_t function)
{
    // Entry to a function goes through JumpTo with its address, so reaching this marker is
    // reported as an error and halts. An unknown function number is passed over silently.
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

// ---------------------------------------------------------------------------
// Error reports

void CJaffaVM::ShowError(const std::string& message, bool allowContinue, bool* continued)
{
    usernotice::CVMErrorDialog dialog;
    dialog.SetMessage(message);
    for (const std::string& line : CollectCallStackNames())
        dialog.AddCallStackLine(line);
    dialog.SetContinueAllowed(allowContinue);
    const int answer = dialog.Show(mainWindow_);
    // ReportError passes null because a script error offers no choice. With a choice, closing the
    // dialog with answer 0 means not to continue.
    if (continued) {
        *continued = allowContinue && answer != 0;
        // A skip is remembered as offset plus exact text, so another message from the same
        // instruction is still shown.
        if (*continued && dialog.SkipFromNowOn()) {
            skippedOffsets_.insert(instructionOffset_);
            skippedMessages_[instructionOffset_].push_back(message);
        }
    }
}

// The result is false in every case, so callers can report and fail in one return statement.
bool CJaffaVM::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    // Once the machine has stopped, further errors, such as those from frames still being taken
    // down, open no dialog and leave the failure flag alone.
    if (runState_ == kStopped)
        return false;
    // Makes a headless run end with exit code 1 in the debug loop instead of an ordinary close
    // request.
    scriptFailed_ = true;
    ShowError(message, false, nullptr);
    Halt();
    return false;
}

bool CJaffaVM::ReportInstructionError(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    return ReportError(Sjis("【 %s 】命令\n%s"), name ? name : "", message.c_str());
}

bool CJaffaVM::ReportWarning(const char* text)
{
    const std::string message = text ? text : "";
    if (!execute_ || IsSkippedMessage(message))
        return false;
    bool continued = false;
    ShowError(message, true, &continued);
    if (!continued)
        Halt();
    // True means that the dialog was shown, whatever the user chose; the choice itself shows in
    // execute_.
    return true;
}

bool CJaffaVM::AskContinue(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    if (!execute_ || IsSkippedMessage(message))
        return false;
    bool continued = false;
    ShowError(message, true, &continued);
    if (!continued)
        Halt();
    // Unlike ReportWarning, this hands back the user's choice.
    return continued;
}

void CJaffaVM::Halt()
{
    // Counted on each call, even when the machine is already halted, because RunNested detects
    // errors by a change in this number.
    ++haltCount_;
    execute_ = false;
    // Only a running machine moves to the debug loop; kStopped is final and must not be revived by
    // a late error.
    if (runState_ == kRunning)
        runState_ = kDebugLoop;
}

void CJaffaVM::ReportUndefinedOpcode(unsigned opcode)
{
    ReportError(Sjis("未定義命令コード【 %d 】が現れました\nTobinRun.exeが最新かどうか確認してください"),
                static_cast<int>(opcode));
}

bool CJaffaVM::IsSkippedMessage(const std::string& text) const
{
    const std::int32_t offset = instructionOffset_;
    // Most offsets have no skipped message, so this lookup settles them before any texts are
    // compared.
    if (!skippedOffsets_.count(offset))
        return false;
    const auto found = skippedMessages_.find(offset);
    if (found == skippedMessages_.end())
        return false;
    for (const std::string& skipped : found->second) {
        if (skipped == text)
            return true;
    }
    return false;
}

std::vector<std::string> CJaffaVM::CollectCallStackNames()
{
    std::vector<std::string> lines;
    if (!IsDebugMode())
        return lines;
    // Lists the innermost call first. The bottom entry -1 has no page and adds no line, nor does a
    // function without a name.
    for (std::size_t depth = 0; depth < localStack_.Size(); ++depth) {
        std::int32_t number = -1;
        localStack_.At(depth, number);
        const CPage* page = number >= 0 ? pages_->GetPage(number) : nullptr;
        const CFunction* f = page ? image_->GetFunction(page->GetLayoutIndex()) : nullptr;
        if (f && !f->name.empty())
            lines.push_back(MakeDisplayFunctionName(f->name));
    }
    return lines;
}

std::string CJaffaVM::MakeDisplayFunctionName(const std::string& name)
{
    std::string out;
    // Walks by character because the second byte of a Shift-JIS pair can have the value of '@'.
    // "Foo@Bar" becomes "Foo::Bar", "Foo@0" becomes "Foo::Foo", "Foo@1" becomes "Foo::~Foo" and
    // "Foo@2" becomes "Foo::!Foo".
    for (platform::text::CSjisCursor c(name); !c.AtEnd(); c.Next()) {
        if (c.IsDoubleByte() || c.Byte() != '@') {
            out += c.Char();
            continue;
        }
        const std::size_t i = c.Offset();
        const std::string owner = name.substr(0, i);
        const char next = i + 1 < name.size() ? name[i + 1] : '\0';
        out += "::";
        if (next == '0')
            return out + owner;
        if (next == '1')
            return out + "~" + owner;
        if (next == '2')
            return out + "!" + owner;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Interfaces

bool CJaffaVM::IsDebugMode() { return debugFile_->IsDebugMode(image_->GetKey()); }

int CJaffaVM::GetMessageCount() { return image_->GetMessageCount(); }

void* CJaffaVM::QueryInterface(const GUID* id)
{
    if (!id)
        return nullptr;
    // Each result is cast to the requested interface before it turns into void*. The caller casts
    // it back to that type, and with several base classes the plain object address could be the
    // wrong one.
    if (*id == guids::IVMSetTraceCallback)
        return static_cast<IVMSetTraceCallback*>(trace_.get());
    if (*id == guids::IVMGameMsg)
        return static_cast<IVMGameMsg*>(this);
    if (*id == guids::IVMGlobal)
        return GetGlobalView(*pages_, globalPageNumber_, image_->GetGlobals());
    // The debugger's views compare only the keys: no debug file reads as key 0.
    if (image_->GetKey() == debugFile_->GetKey()) {
        // Attached again at each query, before the views are asked for an interface.
        debugViews_->Attach(pages_.get(), this);
        if (void* view = debugViews_->QueryInterface(*id))
            return view;
    }
    if (*id == guids::IVMDebugMode)
        return static_cast<IVMDebugMode*>(this);
    if (*id == guids::IErrorMsgBox)
        return static_cast<IErrorMsgBox*>(&errorBox_);
    if (*id == guids::IVMFuncList)
        return static_cast<IVMFuncList*>(funcList_.get());
    return nullptr;
}

bool CErrorMsgBox::Show(const char* text) { return vm_.ReportWarning(text ? text : ""); }

bool CJaffaVM::StartProfiler(bool byKey)
{
    // A second start is refused and keeps the running counts. While the profiler is active, Run,
    // RunSteps and RunNested skip the inline loop, so each instruction goes through Step and
    // execution is slower.
    if (profilerActive_)
        return false;
    profilerActive_ = true;
    profilerByKey_ = byKey;
    profiler_->Start();
    return true;
}

bool CJaffaVM::StopProfiler()
{
    if (!profilerActive_)
        return false;
    profiler_->Stop();
    // Line by line: the debug print bounds each text.
    const std::string report = profiler_->MakeReport();
    // Each piece keeps its line break: "ab\ncd" is printed as "ab\n" and then "cd". The last piece
    // may lack one and runs to the end of the report.
    for (std::size_t at = 0; at < report.size();) {
        std::size_t end = report.find('\n', at);
        end = end == std::string::npos ? report.size() : end + 1;
        DebugPrint("%s", report.substr(at, end - at).c_str());
        at = end;
    }
    profilerActive_ = false;
    profilerByKey_ = false;
    return true;
}

void CJaffaVM::ProfileEnter(std::int32_t function)
{
    // Every Enter is matched by the Leave in PopLocalPage when the frame goes. A function the
    // profiler has no entry for is ignored.
    if (profilerActive_)
        if (CCallFuncCount* entry = profiler_->Function(function))
            entry->Enter();
}

void CJaffaVM::ProfileLeave(std::int32_t function)
{
    if (profilerActive_)
        if (CCallFuncCount* entry = profiler_->Function(function))
            entry->Leave();
}

void CJaffaVM::ProfileEnterNative(std::int32_t library, std::int32_t function)
{
    // Native functions are found by library and function number together, and their calls have no
    // frame, so whoever makes the call has to pair this with ProfileLeaveNative.
    if (profilerActive_)
        if (CCallFuncCount* entry = profiler_->Native(library, function))
            entry->Enter();
}

void CJaffaVM::ProfileLeaveNative(std::int32_t library, std::int32_t function)
{
    if (profilerActive_)
        if (CCallFuncCount* entry = profiler_->Native(library, function))
            entry->Leave();
}

} // namespace kelp3vm
