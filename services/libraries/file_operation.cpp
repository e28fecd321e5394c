/*
 * Serves the FileOperation script library. Entries of kFunctions unpack the script's arguments and
 * pass them to a small helper here or straight to the file system layer, and the bool that comes
 * back is the script's result. Further outputs go through references or an array that the script
 * passes in. Recursive folder deletion is a class of its own, so C++ code can use it without going
 * through the script table.
 */
#include "services/libraries/file_operation.h"

#include <vector>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/filesystem/find_file.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "platform/fs/entry_ops.h"

namespace fileoperation {

// Works depth first: subfolders, then files, then the folder itself, because the last step needs
// an empty folder. The first failure stops the work, and whatever was removed by then stays
// removed.
bool CDeleteFolder::Delete(const std::string& path)
{
    // An empty path would list "\*", the root of the file system.
    if (path.empty() || platform::fs::IsSymbolicLink(path))
        return false;
    const std::string folder = common::AddBackslashIfMissing(path);
    std::vector<std::string> names;
    filesystem::ListSubfolders(path, names);
    for (const std::string& name : names) {
        const std::string child = folder + name;
        // A link must not go to the recursive call, which refuses links and would make the whole
        // deletion fail.
        if (platform::fs::IsSymbolicLink(child) ? !platform::fs::RemoveFile(child) : !Delete(child))
            return false;
    }
    filesystem::ListFiles(path, names);
    for (const std::string& name : names)
        if (!platform::fs::RemoveFile(folder + name))
            return false;
    return platform::fs::RemoveEmptyFolder(path);
}

} // namespace fileoperation

namespace {

// The first entry the search finds decides, as with any folder search.
bool Exists(const std::string& path, bool folder)
{
    filesystem::CFindFile find;
    std::string name;
    // One comparison serves both questions: a path naming a folder answers true for ExistFolder
    // and false for ExistFile.
    return find.FindFirst(path, name) && find.IsDirectory() == folder;
}

// Argument 0 is the path and arguments 1 to 7 receive the parts of the time. All seven are zeroed
// before the lookup, so a failure leaves zeros and not old values; a null reference is skipped.
bool FileTime(const CLibraryArgs& args, platform::fs::FileTimeKind kind)
{
    std::int32_t* out[7];
    for (int i = 0; i < 7; ++i) {
        out[i] = args.IntRef(1 + i);
        if (out[i])
            *out[i] = 0;
    }
    platform::fs::LocalTime time;
    if (!platform::fs::GetFileTime(args.Text(0), kind, time))
        return false;
    // The order here is the script's argument order: year goes to argument 1, day of week to 4,
    // second to 7.
    const int fields[7] = {time.year, time.month, time.day, time.dayOfWeek, time.hour, time.minute, time.second};
    for (int i = 0; i < 7; ++i)
        if (out[i])
            *out[i] = fields[i];
    return true;
}

// A folder or a missing path stores 0 and answers false, while an empty file stores 0 and answers
// true.
bool Size(const CLibraryArgs& args)
{
    const std::string path = args.Text(0);
    std::int32_t* out = args.IntRef(1);
    const bool file = Exists(path, false);
    if (out)
        *out = file ? filesystem::GetFileSizeByName(path) : 0;
    return file;
}

// The source is read whole into memory before the destination is written, so an unreadable source
// leaves the destination untouched.
bool Copy(const std::string& destination, const std::string& source)
{
    std::vector<unsigned char> bytes;
    return filesystem::ReadFileToBuffer(source, bytes) && filesystem::WriteBufferToFile(bytes, destination);
}

bool ListIntoArray(const CLibraryArgs& args, bool folders)
{
    const std::string folder = args.Text(0);
    auto* array = args.Ptr<IVMArray>(1);
    std::vector<std::string> names;
    if (folders)
        filesystem::ListSubfolders(folder, names);
    else
        filesystem::ListFiles(folder, names);
    const int count = static_cast<int>(names.size());
    if (!array || !array->Alloc(&count, 1))
        return false;
    // A missing element ends the loop with false; names already stored stay in the array.
    for (int i = 0; i < count; ++i) {
        IString* element = array->GetString(i);
        if (!element)
            return false;
        element->Set(names[static_cast<std::size_t>(i)].c_str());
    }
    return true;
}

// Every function is served; its result is whether the operation succeeded.
template <bool (*run)(const CLibraryArgs& a)>
constexpr LibraryHandler Served = ServeFunction<run>;

using Args = CLibraryArgs;
using platform::fs::FileTimeKind;

// The third value is the number of script arguments: 8 for the time functions is the path plus
// seven outputs. CopyFile takes the destination first.
constexpr LibraryFunction kFunctions[] = {
    {0, "ExistFile", 1, Served<[](const Args& a) { return Exists(a.Text(0), false); }>},
    {1, "DeleteFile", 1, Served<[](const Args& a) { return platform::fs::RemoveFile(a.Text(0)); }>},
    {2, "CopyFile", 2, Served<[](const Args& a) { return Copy(a.Text(0), a.Text(1)); }>},
    {3, "GetFileCreationTime", 8, Served<[](const Args& a) { return FileTime(a, FileTimeKind::Creation); }>},
    {4, "GetFileLastAccessTime", 8, Served<[](const Args& a) { return FileTime(a, FileTimeKind::LastAccess); }>},
    {5, "GetFileLastWriteTime", 8, Served<[](const Args& a) { return FileTime(a, FileTimeKind::LastWrite); }>},
    {6, "GetFileSize", 2, Served<Size>},
    {7, "ExistFolder", 1, Served<[](const Args& a) { return Exists(a.Text(0), true); }>},
    {8, "CreateFolder", 1, Served<[](const Args& a) { return filesystem::CreateDirectoryTree(a.Text(0)); }>},
    {9, "DeleteFolder", 1, Served<[](const Args& a) { return fileoperation::CDeleteFolder().Delete(a.Text(0)); }>},
    {10, "GetFileList", 2, Served<[](const Args& a) { return ListIntoArray(a, false); }>},
    {11, "GetFolderList", 2, Served<[](const Args& a) { return ListIntoArray(a, true); }>},
};

constexpr ScriptLibrary kLibrary{"FileOperation", kFunctions};

} // namespace

const ComponentDescriptor kFileOperationLibrary{"FileOperation", nullptr, nullptr, &kLibrary};
