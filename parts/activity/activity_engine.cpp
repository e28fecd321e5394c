/*
 * Turns an activity name into the place its bytes are read from or written to. Exists and ReadFile
 * search in the same order, loose file before archive, so a loose file hides an archive entry
 * while developing. What ReadFile delivers is still packed; unpacking is left to the caller.
 */
#include "parts/activity/activity_engine.h"

#include "base/common/path.h"
#include "base/component/ref_ptr.h"
#include "base/debug/debug_print.h"
#include "base/filesystem/file_ops.h"
#include "base/interfaces/memory.h"
#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace partsengine {
namespace {

constexpr const char* kExtension = ".pact";

// A stem that names a file of the folder itself: not empty, no separator or
// drive, and not a step up.
bool IsPlainStem(const std::string& stem)
{
    if (stem.empty() || stem == "." || stem == "..")
        return false;
    for (platform::text::CSjisCursor c(stem); !c.AtEnd(); c.Next()) {
        // The second byte of a Shift-JIS character can equal a backslash (0x95 0x5C is one
        // character), so only single bytes are tested as separators.
        if (c.IsDoubleByte())
            continue;
        const char b = c.Byte();
        if (b == '\\' || b == '/' || b == ':')
            return false;
    }
    return true;
}

} // namespace

std::string CActivityEngine::LoosePath(const std::string& stem) const
{
    return files_.Folder() + "\\" + stem + kExtension;
}

bool CActivityEngine::Exists(const std::string& name) const
{
    if (files_.IsDevelopment() &&
        filesystem::FileExists(LoosePath(common::ToLowerASCII(common::RemoveExtension(name)))))
        return true;
    IQVKFile* archive = files_.Archive();
    return archive && archive->Exist(name.c_str());
}

bool CActivityEngine::ReadFile(const std::string& name, std::vector<unsigned char>& bytes) const
{
    bytes.clear();
    if (files_.IsDevelopment()) {
        const std::string path = LoosePath(common::ToLowerASCII(common::RemoveExtension(name)));
        // A loose file that exists decides the result: if reading it fails, the archive is not
        // tried.
        if (filesystem::FileExists(path))
            return filesystem::ReadFileToBuffer(path, bytes);
    }
    IQVKFile* archive = files_.Archive();
    if (!archive)
        return false;
    const auto entry = RefPtr<IMemory>::Adopt(archive->Load(name.c_str()));
    if (!entry) {
        DebugPrint(platform::text::Sjis("アクティビティファイルが存在しません【%s】"), name.c_str());
        return false;
    }
    const unsigned char* data = entry->GetData();
    const int size = entry->GetSize();
    // An empty entry still succeeds, with no bytes; only a missing entry or archive fails here.
    if (size > 0 && data)
        bytes.assign(data, data + size);
    return true;
}

bool CActivityEngine::WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    const std::string stem = common::RemoveExtension(name);
    // The test runs on the stem without its extension, as that is the text LoosePath joins to the
    // folder.
    if (!files_.IsDevelopment() || !IsPlainStem(stem))
        return false;
    // The folder is made on the first write, as the engine's other writers make theirs.
    return filesystem::WriteBufferToFileMakingFolder(bytes, LoosePath(stem), {});
}

} // namespace partsengine
