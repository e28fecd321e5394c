#pragma once
// Shared fixtures of the archive tests: a game folder as the base folder, and
// a capture of the developer output.
#include <string>
#include <vector>

#include "base/debug/debug_print.h"
#include "base/filesystem/base_folder.h"
#include "platform/fs/native_path.h"
#include "tests/support/test_support.h"
#include "tools/qvkpack/qvk_writer.h"

namespace qvktest {

inline std::vector<std::string>& DebugLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureDebugLine(const char* text) { DebugLines().push_back(text); }

inline std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Entries (name, content) as one archive made by the project's writer.
inline std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries, bool rebuilt = true)
{
    qvkpack::CArchiveWriter writer;
    writer.SetRebuilt(rebuilt);
    for (const auto& [name, content] : entries)
        writer.AddBytes(name, Bytes(content));
    std::vector<unsigned char> image;
    std::string error;
    writer.Build(image, error);
    return {image.begin(), image.end()};
}

inline std::string RawArchive(const std::vector<qvkpack::TableRecord>& records, const std::string& data,
                              std::int32_t count = -1, std::int32_t rebuiltMark = 1)
{
    const auto image =
        qvkpack::BuildArchiveImage(rebuiltMark, qvkpack::EncodeEntryTable(records),
                                   count < 0 ? static_cast<std::int32_t>(records.size()) : count, Bytes(data));
    return {image.begin(), image.end()};
}

// The temporary game folder is the base folder while the fixture lives; developer output is kept.
class GameFolder {
public:
    GameFolder() : previous_(filesystem::GetBaseFolder())
    {
        filesystem::SetBaseFolder(platform::fs::FromNativePath(folder_.Path()));
        DebugLines().clear();
        SetDebugLogSink(&CaptureDebugLine);
    }
    ~GameFolder()
    {
        SetDebugLogSink(nullptr);
        filesystem::SetBaseFolder(previous_);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    void Write(const std::string& name, const std::string& bytes) const { folder_.Write(name, bytes); }
    std::string GamePath(const std::string& name) const { return platform::fs::FromNativePath(folder_.Join(name)); }

private:
    testsupport::TempFolder folder_;
    std::string previous_;
};

} // namespace qvktest
