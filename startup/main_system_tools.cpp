/*
 * Small services the main system hands out: a list of objects released after a script run, a
 * millisecond clock, desktop opening of pages and documents, and text lookup in the main EX table.
 * Both open paths check their argument before they touch the window, then call SwitchToWindow
 * ahead of the dialog or the desktop call. The table and the window are looked up on each call,
 * and either may be absent.
 */
#include "startup/main_system_tools.h"

#include <unistd.h>

#include "base/common/path.h"
#include "base/common/string_wrapper.h"
#include "base/filesystem/file_ops.h"
#include "base/thread/timer.h"
#include "base/usernotice/open_web_dlg.h"
#include "data/main_ex_file.h"
#include "platform/fs/fs.h"
#include "platform/process/desktop_open.h"
#include "platform/text/sjis.h"
#include "startup/main_window.h"

namespace kelp0 {

using platform::text::Sjis;

void CSetCallback::AddFinalizer(IInterface* object)
{
    // The list takes over the caller's reference without adding one; null is ignored.
    if (object)
        finalizers_.push_back(RefPtr<IInterface>::Adopt(object));
}

void CSetCallback::CallFinalizers()
{
    std::vector<RefPtr<IInterface>> finalizers;
    // Swapped out before releasing, so a finalizer added by a clean-up lands in the emptied member
    // list and waits for the next call instead of disturbing this loop.
    finalizers.swap(finalizers_);
    for (RefPtr<IInterface>& object : finalizers)
        object.Reset(); // in list order
}

void CSetCallback::Drop()
{
    // Handed back unreleased on purpose: no clean-up runs.
    for (RefPtr<IInterface>& object : finalizers_)
        static_cast<void>(object.Release());
    finalizers_.clear();
}

// Unsigned subtraction survives a tick wrap: start 0xFFFFFFF0 and now 0x10 give 32.
unsigned LTimer::GetTime() { return GetTickCountMonotonic() - start_; }

bool IsWebAddress(const std::string& address)
{
    const std::string lower = common::ToLowerASCII(address);
    // Searching back from position 0 can match only at the start.
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

void LOpenWeb::OpenAfterConnectionConfirm(const char* address)
{
    // Only web pages are opened: any other address could name a program or a file to run.
    if (!address || !IsWebAddress(address))
        return;
    CMainWindow* window = GetMainWindow();
    if (window)
        window->SwitchToWindow();
    usernotice::COpenWebDlg dialog(Sjis("インターネット接続確認"), address,
                                   Sjis("インターネットに接続します。よろしいですか？"));
    if (dialog.Show(window ? window->GetHandle() : nullptr) == 1)
        platform::process::OpenWithDesktop(platform::text::CP932ToUTF8(address));
}

int LOpenWeb::OpenHtmlDocument(const char* path)
{
    if (!path)
        return 0;
    const std::string lower = common::ToLowerASCII(path);
    // The length test keeps size() - 4 from wrapping below zero, which would make compare throw.
    const bool html = lower.size() >= 4 &&
        (lower.compare(lower.size() - 4, 4, "html") == 0 || lower.compare(lower.size() - 3, 3, "htm") == 0);
    // Only an existing local page: the opener would otherwise fetch or run what the text names.
    if (!html || !filesystem::FileExists(path))
        return 0;
    if (CMainWindow* window = GetMainWindow())
        window->SwitchToWindow();
    ::usleep(200 * 1000);
    return platform::process::OpenWithDesktop(platform::fs::ToNativePath(path)) ? 1 : 0;
}

std::string CEXFile::GetString(const char* key, const char* defaultText)
{
    mainex::CMainEXFile* file = GetMainEXFileComponent();
    common::CStringWrapper name(key);
    const int handle = file ? file->GetHandle(&name) : 0;
    // A null file is caught before Exist is called; a null default becomes an empty string.
    if (!file || !file->Exist(handle))
        return defaultText ? defaultText : "";
    common::CStringWrapper text;
    file->GetString(handle, &text);
    return text.Get();
}

} // namespace kelp0
