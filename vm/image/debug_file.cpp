/*
 * Reads the 16-byte header of a debug file and keeps its key, which pairs the file with an image,
 * and derives the file's path from the image path.
 */
#include "vm/image/debug_file.h"
#include <cstring>
#include <vector>
#include "base/bytes/byte_order.h"
#include "base/filesystem/file_ops.h"

namespace kelp3vm {

namespace {
constexpr std::int32_t kDebugFileVersion = 3;
} // namespace

bool CDebugFile::Load(const std::string& path)
{
    // No file read: key 0, the key the debugger views compare with.
    loaded_ = false;
    key_ = 0;
    if (!filesystem::FileExists(path) || filesystem::FolderExists(path))
        return true;
    std::vector<unsigned char> file;
    if (!filesystem::ReadFileToBuffer(path, file) || file.empty())
        return false;
    return LoadHeader(file.data(), file.size());
}

bool CDebugFile::LoadHeader(const unsigned char* data, std::size_t size)
{
    loaded_ = false;
    key_ = 0;
    if (!data || size < 16)
        return false;
    // The key at offset 12 is taken only after the mark, the version and the KEYC tag all match.
    if (std::memcmp(data, "JDBG", 4) != 0 || bytes::LoadI32(data + 4) != kDebugFileVersion ||
        std::memcmp(data + 8, "KEYC", 4) != 0)
        return false;
    key_ = bytes::LoadI32(data + 12);
    loaded_ = true;
    return true;
}

std::string GetDebugFilePath(const std::string& imagePath)
{
    std::string base = imagePath;
    std::size_t dot = base.rfind('.');
    // A dot followed by a backslash belongs to a folder, so "a.b\game" keeps its name and becomes
    // "a.b\game.DebugA".
    if (dot != std::string::npos && base.find('\\', dot) == std::string::npos)
        base.erase(dot);
    return base + ".DebugA";
}

} // namespace kelp3vm
