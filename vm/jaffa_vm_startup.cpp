// Start-up: the main system's services, the image, the global objects and the main function's frame.
#include "vm/jaffa_vm.h"

#include <cstring>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/usernotice/message_box.h"
#include "platform/fs/entry_ops.h"
#include "platform/text/sjis.h"
#include "platform/window/window.h"
#include "vm/debug/vm_func_list.h"
#include "vm/image/debug_file.h"
#include "vm/profiler/call_func_profiler.h"
#include "vm/profiler/profiling_keys.h"
#include "vm/image/jab_file.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {

using platform::text::Sjis;

namespace {

// Keeps just the type and the struct index; the heap layout carries nothing else of the variable.
SHeapVariable ToHeapVariable(const Variable& v) { return SHeapVariable{v.type, v.structIndex}; }

std::vector<SHeapVariable> ToHeapVariables(const std::vector<Variable>& list)
{
    std::vector<SHeapVariable> out;
    out.reserve(list.size());
    for (const Variable& v : list)
        out.push_back(ToHeapVariable(v));
    return out;
}

} // namespace

// Each stage uses what the earlier ones set: services first, then the window handle and image, the
// components, and last the frames that script runs on. The first failing stage ends start-up with
// false.
bool CJaffaVM::Init(IMainSystem* mainSystem, IInitMainSystem* init)
{
    if (!init || !mainSystem)
        return ReportError("%s", Sjis("MainSystemからインターフェイスの取得に失敗しました"));
    if (!AcquireSystemInterfaces(mainSystem))
        return ReportError("%s", Sjis("MainSystemからインターフェイスの取得に失敗しました"));
    SetKeyHeldQuery(&platform::window::IsVirtualKeyHeld);
    if (!compress_->Init())
        return ShowErrorMessage("%s", Sjis("メモリ圧縮ライブラリの初期化に失敗しました"));
    mainWindow_ = window_->GetHWND();
    if (!LoadImage(mainSystem))
        return ShowErrorMessage("%s", Sjis("VMの初期化に失敗しました"));
    // Prepare reads the loaded image, so it has to come after LoadImage.
    if (IsDebugMode())
        profiler_->Prepare(*image_);
    if (!init->InitComponents())
        return false;
    DeleteSuspendFile();
    if (!PrepareRun())
        return false;
    // A plain file of this name in the working directory makes the run start paused: with
    // debugRunning_ false, DebugStepLoop only pumps messages and idles. The state changes only in
    // debug mode and only from kRunning. The global constructor has already run by now, so the
    // pause comes before main's first instruction.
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
    out = static_cast<T*>(mainSystem->QueryInterface(id));
    return out != nullptr;
}
} // namespace

// The && chain stops at the first null, leaving the members after it unassigned.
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
    auto* ini = static_cast<IKelp0Ini*>(mainSystem->QueryInterface(guids::IKelp0Ini));
    if (!ini)
        return false;
    const char* codeName = ini->GetCodeName();
    // A null code name adds nothing, so the path is then the base folder alone and Load is given
    // that.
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

