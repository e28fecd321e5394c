#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/bytes/byte_order.h"
#include "base/component/ref_counted.h"
#include "base/interfaces/error_msg_box.h"
#include "base/interfaces/vm.h"
#include "vm/heap/page_manager.h"
#include "vm/int_stack.h"
#include "vm/vm_stack.h"

class IMainSystem;
class IInitMainSystem;
class IWinMsg2;
class IWindow;
class IShutdown;
class IReset;
class IIDEWnd;
class IKelpxPath;
class IKelp0Ini2;
class ITimer;
class IOpenWeb;

namespace kelp3vm {

class CJabFile;
class CDebugFile;
class CMemoryFileCompress;
class CResumeManager;
class CResume;
class CFunction;
class CJaffaVMDebug;
class CVMSetTraceCallBack;
class CVMFuncList;
class CCallFuncProfiler;

class CJaffaVM;

// The error box components report script misuse through: a continuable error at the current instruction.
class CErrorMsgBox : public IErrorMsgBox {
public:
    explicit CErrorMsgBox(CJaffaVM& vm) : vm_(vm) {}
    bool Show(const char* text) override;

private:
    CJaffaVM& vm_;
};

// The script machine: loads the image, owns the heap, the operand stack and
// the call stacks, and executes the image's instructions on the main thread.
class CJaffaVM : public CRefCounted<IVM>, public IVMDebugMode, private IVMGameMsg, private IPageHost {
public:
    // Run states.
    static constexpr int kRunning = 0;
    static constexpr int kDebugLoop = 1;
    static constexpr int kStopped = 2;

    // Call kinds on the call-kind stack.
    static constexpr int kCallMain = 0;
    static constexpr int kCallFunction = 1;
    static constexpr int kCallMethod = 2;
    static constexpr int kCallRestored = 3;
    static constexpr int kCallBottom = 4;
    static constexpr int kCallRunMethod = 5;
    static constexpr int kCallNested = 6;

    static constexpr std::size_t kOperandStackWords = 16384;
    static constexpr std::size_t kMaxArgumentWords = 256;

    explicit CJaffaVM(InstanceHandle instance);

    // IVM
    bool Init(IMainSystem* mainSystem, IInitMainSystem* init) override;
    bool Run() override;
    void* QueryInterface(const GUID* id) override;
    int Reserved(int) override { return 0; }
    // IVMDebugMode: a debug-information file was read and its key is the image's.
    bool IsDebugMode() override;

    // --- Running without the main system (tests, fuzzing) ---
    // Loads the image bytes and prepares globals, the global constructor and main,
    // as Init does after the components are up; no debug-information file.
    bool InitFromImage(const unsigned char* data, std::size_t size);
    // Executes at most maxSteps instructions while the run state is 0; true when halted or stopped.
    // SIZE_MAX runs until then without counting, as Run does.
    bool RunSteps(std::size_t maxSteps);
    // The run ends the way a closed window ends it.
    void Stop() { runState_ = kStopped; }
    // After this many more instructions, nested runs included, the machine stops (fuzzing).
    void SetStepLimit(std::size_t steps) { stepsLeft_ = steps; }
    std::size_t StepsLeft() const { return stepsLeft_; }

    // --- The instruction stream (for the instruction handlers) ---
    // Reads the next 32-bit operand; past the code end reports a script error and gives false.
    bool ReadOperand(std::int32_t& value)
    {
        if (codeSize_ < 4 || ip_ > codeSize_ - 4) [[unlikely]]
            return OperandFault(value);
        value = LoadWord(codeStart_ + ip_);
        ip_ += 4;
        return true;
    }
    // Continues at code start + offset; an offset outside the code reports a script error.
    bool JumpTo(std::int32_t offset)
    {
        // The end of the code is a valid target (a call as the last instruction returns there); fetching there is not.
        if (offset < 0 || static_cast<std::size_t>(offset) > codeSize_) [[unlikely]]
            return JumpFault(offset);
        ip_ = static_cast<std::size_t>(offset);
        return true;
    }
    // Instruction pointer minus code start.
    std::int32_t CodeOffset() const { return static_cast<std::int32_t>(ip_); }
    std::size_t CodeSize() const { return codeSize_; }
    // Offset of the opcode now executing, and the opcode.
    std::int32_t InstructionOffset() const { return instructionOffset_; }
    unsigned CurrentOpcode() const { return currentOpcode_; }
    bool IsExecuting() const { return execute_; }
    // Grows by one at every halt: a caller compares it to see whether a step it ran stopped the script.
    unsigned HaltCount() const { return haltCount_; }
    int RunState() const { return runState_; }
    void SetRunState(int state) { runState_ = state; }
    void SetExecuting(bool on) { execute_ = on; }

