#include "platform/fs/plain_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::fs {

int OpenPlainFile(const char* nativePath, struct stat& st, int extraFlags)
{
    // O_NONBLOCK only keeps a pipe's open from waiting; on a plain file it
    // changes no read (open(2)), so it stays rather than cost a call more.
    const int fd = open(nativePath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags);
    if (fd < 0)
        return -1;
    int why = 0;
    if (fstat(fd, &st) != 0)
        why = errno;
    else if (S_ISREG(st.st_mode))
        return fd;
    else
        why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = why;
    return -1;
}

} // namespace platform::fs
