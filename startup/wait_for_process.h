#pragma once
#include <functional>

namespace kelp0 {

// Removes, translates and dispatches at most one waiting window message.
using PumpOneMessage = std::function<void()>;

// Waits until the process has ended, pumping one window message per poll.
// True at once when the process cannot be found; false when querying it fails.
bool WaitForProcessExit(unsigned processId, const PumpOneMessage& pumpOne = {});

} // namespace kelp0