// Points the machine at the image's code and rebuilds the tables derived from it. The image must
// be loaded already; no script runs here.
bool CJaffaVM::SetCode()
{
    codeStart_ = image_->GetCode();
    // Without code the size is zero, whatever the image reports, so the bounds check in Step has
    // no range to accept.
    codeSize_ = codeStart_ ? static_cast<std::size_t>(image_->GetCodeSize()) : 0;
    ip_ = 0;
    // RunNested loops only while this is set, so the global constructor depends on it.
    execute_ = true;

    // Both lists are appended to below; without clearing, a second call would leave the old
    // entries in front and shift each index.
    layout_->functions.clear();
    layout_->structs.clear();
    for (int i = 0; i < image_->GetFunctionCount(); ++i)
        layout_->functions.push_back(ToHeapVariables(image_->GetFunction(i)->variables));
    // Image order is kept, so a struct index means the same entry in the image and in the heap
    // layout.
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

// Starts from an image in memory, without the main system: no services, debug file, components or
// pause file are involved. It joins the normal path at SetCode and PrepareRun.
bool CJaffaVM::InitFromImage(const unsigned char* data, std::size_t size)
{
    if (!compress_->Init() || !image_->Load(data, size) || !SetCode())
        return false;
    return PrepareRun();
}

// The global page must exist before the constructor runs, since script may touch globals. Main's
// frame comes last, so the instruction position is left at main's address when this returns.
bool CJaffaVM::PrepareRun()
{
    if (!CreateGlobalObjects() || !RunGlobalConstructor())
        return false;
    if (!CreateMainFunc())
        return ReportError("%s", Sjis("メイン関数のページ作成に失敗しました"));
    return true;
}

// Joins the user data folder, the save folder and the file name. With "C:\User" and "Save" the
// path is C:\User\Save\SystemSuspend.qsd; a null save folder counts as empty text.
void CJaffaVM::DeleteSuspendFile()
{
    const std::string path = common::AddBackslashIfMissing(common::AddBackslashIfMissing(paths_->GetUserDataFolder()) +
                                                           (ini_->GetSaveFolder() ? ini_->GetSaveFolder() : "")) +
        "SystemSuspend.qsd";
    // A folder of that name is left alone, and a failed removal does not stop start-up.
    if (filesystem::FileExists(path) && !filesystem::FolderExists(path))
        platform::fs::RemoveFile(path);
}

bool CJaffaVM::CreateGlobalObjects()
{
    // Stays negative when no page was allocated, which is reported below. A valid number with made
    // false also ends start-up, but without a further message from here.
    int number = -1;
    const bool made = pages_->NewGlobalPage(number);
    if (number < 0)
        return ReportError("%s", Sjis("グローバルページの作成に失敗：命令コード【 CreateGlobalObjects 】"));
    if (!made)
        return false;
    pages_->SetGlobalPageNumber(number);
    globalPageNumber_ = number;
    globalPage_ = pages_->GetPage(number);
    if (!globalPage_ || !SetGlobalInitialValues())
        return false;
    // Lies beneath the kCallMain entries that the constructor and main push later.
    kindStack_.Push(kCallBottom);
    return true;
}

// Writes the image's initial values into the fresh global page in list order. The first value that
// cannot be stored ends start-up.
bool CJaffaVM::SetGlobalInitialValues()
{
    for (const InitialValue& value : image_->GetInitialValues()) {
        const int slot = value.globalIndex;
        std::int32_t held = -1;
        // Rejects a bad slot before anything is written; the string case also needs the page
        // number held there.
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
            std::int32_t bits;
            static_assert(sizeof bits == sizeof value.floatValue);
            // Slots are 32-bit integers, so the float's bits are copied, not its value converted:
            // 1.0f is stored as 1065353216 (0x3F800000).
            std::memcpy(&bits, &value.floatValue, sizeof bits);
            if (!globalPage_->SetSlot(slot, bits))
                return false;
            break;
        }
        case TYPE_STRING: {
            // The slot already holds the number of a string page. The text goes into that page and
            // the slot itself stays unchanged.
            CPage* text = pages_->GetPage(held);
            if (!text || text->GetKind() != kPageString || !text->SetText(value.stringValue.c_str()))
                return false;
            break;
        }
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
            std::int32_t page = -1;
            // Here intValue is the index of another global, and the page number in that slot is
            // copied. If global 3 holds page 7, this slot becomes 7 and page 7 gains a reference;
            // -1 is copied without one.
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

// Runs the function named "0" to its end on a frame of its own. An image without one is valid and
// counts as success.
bool CJaffaVM::RunGlobalConstructor()
{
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
        // The push failed, so no frame holds the page and it has to be released here.
        pages_->ReleasePage(page);
        return false;
    }
    ProfileEnter(function);
    kindStack_.Push(kCallMain);
    // A negative return position, distinct from the -1 that CreateMainFunc pushes for main.
    returnStack_.Push(-2);
    if (!JumpTo(f->address))
        return false;
    // A script error inside the constructor has been reported and leaves the machine halted; start-up goes on.
    RunNested();
    return true;
}

// Builds main's frame and jumps to its address without executing anything; Run or RunSteps does
// that later.
bool CJaffaVM::CreateMainFunc()
{
    const std::int32_t main = image_->GetMainIndex();
    const CFunction* f = image_->GetFunction(main);
    if (!f)
        return ReportError(Sjis("存在しない関数番号%d：命令コード【 CreateMainFunc 】"), main);
    // Removes up to argumentCount values from the operand stack. A failed Pop merely ends the
    // loop, so too few values do not fail start-up.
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
    returnStack_.Push(-1);
    return JumpTo(f->address);
}

} // namespace kelp3vm
