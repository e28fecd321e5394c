#pragma once
#include <string>
#include <vector>

#include "base/filesystem/file_ops.h"

// The run-time's settings files (window placement, volumes, cursor, read
// messages, common data, pass registers), read whole at a start and written
// whole at a close; a failure is shown to the player with the file's path.
namespace filesystem {

struct SettingsFileRead {
    // Where the file read came from (see platform::fs::FileStamp).
    platform::fs::FileStamp* stamp = nullptr;
    // An empty file counts as a failed read.
    bool emptyFails = true;
};

// Absent, with nothing shown, when there is no such file (or a folder of
// that name). A file there that cannot be read (or is empty, unless allowed)
// shows the read failure and answers Failed.
ReadResult ReadSettingsFile(const std::string& path, std::vector<unsigned char>& bytes,
                            const SettingsFileRead& options = {});

struct SettingsFileWrite {
    platform::fs::AtomicWriteOptions atomic{};
    // The folder is made when the write fails for want of it (a first run).
    bool makeFolder = false;
};

// Replaces the file atomically; a failure shows the save failure and
// answers false.
bool WriteSettingsFile(const std::string& path, const std::vector<unsigned char>& bytes,
                       const SettingsFileWrite& options = {});

} // namespace filesystem
