#pragma once
#include <string_view>

// Single-entry operations on game paths that do not follow a final symbolic link.
namespace platform::fs {

// A moment in the user's local time, as the system's date fields give it.
struct LocalTime {
    int year = 0;
    int month = 0;     // 1 to 12
    int day = 0;       // 1 to 31
    int dayOfWeek = 0; // 0 Sunday to 6 Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum class FileTimeKind { Creation, LastAccess, LastWrite };

// A time of a file that opens for reading (never a folder). Where the file
// system keeps no creation time, the last write time stands for it.
bool GetFileTime(std::string_view gamePath, FileTimeKind kind, LocalTime& time);

// Whether the entry itself is a symbolic link.
bool IsSymbolicLink(std::string_view gamePath);

// Removes a file, or a symbolic link itself; never a folder.
bool RemoveFile(std::string_view gamePath);

// Removes an empty folder; a symbolic link to a folder is refused.
bool RemoveEmptyFolder(std::string_view gamePath);

} // namespace platform::fs
