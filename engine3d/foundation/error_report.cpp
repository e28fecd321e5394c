#include "engine3d/foundation/error_report.h"

#include <atomic>
#include <cstdarg>
#include <string>
#include <vector>

#include "base/common/format.h"
#include "base/thread/critical_section.h"
#include "base/usernotice/message_box.h"

namespace sealengine {

namespace {

constexpr std::size_t kMessageBufferSize = 16384;

// Written by the main thread only, read by the worker too.
std::atomic<bool> g_showNow{true};
std::atomic<std::thread::id> g_mainThread{std::thread::id()};

thread::CCriticalSection& QueueLock()
{
    static thread::CCriticalSection lock;
    return lock;
}

std::vector<std::string>& Queue()
{
    static std::vector<std::string> queue;
    return queue;
}

// At most the buffer's text bytes, ending on a whole Shift-JIS character.
std::string CutToBuffer(std::string_view text)
{
    return std::string(text.substr(0, common::SjisCutLength(text, kMessageBufferSize - 1)));
}

} // namespace

bool ReportSealEngineError(const char* format, ...)
{
    // One byte more than the box takes, so that a two-byte character cut by
    // the buffer shows as whole in the scan and is dropped whole.
    char text[kMessageBufferSize + 1] = {};
    va_list args;
    va_start(args, format);
    const std::size_t length = common::VFormatBounded(text, sizeof text, format, args);
    va_end(args);
    const std::string message = CutToBuffer(std::string_view(text, length));

    const std::thread::id main = g_mainThread.load();
    if (g_showNow.load() && main != std::thread::id() && main == std::this_thread::get_id()) {
        ShowErrorMessage("%s", message.c_str());
        return false;
    }
    thread::CCriticalLock lock(QueueLock());
    Queue().push_back(message);
    return false;
}

void FlushSealEngineErrors()
{
    std::string joined;
    {
        thread::CCriticalLock lock(QueueLock());
        if (Queue().empty())
            return;
        for (const std::string& text : Queue()) {
            joined += text;
            joined += '\n';
        }
        Queue().clear();
    }
    // The box formats into the same buffer; cut here so the cut keeps whole characters.
    ShowErrorMessage("%s", CutToBuffer(joined).c_str());
}

void SetSealEngineMainThread(std::thread::id id) { g_mainThread.store(id); }

void SetSealEngineShowNow(bool showNow) { g_showNow.store(showNow); }

bool GetSealEngineShowNow() { return g_showNow.load(); }

} // namespace sealengine
