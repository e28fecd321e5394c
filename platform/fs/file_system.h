#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/atomic_write.h"

// File-system operations on game paths (see native_path.h for the mapping).
namespace platform::fs {

struct EntryInfo {
    bool directory = false;
    bool regular = false; // a plain file
    bool hidden = false;  // the name starts with '.'
    bool system = false;  // neither a plain file nor a folder: socket, fifo, device, broken link
    std::int64_t size = 0;
};

struct DirectoryEntry {
    std::string name; // CP932
    EntryInfo info;
};

// Follows symbolic links. False when nothing has that name.
bool GetEntryInfo(std::string_view gamePath, EntryInfo& info);

// Every entry of the folder ("." and ".." included) in ascending byte order of
// the CP932 names. Names with no CP932 form are left out: no game path could
// reach them. False when the folder cannot be read.
bool ListDirectory(std::string_view gameFolder, std::vector<DirectoryEntry>& entries);

// True only when the folder was created by this call.
bool MakeDirectory(std::string_view gamePath);

// File descriptors (close with close()), or -1. Only plain files are opened
// for reading: a folder, a pipe or a device is refused.
// size, when given, receives the file's size from the same look-up.
// stamp, when given, tells which file was opened (see FileStamp).
// noFile, when given, is set on a failure when nothing of that name is there
// or it is a folder, and cleared when the file is there but cannot be read.
int OpenForRead(std::string_view gamePath, std::int64_t* size = nullptr, FileStamp* stamp = nullptr,
                bool* noFile = nullptr);
int OpenForWrite(std::string_view gamePath); // creates or empties
bool CloseFile(int fd);
// Transfers at an offset, retried until done; the count moved (less at the
// end of the file or on an error).
std::size_t ReadAt(int fd, void* destination, std::size_t n, std::int64_t offset);
std::size_t WriteAt(int fd, const void* source, std::size_t n, std::int64_t offset);

// Replaces the file whole, so a crash leaves either the old or the new
// contents (see WriteNativeFileAtomically).
bool WriteFileAtomically(std::string_view gamePath, const void* data, std::size_t size,
                         const AtomicWriteOptions& options = {});

std::string GetCurrentFolder(); // game form, empty on failure
bool SetCurrentFolder(std::string_view gamePath);

// Bytes the calling user may still write on the folder's file system; 0 when unknown.
std::uint64_t FreeBytes(std::string_view gameFolder);

} // namespace platform::fs
