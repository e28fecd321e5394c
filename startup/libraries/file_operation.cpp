/*
 * Serves file and folder operations to scripts by number. CallFileOperationFunction checks the
 * number, Run picks the helper, and the helpers read their arguments as raw words: Text turns a
 * string object into a std::string, other words are pointers to write results through. No state is
 * kept, so each call stands alone.
 */
#include "startup/libraries/file_operation.h"

#include <vector>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "base/filesystem/find_file.h"
#include "base/interfaces/string.h"
#include "base/interfaces/vm_array.h"
#include "platform/fs/entry_ops.h"

namespace fileoperation {

// Works depth first, as a folder can be removed only once it is empty. The first failure stops
// everything, and whatever was deleted before it stays deleted.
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
        // A link is removed as an entry of this folder; only a real subfolder is entered by the
        // recursive call.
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

// A null object and a null text both become an empty string, so the helpers need no null checks
// for their paths.
std::string Text(std::intptr_t word)
{
    auto* string = reinterpret_cast<IString*>(word);
    const char* text = string ? string->Get() : nullptr;
    return text ? text : "";
}

// The first entry the search finds decides, as with any folder search.
bool Exists(const std::string& path, bool folder)
{
    filesystem::CFindFile find;
    std::string name;
    return find.FindFirst(path, name) && find.IsDirectory() == folder;
}

// args[0] is the path and args[1] to args[7] are optional outputs, from year to second. They are
// zeroed before the lookup, so a failure leaves zeros rather than old values.
bool FileTime(const std::intptr_t* args, platform::fs::FileTimeKind kind)
{
    std::int32_t* out[7];
    for (int i = 0; i < 7; ++i) {
        out[i] = reinterpret_cast<std::int32_t*>(args[1 + i]);
        if (out[i])
            *out[i] = 0;
    }
    platform::fs::LocalTime time;
    if (!platform::fs::GetFileTime(Text(args[0]), kind, time))
        return false;
    const int fields[7] = {time.year, time.month, time.day, time.dayOfWeek, time.hour, time.minute, time.second};
    for (int i = 0; i < 7; ++i)
        if (out[i])
            *out[i] = fields[i];
    return true;
}

// A folder or a missing path writes 0 and returns false, which tells it apart from an empty file:
// 0 and true.
bool Size(const std::intptr_t* args)
{
    const std::string path = Text(args[0]);
    auto* out = reinterpret_cast<std::int32_t*>(args[1]);
    const bool file = Exists(path, false);
    if (out)
        *out = file ? filesystem::GetFileSizeByName(path) : 0;
    return file;
}

// The source is read completely into memory before the destination is written, so a failed read
// leaves the destination untouched.
bool Copy(const std::string& destination, const std::string& source)
{
    std::vector<unsigned char> bytes;
    return filesystem::ReadFileToBuffer(source, bytes) && filesystem::WriteBufferToFile(bytes, destination);
}

bool ListIntoArray(const std::intptr_t* args, bool folders)
{
    const std::string folder = Text(args[0]);
    auto* array = reinterpret_cast<IVMArray*>(args[1]);
    std::vector<std::string> names;
    if (folders)
        filesystem::ListSubfolders(folder, names);
    else
        filesystem::ListFiles(folder, names);
    // The array gets one dimension with one element per name; an empty folder asks for a count of
    // 0.
    const int count = static_cast<int>(names.size());
    if (!array || !array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        IString* element = array->GetString(i);
        if (!element)
            return false;
        element->Set(names[static_cast<std::size_t>(i)].c_str());
    }
    return true;
}

// The order of path arguments matters for function 2: the destination comes first, then the
// source.
bool Run(int function, const std::intptr_t* args)
{
    using platform::fs::FileTimeKind;
    switch (function) {
    case 0: return Exists(Text(args[0]), false);
    case 1: return platform::fs::RemoveFile(Text(args[0]));
    case 2: return Copy(Text(args[0]), Text(args[1]));
    case 3: return FileTime(args, FileTimeKind::Creation);
    case 4: return FileTime(args, FileTimeKind::LastAccess);
    case 5: return FileTime(args, FileTimeKind::LastWrite);
    case 6: return Size(args);
    case 7: return Exists(Text(args[0]), true);
    case 8: return filesystem::CreateDirectoryTree(Text(args[0]));
    case 9: return fileoperation::CDeleteFolder().Delete(Text(args[0]));
    case 10: return ListIntoArray(args, false);
    case 11: return ListIntoArray(args, true);
    default: return false;
    }
}

} // namespace

// The return value tells whether the number exists, and *result whether the operation worked: a
// failed delete returns true with *result 0. A new function needs both a case in Run and a higher
// limit here.
bool CallFileOperationFunction(int function, std::intptr_t* args, std::intptr_t* result)
{
    if (function < 0 || function > 11)
        return false;
    *result = Run(function, args) ? 1 : 0;
    return true;
}
