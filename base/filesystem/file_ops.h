#pragma once
#include <string>
#include <vector>

#include "platform/fs/atomic_write.h"

class IMemory;
class IString;
class IVMArray;

// Whole-file operations and existence tests on game paths (Shift-JIS, '\'
// separators, letter case ignored where the exact name is missing).
namespace filesystem {

bool ReadFileToBuffer(const std::string& name, std::vector<unsigned char>& buffer);
// A whole file that may be missing: Absent when there is no such file (or a
// folder of that name), Failed when it exists but cannot be read.
enum class ReadResult { Read, Absent, Failed };
// stamp, when given, tells which file was read (see platform::fs::FileStamp).
ReadResult ReadFileIfPresent(const std::string& name, std::vector<unsigned char>& buffer,
                             platform::fs::FileStamp* stamp = nullptr);
IMemory* LoadFileToMemory(const std::string& name);
// Written to a temporary file beside the target and renamed over it.
bool WriteBufferToFile(const std::vector<unsigned char>& buffer, const std::string& name);
// The same for settings saved at every close: a file that already holds these
// bytes is not written again.
bool WriteBufferToFileIfChanged(const std::vector<unsigned char>& buffer, const std::string& name);
// Settings written at a close: the write is tried first and the folder made
// (a first run) only when it fails, so a usual close looks up no folder.
bool WriteBufferToFileMakingFolder(const std::vector<unsigned char>& buffer, const std::string& name,
                                   const platform::fs::AtomicWriteOptions& options);
int GetFileSizeByName(const std::string& name);

bool FileExists(const std::string& name);
bool FolderExists(const std::string& name);
bool IsSystemFile(const std::string& name);
bool ListFiles(const std::string& folder, std::vector<std::string>& list);
bool ListSubfolders(const std::string& folder, std::vector<std::string>& list);
bool CreateDirectoryTree(const std::string& folder);
// The sub-folder names of the folder into a one-dimensional string array.
bool ListSubfoldersIntoArray(IString* folder, IVMArray* array);

} // namespace filesystem
