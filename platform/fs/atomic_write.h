#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::fs {

// Which file a read came from. Two stats with the same device, inode, size
// and change time show the same contents; known only when the change time was
// past at the read (see ChangeTimeIsPast), so a change in the same clock tick
// cannot hide.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool known = false;
};

// What a caller read from a file earlier: its bytes and their stamp.
struct FileSnapshot {
    FileStamp stamp;
    std::vector<unsigned char> bytes;
};

struct AtomicWriteOptions {
    unsigned mode = 0666;         // of a new file, before the umask
    bool unnamedTemporary = true; // false: always a named temporary (tests reach the fallback)
    // A target that already holds exactly these bytes is left as it is: no
    // rewrite and no flush for settings saved unchanged at every close.
    bool keepIfSame = false;
    // With keepIfSame: the target as last read. When the new bytes are those
    // and one lstat shows the same file, nothing is read again.
    const FileSnapshot* lastRead = nullptr;
    // false: neither the file nor its folder is flushed; the file still
    // appears whole or not at all to other processes and after a crash of
    // this one. Only for a file whose loss is expected and harmless (one
    // deleted at every start): a power cut soon after the write can leave it
    // absent or empty.
    bool flush = true;
};

// The one way a whole file is replaced: the data goes to a temporary file in
// the target's folder, is flushed to disk (unless `flush` is off) and then
// renamed over the target, so a crash leaves either the old or the new
// contents. The temporary is unnamed (O_TMPFILE) where the file system offers
// it: linked straight at an absent target, or given a name for the instant
// before the rename over an existing one; otherwise it is
// ".<name>.<pid>.<n>.tmp". Before a process first names a temporary of a
// target, it removes those of the same target left by processes that no
// longer run.
// True when nativePath is still the file lastRead came from (its lstat
// matches the stamp) and data equals what was read from it.
bool StillHolds(const std::string& nativePath, const void* data, std::size_t size, const FileSnapshot& lastRead);

bool WriteNativeFileAtomically(const std::string& nativePath, const void* data, std::size_t size,
                               const AtomicWriteOptions& options = {});

} // namespace platform::fs
