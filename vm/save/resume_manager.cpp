/*
 * Routes each call by name alone: memory names go to the slot map, where the folder plays no part,
 * and other names to a path built by MakePath. The compress flags count only for files, so a file
 * must be loaded with the same flag it was saved with. Copy runs Load and then Save, converting
 * between the two forms on the way.
 */
#include "vm/save/resume_manager.h"

#include <system_error>

#include "base/common/path.h"
#include "base/filesystem/file_ops.h"
#include "platform/fs/entry_ops.h"
#include "vm/save/memory_file.h"
#include "vm/save/memory_file_compress.h"

namespace kelp3vm {

bool CResumeManager::IsMemoryName(const std::string& name) { return name.compare(0, 8, "<memory>") == 0; }

std::string CResumeManager::MakePath(const std::string& folder, const std::string& name)
{
    return common::AddBackslashIfMissing(folder) + name;
}

bool CResumeManager::Save(const std::string& folder, const std::string& name, CWriteFile& writer, bool compress)
{
    const int size = writer.GetPosition();
    if (IsMemoryName(name)) {
        const unsigned char* data = writer.GetData();
        // A save under a used name replaces the old block; size 0 leaves an empty slot that Exists
        // still reports.
        slots_[name] = size > 0 ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
        return true;
    }
    const std::string path = MakePath(folder, name);
    if (compress)
        return compress_.Write(path, writer.GetData(), size);
    return writer.SaveToFile(path);
}

bool CResumeManager::Load(const std::string& folder, const std::string& name, CReadFile& reader, bool decompress)
{
    if (IsMemoryName(name)) {
        const auto it = slots_.find(name);
        if (it == slots_.end())
            return false;
        return reader.SetData(it->second.data(), static_cast<int>(it->second.size()));
    }
    const std::string path = MakePath(folder, name);
    if (decompress) {
        // A file that unpacks to nothing counts as a failed load.
        if (!compress_.Read(path, reader) || reader.GetSize() <= 0)
            return false;
        return reader.SetPosition(0);
    }
    return reader.LoadFile(path);
}

bool CResumeManager::Exists(const std::string& folder, const std::string& name)
{
    if (IsMemoryName(name))
        return slots_.count(name) != 0;
    return filesystem::FileExists(MakePath(folder, name));
}

bool CResumeManager::Delete(const std::string& folder, const std::string& name)
{
    if (IsMemoryName(name)) {
        slots_.erase(name);
        return true;
    }
    const std::string path = MakePath(folder, name);
    // A missing file counts as deleted, as a missing slot does above.
    if (!filesystem::FileExists(path))
        return true;
    return platform::fs::RemoveFile(path);
}

bool CResumeManager::Copy(const std::string& folder, const std::string& destination, const std::string& source)
{
    const bool fromMemory = IsMemoryName(source);
    const bool toMemory = IsMemoryName(destination);
    CReadFile reader;
    // Unpacks only from file to memory, and Save below packs only from memory to file. Between two
    // files the stored bytes pass through unchanged, so a compressed save stays compressed.
    if (!Load(folder, source, reader, !fromMemory && toMemory))
        return false;
    CWriteFile writer;
    if (!writer.Write(reader.GetData(), reader.GetSize()))
        return false;
    return Save(folder, destination, writer, fromMemory && !toMemory);
}

} // namespace kelp3vm
