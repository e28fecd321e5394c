/*
 * Keeps one folder name for the whole process under a mutex; it is empty until set.
 */
#include "base/filesystem/base_folder.h"

#include <mutex>

namespace filesystem {
namespace {

std::mutex& Lock()
{
    // Built at first use, so calls during static initialisation work too.
    static std::mutex lock;
    return lock;
}

std::string& Folder()
{
    static std::string folder;
    return folder;
}

} // namespace

void SetBaseFolder(const std::string& folder)
{
    std::lock_guard guard(Lock());
    Folder() = folder;
}

std::string GetBaseFolder()
{
    // The copy is made while the lock is held.
    std::lock_guard guard(Lock());
    return Folder();
}

} // namespace filesystem
