#pragma once
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"

// Settings and save files read whole at a start and written whole at a
// close; a failure is shown to the player with the file's path.
namespace filesystem {

struct SaveFileRead {
    // Where the file read came from (see platform::fs::FileStamp).
    platform::fs::FileStamp* stamp = nullptr;
    // An empty file counts as a failed read.
    bool emptyFails = true;
};

// Absent, with nothing shown, when there is no such file (or a folder of
// that name). A file there that cannot be read (or is empty, unless allowed)
// shows the read failure and answers Failed.
ReadResult ReadSaveFile(const std::string& path, std::vector<unsigned char>& bytes, const SaveFileRead& options = {});

struct SaveFileWrite {
    platform::fs::AtomicWriteOptions atomic;
    // The folder is made when the write fails for want of it (a first run).
    bool makeFolder = false;
};

// Replaces the file atomically; a failure shows the save failure and
// answers false.
bool WriteSaveFile(const std::string& path, const std::vector<unsigned char>& bytes, const SaveFileWrite& options = {});

} // namespace filesystem
