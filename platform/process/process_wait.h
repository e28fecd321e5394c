#pragma once

namespace platform::process {

// True when a process with this id exists and has not ended (a zombie has ended).
// Ids outside the valid range (0, or values that would address process groups) are never running.
bool IsProcessRunning(unsigned processId);

enum class ProcessState { Running, Ended, QueryFailed };

// A hold on another process while waiting for it to end. Where the system
// allows, the hold is a process descriptor, so a reused id is never mistaken for it.
class CProcessWatch {
public:
    CProcessWatch() = default;
    CProcessWatch(const CProcessWatch&) = delete;
    CProcessWatch& operator=(const CProcessWatch&) = delete;
    ~CProcessWatch();

    // False when no such process can be found.
    bool Open(unsigned processId);
    // Waits at most waitMs for the process to end, then tells its state.
    ProcessState Poll(int waitMs);

private:
    int descriptor_ = -1;
    int pid_ = 0;
};

} // namespace platform::process
