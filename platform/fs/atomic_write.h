#pragma once
#include <cstddef>
#include <string>

namespace platform::fs {

struct AtomicWriteOptions {
    unsigned mode = 0666;         // of a new file, before the umask
    bool unnamedTemporary = true; // false: always a named temporary (tests reach the fallback)
    // A target that already holds exactly these bytes is left as it is: no
    // rewrite and no flush for settings saved unchanged at every close.
    bool keepIfSame = false;
};

// The one way a whole file is replaced: the data goes to a temporary file in
// the target's folder, is flushed to disk and then renamed over the target, so
// a crash leaves either the old or the new contents. The temporary is unnamed
// (O_TMPFILE) where the file system offers it: linked straight at an absent
// target, or given a name for the instant before the rename over an existing
// one; otherwise it is ".<name>.<pid>.<n>.tmp". Before a process first names
// a temporary of a target, it removes those of the same target left by
// processes that no longer run.
bool WriteNativeFileAtomically(const std::string& nativePath, const void* data, std::size_t size,
                               const AtomicWriteOptions& options = {});

} // namespace platform::fs
