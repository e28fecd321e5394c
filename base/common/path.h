#pragma once
#include <string>
#include <string_view>

// Splitting and joining Shift-JIS paths without breaking two-byte characters:
// only one-byte characters count as '\' or '.'. Nothing here touches the disk.
namespace common {

std::string GetLowerCaseExtension(const std::string& path); // after the last '.' of the file name, lower-cased
std::string RemoveExtension(const std::string& path);
std::string ChangeExtension(const std::string& path, const std::string& extension);
std::string GetFolderPart(const std::string& path);                 // up to and including the last '\'
std::string GetFolderPartWithoutBackslash(const std::string& path); // the same without that '\'
std::string GetFileNamePart(const std::string& path);               // after the last '\'
std::string GetFirstFolderName(const std::string& path);            // before the first '\'
std::string GetPathAfterFirstFolder(const std::string& path);       // after the first '\'
std::string AddBackslashIfMissing(const std::string& path);
std::string RemoveTrailingBackslash(const std::string& path);
std::string ToLowerASCII(const std::string& text);

// Whether a relative name stays inside the folder it is joined to: no drive,
// no root and no ".." step, '\' and '/' both counting as separators.
bool StaysInsideFolder(std::string_view name);

// Whether the last character is a one-byte '\' (not a 0x5C trail byte).
bool EndsWithBackslash(const std::string& path);

} // namespace common
