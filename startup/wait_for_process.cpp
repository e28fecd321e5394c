#include "startup/wait_for_process.h"

#include "platform/process/process_wait.h"

namespace kelp0 {

namespace {
// Long enough not to spin a core, short enough that the window stays responsive.
constexpr int PollIntervalMs = 10;
} // namespace

bool WaitForProcessExit(unsigned processId, const PumpOneMessage& pumpOne)
{
    platform::process::CProcessWatch watch;
    if (!watch.Open(processId))
        return true;
    for (;;) {
        switch (watch.Poll(PollIntervalMs)) {
        case platform::process::ProcessState::Ended: return true;
        case platform::process::ProcessState::QueryFailed: return false;
        case platform::process::ProcessState::Running:
            if (pumpOne)
                pumpOne();
            break;
        }
    }
}

} // namespace kelp0
