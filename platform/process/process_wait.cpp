/*
 * Tells whether another process still runs, through a process descriptor or, without one, by its
 * id. Open checks the id first and then tries for the descriptor; Poll uses whichever of the two
 * Open left behind. While pid_ is 0 there is nothing to watch, and Poll answers QueryFailed.
 */
#include "platform/process/process_wait.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::process {
namespace {

bool ValidPid(unsigned processId) { return processId > 0 && processId <= static_cast<unsigned>(INT_MAX); }

bool IsZombie(int pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    std::FILE* f = std::fopen(path, "r");
    // Without a readable stat file the process does not count as a zombie, so the answer of kill
    // stands.
    if (!f)
        return false;
    char line[512];
    const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    // The state follows the last ')' of the command name, which may itself hold parentheses.
    const char* close = nullptr;
    // In "42 (a) b) Z 1" the last ')' is the one before " Z", so the state read is Z.
    for (const char* p = line; *p; ++p)
        if (*p == ')')
            close = p;
    return close && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
}

void SleepMs(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    // nanosleep writes the time left into t, so an interrupted sleep goes on with the remainder.
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

} // namespace

bool IsProcessRunning(unsigned processId)
{
    if (!ValidPid(processId))
        return false;
    const int pid = static_cast<int>(processId);
    // EPERM: it exists but belongs to someone else.
    if (kill(pid, 0) != 0 && errno != EPERM)
        return false;
    return !IsZombie(pid);
}

CProcessWatch::~CProcessWatch()
{
    if (descriptor_ >= 0)
        close(descriptor_);
}

bool CProcessWatch::Open(unsigned processId)
{
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
    pid_ = 0;
    if (!IsProcessRunning(processId))
        return false;
    pid_ = static_cast<int>(processId);
#ifdef SYS_pidfd_open
    // The process can end after the check above; ESRCH reports that. Other errors, such as a
    // kernel without this call, leave descriptor_ at -1.
    const long fd = syscall(SYS_pidfd_open, pid_, 0);
    if (fd >= 0)
        descriptor_ = static_cast<int>(fd);
    else if (errno == ESRCH)
        return false;
#endif
    return true; // without a descriptor, Poll falls back to asking by id
}

ProcessState CProcessWatch::Poll(int waitMs)
{
    if (pid_ == 0)
        return ProcessState::QueryFailed;
    if (descriptor_ >= 0) {
        pollfd p{descriptor_, POLLIN, 0};
        // The descriptor becomes readable when the process ends. A negative timeout would make
        // poll wait without limit, so it counts as 0.
        const int r = poll(&p, 1, waitMs < 0 ? 0 : waitMs);
        if (r > 0)
            return (p.revents & POLLNVAL) ? ProcessState::QueryFailed : ProcessState::Ended;
        if (r == 0 || errno == EINTR)
            return ProcessState::Running;
        return ProcessState::QueryFailed;
    }
    if (!IsProcessRunning(static_cast<unsigned>(pid_)))
        return ProcessState::Ended;
    if (waitMs > 0)
        SleepMs(waitMs);
    return ProcessState::Running;
}

} // namespace platform::process
