/*
 * Takes a lock by opening a file in the runtime folder and putting an flock on it without waiting;
 * fd_ carries the lock until Close.
 */
#include "platform/process/named_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process/object_name.h"

namespace platform::process {

CNamedLock::Result CNamedLock::Acquire(const std::string& name)
{
    Close();
    const std::string dir = RuntimeDirectory();
    if (dir.empty())
        return Result::Failed;
    const std::string path = dir + "/tobinrun-lock-" + SanitiseObjectName(name);
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return Result::Failed;
    while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // HeldElsewhere leaves fd_ open although the lock belongs to another holder, so IsOpen
        // alone does not mean that it is held here.
        return errno == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    return Result::Acquired;
}

void CNamedLock::Close()
{
    if (fd_ >= 0) {
        // The file is left in place: removing it could race with another holder.
        close(fd_);
        fd_ = -1;
    }
}

} // namespace platform::process
