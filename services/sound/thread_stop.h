#pragma once
#include "base/debug/debug_print.h"
#include "base/thread/thread.h"
#include "platform/text/sjis.h"

namespace kiwi {

// How long a stopping buffer gives its signalled thread before saying so.
inline constexpr int kThreadStopTimeoutMs = 5000;

// Waits a bounded time for a thread that was told to stop, writing timeoutText
// or abandonedText (UTF-8, written as Shift-JIS) to the debug output when it
// does not end in time. The caller still joins the thread afterwards.
inline thread::CThread::WaitResult AwaitSignalledThread(thread::CThread& thread, const char* timeoutText,
                                                        const char* abandonedText, int timeoutMs = kThreadStopTimeoutMs)
{
    const thread::CThread::WaitResult result = thread.WaitFor(timeoutMs);
    if (result == thread::CThread::WaitResult::TimedOut)
        DebugPrint("%s", platform::text::Sjis(timeoutText));
    else if (result == thread::CThread::WaitResult::Abandoned)
        DebugPrint("%s", platform::text::Sjis(abandonedText));
    return result;
}

} // namespace kiwi
