#pragma once
#include <sys/stat.h>

namespace platform::fs {

// Opens a plain file for reading, st receiving its fstat. Anything else (a
// folder, a pipe, a device) is refused without waiting for it: a pipe with no
// writer would hold the open. -1 with errno set: the open's, EISDIR for a
// folder, EINVAL for the rest. extraFlags joins the open's flags (O_NOFOLLOW).
int OpenPlainFile(const char* nativePath, struct stat& st, int extraFlags = 0);

} // namespace platform::fs
