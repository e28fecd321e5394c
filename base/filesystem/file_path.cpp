/*
 * Holds one path string that the setters fill from a known folder and the other methods edit or
 * split at its last backslash. The known-folder setters finish by dropping the trailing backslash,
 * and Append puts one back before the name it adds.
 */
#include "base/filesystem/file_path.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "platform/fs/user_folders.h"

namespace filesystem {
namespace {

bool IsRoot(const std::string& path)
{
    // Only ASCII letters count, whatever the locale, so a Shift-JIS lead byte is not taken for a
    // drive letter.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // "\" is the root of a game path with no drive letter, as "X:\" is with one.
    return path == "\\" || (path.size() == 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\');
}

} // namespace

void CFilePath::SetBaseFolder()
{
    path_ = GetBaseFolder();
    RemoveTrailingBackslash();
}

void CFilePath::SetModuleFile()
{
    path_ = platform::fs::ExecutablePath();
    RemoveTrailingBackslash();
}

void CFilePath::SetDocumentsFolder()
{
    path_ = platform::fs::DocumentsFolder(true);
    if (path_.empty())
        path_ = GetBaseFolder();
    RemoveTrailingBackslash();
}

void CFilePath::SetAppDataFolder()
{
    path_ = platform::fs::AppDataFolder(true);
    if (path_.empty())
        path_ = GetBaseFolder();
    RemoveTrailingBackslash();
}

void CFilePath::RemoveTrailingBackslash()
{
    // On Windows "X:" without its backslash means the current folder of that drive, so a root is
    // kept whole.
    if (!IsRoot(path_))
        path_ = common::RemoveTrailingBackslash(path_);
}

void CFilePath::AddTrailingBackslash()
{
    // An empty path stays empty, so Append("a.txt") on it gives the relative "a.txt" and not
    // "\a.txt" at the root.
    if (!path_.empty() && !common::EndsWithBackslash(path_))
        path_ += '\\';
}

void CFilePath::Append(const std::string& name)
{
    AddTrailingBackslash();
    path_ += name;
}

std::string CFilePath::GetFolder() const { return common::GetFolderPartWithoutBackslash(path_); }

std::string CFilePath::GetFileName() const { return common::GetFileNamePart(path_); }

} // namespace filesystem
