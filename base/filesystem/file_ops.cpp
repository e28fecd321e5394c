/*
 * Reads and writes whole files, tests for existence, and lists and creates folders on top of the
 * platform file layer. Reads go through CFile and so share its size limit, while writes go through
 * WriteFileAtomically. The existence tests and the listings rest on GetEntryInfo, where a failed
 * look-up counts as not there. No state is kept between calls, so an answer may be out of date by
 * the time it is used.
 */
#include "base/filesystem/file_ops.h"

#include <algorithm>

#include "base/common/imemory.h"
#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/filesystem/file.h"
#include "base/filesystem/find_file.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "platform/fs/file_system.h"

namespace filesystem {
namespace {

// True for "C:\" but not for "C:" or "C:\x".
bool IsDriveRoot(const std::string& path)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return path.size() == 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\';
}

// Searches folder\* and keeps the entries whose own lookup passes keep.
template <class Keep>
bool ListEntries(const std::string& folder, std::vector<std::string>& list, Keep keep)
{
    // Cleared before the search, so a folder that cannot be searched leaves an empty list and not
    // the previous one.
    list.clear();
    CFindFile find;
    std::string name;
    if (!find.FindFirst(folder + "\\*", name))
        return false;
    do {
        // These two are folders themselves and would otherwise turn up among the sub-folders,
        // sending a caller that descends round in circles.
        if (name == "." || name == "..")
            continue;
        platform::fs::EntryInfo info;
        // The look-up needs the full path, but the list gets the bare name. An entry whose look-up
        // fails, for example because it was just deleted, is left out.
        if (platform::fs::GetEntryInfo(folder + "\\" + name, info) && keep(info))
            list.push_back(name);
    } while (find.FindNext(name));
    // Sorted by byte value, so the order does not depend on the search; "B" comes before "a".
    std::sort(list.begin(), list.end());
    return true;
}

} // namespace

bool ReadFileToBuffer(const std::string& name, std::vector<unsigned char>& buffer)
{
    // Absent and Failed both become false; a caller that must tell them apart uses
    // ReadFileIfPresent.
    return ReadFileIfPresent(name, buffer) == ReadResult::Read;
}

ReadResult ReadFileIfPresent(const std::string& name, std::vector<unsigned char>& buffer,
                             platform::fs::FileStamp* stamp)
{
    // Opened first: a present file, the usual case, costs no look-up of its
    // own, and the open tells an absent one apart without a second.
    CFile file;
    bool noFile = false;
    if (file.OpenRead(name, stamp, &noFile)) {
        // The old contents are lost from here on, and a read that then fails leaves the buffer at
        // the file's size without its full data. A failed open leaves the buffer untouched.
        buffer.resize(static_cast<size_t>(file.GetSize()));
        if (file.Read(buffer.data(), file.GetSize()))
            return ReadResult::Read;
        // Reset so that the stamp does not vouch for a file whose bytes the caller never got.
        if (stamp)
            *stamp = {};
        return ReadResult::Failed;
    }
    if (stamp)
        *stamp = {};
    return noFile ? ReadResult::Absent : ReadResult::Failed;
}

IMemory* LoadFileToMemory(const std::string& name)
{
    CFile file;
    if (!file.OpenRead(name))
        return nullptr;
    // The pointer owns the object until Release, so the early return below frees it. After Release
    // the reference belongs to the caller.
    auto memory = RefPtr<IMemory>::Adopt(new common::CIMemory);
    // An empty file skips both Alloc and Read and still returns an object; null means failure
    // only.
    if (file.GetSize() > 0 && (!memory->Alloc(file.GetSize()) || !file.Read(memory->GetData(), file.GetSize())))
        return nullptr;
    return memory.Release();
}

bool WriteBufferToFile(const std::vector<unsigned char>& buffer, const std::string& name)
{
    return platform::fs::WriteFileAtomically(name, buffer.data(), buffer.size());
}

bool WriteBufferToFileIfChanged(const std::vector<unsigned char>& buffer, const std::string& name)
{
    return platform::fs::WriteFileAtomically(name, buffer.data(), buffer.size(), {.keepIfSame = true});
}

bool WriteBufferToFileMakingFolder(const std::vector<unsigned char>& buffer, const std::string& name,
                                   const platform::fs::AtomicWriteOptions& options)
{
    // A lambda because the same write may run twice, before and after the folder is made.
    const auto write = [&] { return platform::fs::WriteFileAtomically(name, buffer.data(), buffer.size(), options); };
    if (write())
        return true;
    const std::string folder = common::GetFolderPartWithoutBackslash(name);
    // An existing folder means the write failed for another reason, so it is not repeated.
    // Otherwise the result is that of the second write.
    return !FolderExists(folder) && CreateDirectoryTree(folder) && write();
}

int GetFileSizeByName(const std::string& name)
{
    CFile file;
    // A result of 0 stands for an empty file as well as for one that does not open.
    return file.OpenRead(name) ? file.GetSize() : 0;
}

bool FileExists(const std::string& name)
{
    platform::fs::EntryInfo info;
    return platform::fs::GetEntryInfo(name, info) && !info.directory;
}

bool FolderExists(const std::string& name)
{
    platform::fs::EntryInfo info;
    return platform::fs::GetEntryInfo(name, info) && info.directory;
}

bool IsSystemFile(const std::string& name)
{
    platform::fs::EntryInfo info;
    return platform::fs::GetEntryInfo(name, info) && info.system;
}

bool ListFiles(const std::string& folder, std::vector<std::string>& list)
{
    return ListEntries(folder, list, [](const platform::fs::EntryInfo& info) {
        return !info.directory && !info.hidden && !info.system;
    });
}

bool ListSubfolders(const std::string& folder, std::vector<std::string>& list)
{
    return ListEntries(folder, list, [](const platform::fs::EntryInfo& info) { return info.directory; });
}

// Makes the missing parents first by calling itself. For "a\b\c" where only "a" exists, the calls
// go down to "a", then "a\b" and "a\b\c" are made on the way back. An existing folder or an empty
// parent ends the descent.
bool CreateDirectoryTree(const std::string& folder)
{
    if (FolderExists(folder))
        return true;
    const std::string parent = common::GetFolderPartWithoutBackslash(folder);
    if (!parent.empty() && !CreateDirectoryTree(parent))
        return false;
    // A drive root cannot be made, so it counts as present even when the look-up above did not
    // find it.
    if (IsDriveRoot(folder))
        return true;
    return platform::fs::MakeDirectory(folder);
}

bool ListSubfoldersIntoArray(IString* folder, IVMArray* array)
{
    if (!folder || !array)
        return false;
    const char* text = folder->Get();
    std::vector<std::string> names;
    // The result is not tested: a folder that cannot be listed gives no names, and the array is
    // then allocated with a count of 0.
    ListSubfolders(text ? text : "", names);
    const int count = static_cast<int>(names.size());
    if (!array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* element = array->GetString(i);
        // A failure here leaves the array allocated, with the earlier elements already set.
        if (!element)
            return false;
        element->Set(names[static_cast<size_t>(i)].c_str());
    }
    return true;
}

} // namespace filesystem
