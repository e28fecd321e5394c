#include "vm/jaffa_vm.h"

#include <cstdarg>
#include <cstdio>

#include "base/interfaces/vm_global.h"
#include "base/usernotice/vm_error_dialog.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"
#include "base/debug/debug_print.h"
#include "vm/debug/jaffa_vm_debug.h"
#include "vm/debug/vm_func_list.h"
#include "vm/debug/vm_set_trace_callback.h"
#include "vm/image/debug_file.h"
#include "vm/profiler/call_func_profiler.h"
#include "vm/image/jab_file.h"
#include "vm/native/page_views.h"
#include "vm/save/memory_file_compress.h"
#include "vm/save/resume_manager.h"

namespace kelp3vm {

using platform::text::Sjis;

namespace {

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
    if (static_cast<std::size_t>(n) >= sizeof buffer) {
        bool cutPair = false;
        for (platform::text::CSjisCursor c(text); !c.AtEnd(); c.Next())
            cutPair = c.IsLoneLead();
        if (cutPair)
            text.pop_back();
    }
    return text;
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
    pages_.reset();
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
    if (continued) {
        *continued = allowContinue && answer != 0;
        if (*continued && dialog.SkipFromNowOn()) {
            skippedOffsets_.insert(instructionOffset_);
            skippedMessages_[instructionOffset_].push_back(message);
        }
    }
}

bool CJaffaVM::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    if (runState_ == kStopped)
        return false;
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
    if (!continued) {
        scriptFailed_ = true; // stopped like an error: a headless run ends with a failure code
        Halt();
    }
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
    if (!continued) {
        scriptFailed_ = true; // stopped like an error: a headless run ends with a failure code
        Halt();
    }
    return continued;
}

void CJaffaVM::Halt()
{
    ++haltCount_;
    execute_ = false;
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
    if (*id == guids::IVMSetTraceCallback)
        return static_cast<IVMSetTraceCallback*>(trace_.get());
    if (*id == guids::IVMGameMsg)
        return static_cast<IVMGameMsg*>(this);
    if (*id == guids::IVMGlobal)
        return GetGlobalView(*pages_, globalPageNumber_, image_->GetGlobals());
    // The debugger's views compare only the keys: no debug file reads as key 0.
    if (image_->GetKey() == debugFile_->GetKey()) {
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
