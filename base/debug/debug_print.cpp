/*
 * Formats a developer message once and passes it on in a fixed order: the development
 * environment's window, standard error, then the sink if one is set. The window is reached through
 * a named shared memory followed by a window message. Standard error gets a UTF-8 conversion,
 * while the other two get the bytes as formatted.
 */
#include "base/debug/debug_print.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/common/format.h"
#include "base/interfaces/i_ide_wnd.h"
#include "base/interfaces/i_main_system.h"
#include "base/mainsystem/main_system_registry.h"
#include "base/win32only/file_mapping.h"
#include "platform/process/ide_link.h"
#include "platform/text/sjis.h"

namespace {
constexpr std::size_t kDebugBufferSize = 16384;
constexpr unsigned WM_USER = 0x0400;

std::atomic<DebugLogSink> g_sink{nullptr};
} // namespace

void SetDebugLogSink(DebugLogSink sink) { g_sink.store(sink); }

void SendToDebuggerWindow(const char* text)
{
    if (!text)
        return;
    IMainSystem* mainSystem = GetMainSystemObject();
    if (!mainSystem)
        return;
    auto* ideWnd = static_cast<IIDEWnd*>(mainSystem->QueryInterface(guids::IIDEWnd));
    if (!ideWnd)
        return;
    void* window = ideWnd->GetHWND();
    if (!window)
        return;
    // The NUL is counted, so "abc" needs a mapping of 4 bytes.
    const std::size_t size = std::strlen(text) + 1;
    win32only::CFileMapping mapping;
    if (!mapping.Create("KelpxVMOutput", size))
        return;
    // The text has to be in the mapping before the message goes out, and the mapping stays open
    // until SendMessage returns.
    std::memcpy(mapping.GetAddress(), text, size);
    platform::ide::SendMessage(window, WM_USER, 0, 0);
    mapping.Close();
}

void DebugPrint(const char* format, ...)
{
    char text[kDebugBufferSize] = {};
    va_list args;
    va_start(args, format);
    common::VFormatBounded(text, sizeof text, format, args);
    va_end(args);

    SendToDebuggerWindow(text);

    const std::string utf8 = platform::text::CP932ToUTF8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);

    // Loaded once into a local, so another thread clearing the sink cannot come between the test
    // and the call.
    if (DebugLogSink sink = g_sink.load())
        sink(text);
}