    // --- The operand stack; overflow and underflow report a script error naming the instruction ---
    bool Push(std::int32_t word) { return stack_.Push(word) || StackFault(true); }
    bool Pop(std::int32_t& word)
    {
        if (stack_.Pop(word)) [[likely]]
            return true;
        word = 0;
        return StackFault(false);
    }
    bool Peek(std::int32_t& word, std::size_t depth = 0)
    {
        if (stack_.Peek(word, depth)) [[likely]]
            return true;
        word = 0;
        return StackFault(false);
    }
    // words[0] ends on top (pushed last).
    bool PushWords(const std::int32_t* words, std::size_t count)
    {
        return stack_.PushArray(words, count) || StackFault(true);
    }
    // The former top goes to words[0].
    bool PopWords(std::int32_t* words, std::size_t count)
    {
        if (stack_.PopArray(words, count)) [[likely]]
            return true;
        std::fill_n(words, count, 0);
        return StackFault(false);
    }
    CVMStack& OperandStack() { return stack_; }

    // --- The heap and the image ---
    CJabFile& Image() { return *image_; }
    // The zlib objects of every save, and the resume saves (files and memory slots).
    CMemoryFileCompress& MemoryCompress() { return *compress_; }
    CResumeManager& ResumeManager() { return *resumes_; }
    CPageManager& PageManager() { return *pages_; }
    // Null when there is none.
    CPage* LocalPage() const { return localPage_; }
    CPage* StructPage() const { return structPage_; }
    CPage* GlobalPage() const { return globalPage_; }
    std::int32_t LocalPageNumber() const
    {
        std::int32_t top = -1;
        localStack_.Top(top);
        return top;
    }
    std::int32_t StructPageNumber() const
    {
        std::int32_t top = -1;
        structStack_.Top(top);
        return top;
    }
    std::int32_t GlobalPageNumber() const { return globalPageNumber_; }

    // --- Call stacks, calls and returns ---
    CIntStack& ReturnOffsets() { return returnStack_; }
    CIntStack& LocalPages() { return localStack_; }
    CIntStack& CallKinds() { return kindStack_; }
    CIntStack& StructPages() { return structStack_; }
    bool PushLocalPage(std::int32_t page);
    bool PopLocalPage();
    bool PushStructPage(std::int32_t page);
    bool PopStructPage();
    // args[0] was the top of the operand stack; slot i takes argument i in source order.
    bool CallFunction(std::int32_t function, const std::int32_t* args, std::size_t count, int kind = kCallFunction);
    bool CallMethod(std::int32_t function, std::int32_t structPage, const std::int32_t* args, std::size_t count);
    bool RunMethod(std::int32_t structPage, std::int32_t function, const std::int32_t* args, std::size_t count);
    bool CallFunctionNested(std::int32_t function, std::int32_t a, std::int32_t b, std::int32_t& result);
    bool CallFunctionNestedWithStrings(std::int32_t function, const std::string& a, const std::string& b,
                                       std::int32_t& result);
    bool CallScenarioFunction(const std::string& name);
    // The array page held by slot `index` of page `page`: a missing page or
    // slot is reported under `name`; a slot naming no array page gives null quietly.
    CPage* GetArrayOperand(std::int32_t page, std::int32_t index, const char* name);
    // The function's return type, argument count and argument types equal those of delegate type t.
    bool MatchesDelegateType(std::int32_t delegateType, std::int32_t function) const;
    // The instructions CALLFUNC, CALLMETHOD and RETURN, operands already read.
    void ExecCallFunc(std::int32_t function);
    void ExecCallMethod(std::int32_t function);
    void ExecReturn(bool unwinding = false);
    // The markers FUNC, ENDFUNC and EOF, operand already read.
    void ExecFunctionMarker(std::int32_t function);
    void ExecEndFunctionMarker(std::int32_t function);
    void ExecEndOfFileMarker(std::int32_t file);
    // The instruction CALLHLL (vm/instructions/native_instructions.cpp); false when the call failed.
    bool CallHLL();

