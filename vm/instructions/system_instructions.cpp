/*
 * Carries out the system calls of the VM: Exec_CALLSYS reads a call number from the instruction
 * and hands over to one function for nearly every number. Those functions take their arguments
 * from the VM stack, last argument first, and push their result there. The outside world is
 * reached through services the VM hands out, such as folders, window, timer and message pump;
 * several of these may be null, and the calls then fall back to a default or do nothing. Save
 * calls first build their folder with SaveFolder. String results travel as the number of a new
 * string page.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "base/common/path.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/usernotice/message_box.h"
#include "platform/clock/clock.h"
#include "platform/text/sjis.h"
#include "vm/debug/vm_func_list.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/heap/value_types.h"
#include "vm/image/jab_file.h"
#include "vm/instructions/handlers.h"
#include "vm/jaffa_vm.h"
#include "vm/profiler/profiling_keys.h"
#include "vm/save/global_loader.h"
#include "vm/save/global_saver.h"
#include "vm/save/resume.h"
#include "vm/save/resume_manager.h"

namespace kelp3vm::instructions {
namespace {

using platform::text::Sjis;

// The save folder: the user-data folder joined with the save folder name,
// created when asked. False without the main system's folders.
bool SaveFolder(CJaffaVM& vm, bool create, std::string& folder)
{
    // Without both services the caller's folder string is left untouched, and callers count on it
    // still being empty.
    IKelpxPath* paths = vm.Paths();
    IKelp0Ini2* ini = vm.StartupSettings();
    if (!paths || !ini)
        return false;
    const char* userData = paths->GetUserDataFolder();
    const char* name = ini->GetSaveFolder();
    // Only the join gets a backslash, not the end: a user folder D:\Data and the name Save give
    // D:\Data\Save. Code that appends a file name itself must add the separator, as the group
    // calls do.
    folder = common::AddBackslashIfMissing(userData ? userData : "") + (name ? name : "");
    if (create && !filesystem::FolderExists(folder))
        filesystem::CreateDirectoryTree(folder);
    return true;
}

std::string TextOf(const CPage* page)
{
    // Taking the length from the page keeps zero bytes inside the text. The result is a copy, so
    // it does not depend on the page afterwards.
    return std::string(page->GetText(), static_cast<std::size_t>(page->GetTextLength()));
}

// A reference argument: page number below, slot index on top.
bool PopReference(CJaffaVM& vm, std::int32_t& page, std::int32_t& index) { return vm.Pop(index) && vm.Pop(page); }

// Calls 6, 7 and 15: the string page stays; a missing one is reported with the call's name.
bool PeekStringPage(CJaffaVM& vm, const char* name, std::int32_t& number, std::string& text)
{
    // The number does leave the stack, but the page is not released. The caller pushes the number
    // back when it is done; after a failure nothing is pushed back.
    if (!vm.Pop(number))
        return false;
    const CPage* page = number < 0 ? nullptr : vm.PageManager().GetPage(number);
    if (!page || page->GetKind() != kPageString)
        return vm.ReportError(Sjis("ページの取得に失敗１:%d：命令コード【 %s 】"), number, name);
    text = TextOf(page);
    return true;
}

bool PushNewString(CJaffaVM& vm, const std::string& text, const char* name)
{
    // Text is handed over as a C string, so it ends at the first zero byte.
    int page = -1;
    if (!vm.PageManager().NewStringPageFromText(text.c_str(), page))
        return vm.ReportError(Sjis("文字列ページの生成に失敗：命令コード【 %s 】"), name);
    return vm.Push(page);
}

// The reference's slot takes the value; the failures of system.ResumeSave.
bool StoreResumeResult(CJaffaVM& vm, std::int32_t pageNumber, std::int32_t index, std::int32_t value)
{
    // A missing page and a slot that cannot be set get separate messages; the second also gives
    // the value and the page's slot count.
    CPage* page = pageNumber < 0 ? nullptr : vm.PageManager().GetPage(pageNumber);
    if (!page)
        return vm.ReportInstructionError("system.ResumeSave", Sjis("ページが存在しません (Page : %d, Index : %d)"),
                                         pageNumber, index);
    if (!page->SetSlot(index, value))
        return vm.ReportInstructionError(
            "system.ResumeSave", Sjis("変数設定エラー\nData(Page : %d, Index : %d) = %d\nPageの最大インデックス = %d"),
            pageNumber, index, value, page->GetSlotCount());
    return true;
}

// The group calls' store of the value count.
bool StoreCount(CJaffaVM& vm, std::int32_t pageNumber, std::int32_t index, std::int32_t value, const char* name)
{
    // Negative numbers are stopped before the page lookup. Both kinds of failure share one message
    // here.
    CPage* page = pageNumber < 0 ? nullptr : vm.PageManager().GetPage(pageNumber);
    if (!page || !page->SetSlot(index, value))
        return vm.ReportInstructionError(name, Sjis("Page = %d, Index = %dへの値書き込みに失敗しました"), pageNumber,
                                         index);
    return true;
}

// ---------------------------------------------------------------------------

void Exit(CJaffaVM& vm)
{
    // The argument is popped to keep the stack balanced, and its value is not used.
    std::int32_t ignored;
    if (!vm.Pop(ignored))
        return;
    if (IShutdown* shutdown = vm.Shutdown())
        shutdown->RequestClose();
    // The machine halts even when there is no shutdown service to ask for the close.
    vm.Halt();
}

void Reset(CJaffaVM& vm)
{
    // In debug mode a running machine is moved to the debug loop before the reset is requested;
    // any other run state is left as it is.
    vm.SetDebugRunning(false);
    if (vm.IsDebugMode() && vm.RunState() == CJaffaVM::kRunning)
        vm.SetRunState(CJaffaVM::kDebugLoop);
    if (IReset* reset = vm.ResetService())
        reset->RequestReset();
}

void Output(CJaffaVM& vm)
{
    std::int32_t number;
    std::string text;
    if (!PeekStringPage(vm, "system.Output", number, text))
        return;
    // Text is printed only in debug mode, but the string number goes back on the stack in both
    // modes, so scripts see the same stack.
    if (vm.IsDebugMode())
        DebugPrint("%s", text.c_str());
    vm.Push(number);
}

void MsgBox(CJaffaVM& vm)
{
    std::int32_t number;
    std::string text;
    if (!PeekStringPage(vm, "system.MsgBox", number, text))
        return;
    ShowErrorMessage("%s", text.c_str());
    vm.Push(number);
}

void ResumeSave(CJaffaVM& vm)
{
    // From the top the stack holds the slot index, the page number, the file name and the key. The
    // pops must keep this order.
    std::int32_t page, index;
    std::string key, name, folder;
    if (!PopReference(vm, page, index) || !vm.PopStringOperand("system.ResumeSave", name) ||
        !vm.PopStringOperand("system.ResumeSave", key))
        return;
    // A missing folder or a failed write is no VM error: it shows up as 0 in the referenced slot.
    bool saved = false;
    if (SaveFolder(vm, true, folder)) {
        CResume resume(vm.ResumeManager());
        saved = resume.Write(vm, folder, name, key);
    }
    // The pushed 1 says only that the call ran through; whether the file was written is in the
    // slot. Nothing is pushed when the slot cannot be set.
    if (StoreResumeResult(vm, page, index, saved ? 1 : 0))
        vm.Push(1);
}

void ResumeLoad(CJaffaVM& vm)
{
    std::string key, name, folder;
    if (!vm.PopStringOperand("system.ResumeLoad", name) || !vm.PopStringOperand("system.ResumeLoad", key))
        return;
    // Declared outside the condition because it is asked after a failed read whether a function
    // CRC was the cause.
    CResume resume(vm.ResumeManager());
    if (SaveFolder(vm, false, folder) && resume.Read(vm, folder, name, key)) {
        // A successful load pushes 0, where ResumeSave pushes 1. The page manager's free numbers
        // are rebuilt afterwards, since the read has replaced the state they were worked out from.
        vm.Push(0);
        vm.PageManager().RebuildFreeNumbers();
        return;
    }
    if (resume.IsCrcMismatch()) {
        // The name of the mismatching function is shown only in debug mode. Neither failure path
        // pushes a result.
        if (vm.IsDebugMode())
            vm.AskContinue(Sjis("セーブファイル【 %s 】\nの【 %s 】関数CRCが一致していないのでロードできません"),
                           name.c_str(), resume.GetMismatchFunction().c_str());
        else
            vm.AskContinue(Sjis("セーブファイル【 %s 】\nの関数CRCが一致していないのでロードできません"), name.c_str());
        return;
    }
    vm.ReportError(Sjis("セーブファイル【 %s 】のロードに失敗しました\nプログラムを停止します"), name.c_str());
}

void ExistFile(CJaffaVM& vm)
{
    std::string path;
    if (!vm.PopStringOperand("system.ExistFile", path))
        return;
    // A folder of that name gives 0. The path is used as passed, without the save folder in front.
    vm.Push(filesystem::FileExists(path) && !filesystem::FolderExists(path) ? 1 : 0);
}

void OpenWeb(CJaffaVM& vm)
{
    std::string address;
    if (!vm.PopStringOperand("system.OpenWeb", address))
        return;
    if (IOpenWeb* web = vm.WebOpener())
        web->OpenAfterConnectionConfirm(address.c_str());
}

void GetSaveFolderName(CJaffaVM& vm)
{
    std::string folder;
    // Asking for the name also creates the folder. The return value can be ignored because the
    // string stays empty without the services, and the script then gets an empty string.
    SaveFolder(vm, true, folder);
    PushNewString(vm, folder, "system.GetSaveFolderName");
}

void GetTime(CJaffaVM& vm)
{
    ITimer* timer = vm.Timer();
    // The timer value is narrowed to a 32-bit script integer; without a timer the script reads 0.
    vm.Push(timer ? static_cast<std::int32_t>(timer->GetTime()) : 0);
}

void GetGameName(CJaffaVM& vm)
{
    IKelp0Ini2* ini = vm.StartupSettings();
    const char* name = ini ? ini->GetGameName() : nullptr;
    PushNewString(vm, name ? name : "", "system.GetGameName");
}

void Error(CJaffaVM& vm)
{
    std::int32_t number;
    std::string text;
    if (!PeekStringPage(vm, "system.Error", number, text))
        return;
    // A message the VM lists as skipped raises no warning, but the string number is pushed back
    // all the same.
    if (!vm.IsSkippedMessage(text))
        vm.ReportWarning(text.c_str());
    vm.Push(number);
}

void ExistSaveFile(CJaffaVM& vm)
{
    std::string name, folder;
    if (!vm.PopStringOperand("system.ExistSaveFile", name))
        return;
    vm.Push(SaveFolder(vm, false, folder) && vm.ResumeManager().Exists(folder, name) ? 1 : 0);
}

void MsgBoxOkCancel(CJaffaVM& vm)
{
    std::string text;
    if (!vm.PopStringOperand("system.MsgBoxOkCancel", text))
        return;
    // Only the OK button gives 1; any other outcome of the box gives 0.
    vm.Push(ShowConfirmMessage("%s", text.c_str()) == IDOK ? 1 : 0);
}

void GetFuncStackName(CJaffaVM& vm)
{
    std::int32_t n;
    if (!vm.Pop(n))
        return;
    std::string name;
    std::int32_t number = -1;
    // n indexes the VM's list of local pages, and the layout index of such a page is its
    // function's number in the image. A negative or too large n, or an entry without a page,
    // leaves the name empty, and an empty string is pushed.
    if (n >= 0 && vm.LocalPages().At(static_cast<std::size_t>(n), number) && number >= 0) {
        const CPage* page = vm.PageManager().GetPage(number);
        if (const CFunction* f = page ? vm.Image().GetFunction(page->GetLayoutIndex()) : nullptr)
            name = f->name;
    }
    PushNewString(vm, name, "system.GetFuncStackName");
}

void PumpMessages(CJaffaVM& vm)
{
    IWinMsg2* pump = vm.MessagePump();
    // With no pump, or once the pump returns false, the machine is stopped.
    if (!pump || !pump->PumpMessages())
        vm.SetRunState(CJaffaVM::kStopped);
    if (!vm.IsDebugMode())
        return;
    IWindow* window = vm.Window();
    // The keys count only while the VM's window is active, so holding them in another program does
    // not start the profiler.
    const bool held = window && window->IsActive() && ProfilingKeysHeld();
    if (!vm.IsProfilerActive()) {
        // true marks the profiler as started by key. Only such a run is stopped when the keys are
        // released or the window loses focus; one started in another way goes on.
        if (held)
            vm.StartProfiler(true);
    } else if (vm.IsProfilerStartedByKey() && !held) {
        vm.StopProfiler();
    }
}

// Negative times are skipped before the cast, which would turn -1 into 4294967295 milliseconds,
// about 49 days.
void Sleep(CJaffaVM& vm)
{
    std::int32_t ms;
    // A machine without the main system (fuzzing) has no window to block: it does not wait.
    if (vm.Pop(ms) && ms >= 0 && vm.MessagePump())
        platform::clock::SleepMilliseconds(static_cast<std::uint32_t>(ms));
}

// The string array page named by `number`, or null.
CPage* StringArray(CJaffaVM& vm, std::int32_t number)
{
    // Only the page kind is tested, so an array of another element type passes too. The callers
    // check each element's page themselves.
    CPage* page = number < 0 ? nullptr : vm.PageManager().GetPage(number);
    return page && page->GetKind() == kPageArray ? page : nullptr;
}

// False (reported by CALLSYS) when a page is missing; the result pushed otherwise.
bool ResumeWriteComment(CJaffaVM& vm)
{
    std::int32_t array;
    std::string key, name, folder;
    if (!vm.Pop(array) || !vm.PopStringOperand("system.ResumeWriteComment", name) ||
        !vm.PopStringOperand("system.ResumeWriteComment", key))
        return true; // reported by the pop
    // The result is kept for later: a missing folder merely pushes 0, while a bad array page makes
    // the call fail with an error.
    const bool haveFolder = SaveFolder(vm, true, folder);
    const CPage* page = StringArray(vm, array);
    if (!page)
        return false;
    std::vector<std::string> comments;
    for (int i = 0; i < page->GetSlotCount(); ++i) {
        std::int32_t element = -1;
        // Every element must name a string page; a single one that does not fails the whole call
        // before anything is written.
        const CPage* text = page->GetSlot(i, element) && element >= 0 ? vm.PageManager().GetPage(element) : nullptr;
        if (!text || text->GetKind() != kPageString)
            return false;
        comments.push_back(TextOf(text));
    }
    CResume resume(vm.ResumeManager());
    vm.Push(haveFolder && resume.WriteComments(folder, key, name, comments) ? 1 : 0);
    return true;
}

bool ResumeReadComment(CJaffaVM& vm)
{
    std::int32_t array;
    std::string key, name, folder;
    // A failed pop returns true so that CALLSYS does not add a second error; false is kept for
    // failures that have not been reported yet.
    if (!vm.Pop(array) || !vm.PopStringOperand("system.ResumeReadComment", name) ||
        !vm.PopStringOperand("system.ResumeReadComment", key))
        return true;
    const bool haveFolder = SaveFolder(vm, true, folder);
    CPage* page = StringArray(vm, array);
    if (!page)
        return false;
    std::vector<std::string> comments;
    CResume resume(vm.ResumeManager());
    const bool read = haveFolder && resume.ReadComments(folder, name, key, comments);
    // The script's array is emptied before the outcome of the read is looked at, so after a failed
    // read it holds no old comments.
    if (!page->FreeArray())
        return false;
    if (!read) {
        vm.Push(0);
        return true;
    }
    // With no comments the array stays freed and the call still succeeds. Otherwise it becomes
    // one-dimensional, and three comments fill elements 0 to 2.
    if (!comments.empty()) {
        const int count = static_cast<int>(comments.size());
        if (!page->AllocArray(1, &count, false))
            return false;
        for (int i = 0; i < count; ++i) {
            std::int32_t element = -1;
            CPage* text = page->GetSlot(i, element) && element >= 0 ? vm.PageManager().GetPage(element) : nullptr;
            // The text goes into the string page the element already names; the slot itself is not
            // changed.
            if (!text || !text->SetText(comments[static_cast<std::size_t>(i)].c_str()))
                return false;
        }
    }
    vm.Push(1);
    return true;
}

void GroupSave(CJaffaVM& vm)
{
    std::int32_t page, index;
    std::string key, name, group, folder;
    if (!PopReference(vm, page, index) || !vm.PopStringOperand("system.GroupSave", group) ||
        !vm.PopStringOperand("system.GroupSave", name) || !vm.PopStringOperand("system.GroupSave", key))
        return;
    // An empty group name saves nothing: the count slot gets 0 and the result is 0, without the
    // folder being touched.
    if (group.empty()) {
        if (StoreCount(vm, page, index, 0, "system.GroupSave"))
            vm.Push(0);
        return;
    }
    int count = 0;
    bool saved = false;
    if (SaveFolder(vm, true, folder)) {
        CGlobalSaver saver(vm.MemoryCompress());
        saver.SetGroupName(group);
        saver.SetFilter(true);
        saved = saver.SaveGroup(common::AddBackslashIfMissing(folder) + name, vm.PageManager(), key, count, vm.Image());
    }
    // The count is stored even when saving failed, and it is 0 if the folder was not available.
    // The result is pushed only if the count could be stored.
    if (StoreCount(vm, page, index, count, "system.GroupSave"))
        vm.Push(saved ? 1 : 0);
}

void GroupLoad(CJaffaVM& vm)
{
    std::int32_t page, index;
    std::string key, name, group, folder;
    if (!PopReference(vm, page, index) || !vm.PopStringOperand("system.GroupLoad", group) ||
        !vm.PopStringOperand("system.GroupLoad", name) || !vm.PopStringOperand("system.GroupLoad", key))
        return;
    // Follows the same steps as GroupSave, but does not create the folder and has no special case
    // for an empty group name.
    int count = 0;
    bool loaded = false;
    if (SaveFolder(vm, false, folder)) {
        CGlobalLoader loader(vm.MemoryCompress());
        loader.SetGroupName(group);
        loaded =
            loader.LoadGroup(key, common::AddBackslashIfMissing(folder) + name, count, vm.Image(), vm.PageManager());
    }
    if (StoreCount(vm, page, index, count, "system.GroupLoad"))
        vm.Push(loaded ? 1 : 0);
}

void DeleteSaveFile(CJaffaVM& vm)
{
    std::string name, folder;
    if (!vm.PopStringOperand("system.DeleteSaveFile", name))
        return;
    vm.Push(SaveFolder(vm, false, folder) && vm.ResumeManager().Delete(folder, name) ? 1 : 0);
}

void ExistFunc(CJaffaVM& vm)
{
    std::string name;
    if (!vm.PopStringOperand("system.ExistFunc", name))
        return;
    // Find gives a function's number, and 0 is a valid one, hence the test against 0 and not for a
    // nonzero value: 0 gives 1, -1 gives 0.
    vm.Push(vm.FuncList().Find(name.c_str()) >= 0 ? 1 : 0);
}

void CopySaveFile(CJaffaVM& vm)
{
    std::string destination, source, folder;
    // The source name is on top with the destination beneath it, while Copy is given the
    // destination first. Both names lie in the save folder.
    if (!vm.PopStringOperand("system.CopySaveFile", source) || !vm.PopStringOperand("system.CopySaveFile", destination))
        return;
    vm.Push(SaveFolder(vm, false, folder) && vm.ResumeManager().Copy(folder, destination, source) ? 1 : 0);
}

} // namespace

// Dispatches on the operand stored with the instruction, so the stack holds only the call's own
// arguments. Calls 22 and 23 return false for a failure they have not reported, and the error is
// raised here; the others deal with their failures themselves.
void Exec_CALLSYS(CJaffaVM& vm)
{
    std::int32_t number;
    if (!vm.ReadOperand(number))
        return;
    switch (number) {
    case 0: Exit(vm); return;
    case 5: Reset(vm); return;
    case 6: Output(vm); return;
    case 7: MsgBox(vm); return;
    case 8: ResumeSave(vm); return;
    case 9: ResumeLoad(vm); return;
    case 10: ExistFile(vm); return;
    case 11: OpenWeb(vm); return;
    case 12: GetSaveFolderName(vm); return;
    case 13: GetTime(vm); return;
    case 14: GetGameName(vm); return;
    case 15: Error(vm); return;
    case 16: ExistSaveFile(vm); return;
    case 17: vm.Push(vm.IsDebugMode() ? 1 : 0); return;
    case 18: MsgBoxOkCancel(vm); return;
    case 19: GetFuncStackName(vm); return;
    case 20: PumpMessages(vm); return;
    case 21: Sleep(vm); return;
    case 22:
        if (!ResumeWriteComment(vm))
            vm.ReportError("%s", Sjis("system.ResumeWriteCommentに失敗しました"));
        return;
    case 23:
        if (!ResumeReadComment(vm))
            vm.ReportError("%s", Sjis("system.ResumeReadCommentに失敗しました"));
        return;
    case 24: GroupSave(vm); return;
    case 25: GroupLoad(vm); return;
    case 26: DeleteSaveFile(vm); return;
    case 27: ExistFunc(vm); return;
    case 28: CopySaveFile(vm); return;
    default:
        // 1 to 4, and anything outside 0 to 28.
        vm.ReportError(Sjis("【 CALLSYS 】\n番号%dは実装されてません"), number);
        return;
    }
}

} // namespace kelp3vm::instructions
