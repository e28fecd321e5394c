#pragma once
#include <cstdint>
#include <string>

namespace kelp3vm {

// The header of the debug-information file next to the image.
class CDebugFile {
public:
    virtual ~CDebugFile() = default;

    // Reads the header at a game path; true also when there is no such file.
    bool Load(const std::string& path);
    // Header bytes already in memory (what Load checks after reading the file).
    bool LoadHeader(const unsigned char* data, std::size_t size);

    bool IsLoaded() const { return loaded_; }
    std::int32_t GetKey() const { return key_; }
    // Loaded and paired with the image by its key.
    bool IsDebugMode(std::int32_t imageKey) const { return loaded_ && key_ == imageKey; }

private:
    std::int32_t key_ = 0;
    bool loaded_ = false;
};

// The image path without its extension, followed by ".DebugA".
std::string GetDebugFilePath(const std::string& imagePath);

} // namespace kelp3vm