    // --- Error reports (texts and formats are Shift-JIS) ---
    bool ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ReportInstructionError(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Pops a temporary string page, copies its text into `text` and releases it;
    // a missing page or a failed release is reported under `name` and gives false.
    bool PopStringOperand(const char* name, std::string& text);
    // A continuable error shown with the text as it is.
    bool ReportWarning(const char* text);
    bool AskContinue(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Halt();
    // "undefined opcode" report for opcode.
    void ReportUndefinedOpcode(unsigned opcode);
    bool IsSkippedMessage(const std::string& text) const;
    std::vector<std::string> CollectCallStackNames();
    static std::string MakeDisplayFunctionName(const std::string& name);

    // Executes one opcode (the pointer already past it).
    void ExecuteInstruction(unsigned opcode);

protected:
    ~CJaffaVM() override;

private:
    // A load replaces the instruction pointer, the stacks and the current pages.
    friend class CResume;
    CErrorMsgBox errorBox_{*this};

    int GetMessageCount() override;
    // The heap runs constructors and destructors through this.
    bool CallMethod(int function, int thisPage) override;
    void OnGlobalPageCreated(int number) override;

    bool AcquireSystemInterfaces(IMainSystem* mainSystem);
    bool LoadImage(IMainSystem* mainSystem);
    bool SetCode();
    bool PrepareRun();
    void DeleteSuspendFile();
    bool CreateGlobalObjects();
    bool SetGlobalInitialValues();
    bool RunGlobalConstructor();
    bool CreateMainFunc();
    bool RunNested();
    bool Step();
    void DebugStepLoop();
    bool RefreshLocalPage();
    bool RefreshStructPage();
    // known: the function's entry when the caller has already looked it up.
    bool EnterFunction(std::int32_t function, std::int32_t structPage, const std::int32_t* args, std::size_t count,
                       int kind, bool pushStruct, const CFunction* known = nullptr);
    bool CreateLocalPage(std::int32_t function, std::int32_t structPage, std::int32_t& number);
    bool CopyArguments(const CFunction* f, const std::int32_t* args, std::size_t count);
    // The error reports of the inline fast paths, kept out of line.
    [[gnu::cold, gnu::noinline]] bool StackFault(bool overflow);
    [[gnu::cold, gnu::noinline]] bool OperandFault(std::int32_t& value);
    [[gnu::cold, gnu::noinline]] bool JumpFault(std::int32_t offset);
    static std::int32_t LoadWord(const unsigned char* p) { return bytes::LoadI32(p); }
    // Runs up to `budget` ordinary steps with the hot instructions inline and
    // gives the count; stops before a step that Step must handle (no code left,
    // step limit, halted). Nested runs go on while execute_, others while running.
    // Uncounted (no step limit set, budget SIZE_MAX): no per-step count, and the result means nothing.
    template <bool kNested, bool kCounted = true>
    std::size_t Interpret(std::size_t budget);
    // Builds the run loop's tables for the image: what runs inline at each code offset, and the callees.
    void DecodeCode();
    void ShowError(const std::string& message, bool allowContinue, bool* continued);

    InstanceHandle instance_;
    void* mainWindow_ = nullptr;
    IWinMsg2* pump_ = nullptr;
    IWindow* window_ = nullptr;
    IShutdown* shutdown_ = nullptr;
    IReset* reset_ = nullptr;
    IIDEWnd* ideWnd_ = nullptr;
    IKelpxPath* paths_ = nullptr;
    IKelp0Ini2* ini_ = nullptr;
    ITimer* timer_ = nullptr;
    IOpenWeb* openWeb_ = nullptr;

    std::unique_ptr<CJabFile> image_;
    std::unique_ptr<CDebugFile> debugFile_;
    std::unique_ptr<SHeapLayout> layout_;
    std::unique_ptr<CPageManager> pages_;
    std::unique_ptr<CMemoryFileCompress> compress_;
    std::unique_ptr<CResumeManager> resumes_;
    unsigned haltCount_ = 0;
    bool profilerActive_ = false;

    const unsigned char* codeStart_ = nullptr;
    std::size_t codeSize_ = 0;
    std::size_t ip_ = 0;
    std::int32_t instructionOffset_ = 0;
    unsigned currentOpcode_ = 0;
    bool execute_ = false;
    int runState_ = kRunning;
    bool debugRunning_ = true;
    bool singleStep_ = false;
    bool scriptFailed_ = false;
    std::size_t stepsLeft_ = SIZE_MAX;

    CVMStack stack_{kOperandStackWords};
    CIntStack returnStack_;
    CIntStack localStack_;
    CIntStack kindStack_;
    CIntStack structStack_;
    CPage* localPage_ = nullptr;
    CPage* structPage_ = nullptr;
    CPage* globalPage_ = nullptr;
    std::int32_t globalPageNumber_ = -1;

    // Decoded once per image (DecodeCode): one case number per code offset
    // and one more for the end, and what an inline call needs of each function.
    struct SCallee {
        std::int32_t address = -1;
        std::int32_t argumentCount = -1;
        std::int32_t variableCount = 0;
        // Most argument words a plain frame takes (the image's and the layout's
        // variable counts both bound it); -1 when the frame is not plain or the
        // call is not inline.
        std::int32_t argumentRoom = -1;
        const SHeapVariable* variables = nullptr; // the layout's, while the image stays
    };
    // A delegate type whose arguments and result are single words: its calls
    // and loop ends run inline.
    struct SDelegateCall {
        std::int32_t argumentCount = 0;
        std::int32_t resultWords = 0;
        bool inlineCall = false;
    };
    std::vector<std::uint8_t> decoded_;
    std::vector<SCallee> callees_;
    std::vector<SDelegateCall> delegateCalls_;

    std::set<std::int32_t> skippedOffsets_;
    std::map<std::int32_t, std::vector<std::string>> skippedMessages_;

public:
    // True once a script error was reported or a warning stopped the run; the run
    // then ends with a failure code (headless at once, else when its window closes).
    bool ScriptFailed() const { return scriptFailed_; }
    // The call profiler's switch, for the Kelp3VM library and the profiling keys.
    bool StartProfiler(bool byKey = false);
    // Prints the report.
    bool StopProfiler();
    bool IsProfilerActive() const { return profilerActive_; }
    bool IsProfilerStartedByKey() const { return profilerByKey_; }
    CCallFuncProfiler& Profiler() { return *profiler_; }
    // Counted calls while the profiler is active (function: image function number).
    void ProfileEnter(std::int32_t function);
    void ProfileLeave(std::int32_t function);
    void ProfileEnterNative(std::int32_t library, std::int32_t function);
    void ProfileLeaveNative(std::int32_t library, std::int32_t function);

    // --- Member services of the main system (null before Init) and the debug loop's flags ---
    IWinMsg2* MessagePump() const { return pump_; }
    IWindow* Window() const { return window_; }
    IShutdown* Shutdown() const { return shutdown_; }
    IReset* ResetService() const { return reset_; }
    IKelpxPath* Paths() const { return paths_; }
    IKelp0Ini2* StartupSettings() const { return ini_; }
    ITimer* Timer() const { return timer_; }
    IOpenWeb* WebOpener() const { return openWeb_; }
    // Takes the member services from a main system without loading an image (tests).
    bool AttachSystemInterfaces(IMainSystem* mainSystem) { return AcquireSystemInterfaces(mainSystem); }
    bool IsDebugRunning() const { return debugRunning_; }
    void SetDebugRunning(bool on) { debugRunning_ = on; }
    bool IsSingleStep() const { return singleStep_; }
    void SetSingleStep(bool on) { singleStep_ = on; }
    // How the debug loop waits while nothing executes: the platform's sleep
    // unless a test counts the waits.
    using Sleeper = std::function<void(std::uint32_t milliseconds)>;
    void SetIdleSleeper(Sleeper sleeper) { sleep_ = std::move(sleeper); }
    CDebugFile& DebugFile() { return *debugFile_; }
    CVMFuncList& FuncList() { return *funcList_; }
    CVMSetTraceCallBack& TraceCallback() { return *trace_; }

private:
    std::unique_ptr<CJaffaVMDebug> debugViews_;
    std::unique_ptr<CVMSetTraceCallBack> trace_;
    std::unique_ptr<CVMFuncList> funcList_;
    std::unique_ptr<CCallFuncProfiler> profiler_;
    bool profilerByKey_ = false;
    Sleeper sleep_;
};

} // namespace kelp3vm
