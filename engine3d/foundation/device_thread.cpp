/*
 * Keeps one thread id, atomic because other threads may check it, and compares each caller with
 * it.
 */
#include "engine3d/foundation/device_thread.h"

#include <atomic>
#include <cassert>

#include "engine3d/foundation/error_report.h"

namespace sealengine {
namespace {
std::atomic<std::thread::id> g_deviceThread{};
} // namespace

void SetDeviceThread(std::thread::id id) { g_deviceThread = id; }

bool CheckDeviceThread(const char* what)
{
    // Read once, so both tests below see the same id.
    const std::thread::id owner = g_deviceThread;
    if (owner == std::thread::id() || owner == std::this_thread::get_id())
        return true;
    assert(!"device object touched off the main thread");
    return ReportSealEngineError("device object used off the main thread: %s", what ? what : "");
}

} // namespace sealengine
