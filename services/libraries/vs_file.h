#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"

namespace vsfile {

// Small typed value files: "VSF" NUL, the int32 version 0, then tagged records
// (0 byte, 1 int32, 2 float bits, 3 NUL-terminated string) read back in order.
// A file for writing is built in memory and written whole at close.
class CVSFile {
public:
    enum Tag : unsigned char { kByte = 0, kInt = 1, kFloat = 2, kString = 3 };

    CVSFile() = default;
    ~CVSFile();
    CVSFile(const CVSFile&) = delete;
    CVSFile& operator=(const CVSFile&) = delete;

    bool OpenWrite(const std::string& path);
    bool OpenRead(const std::string& path);
    // Writes a file opened for writing; on failure stays in write mode.
    bool Close();

    bool AppendByte(std::int32_t value);
    bool AppendInt(std::int32_t value);
    bool AppendFloat(float value);
    bool AppendString(const char* text);

    // Each takes one tag byte, which stays consumed when it is of another type.
    bool ReadByte(std::int32_t& value);
    bool ReadInt(std::int32_t& value);
    bool ReadFloat(float& value);
    bool ReadString(std::string& text);

    bool IsWriting() const { return writing_; }
    bool IsReading() const { return reading_; }

private:
    bool AppendTag(Tag tag, std::size_t valueSize);
    bool ReadTag(Tag tag);

    std::unique_ptr<fileimage::CFileImageMaker> maker_;
    std::vector<unsigned char> readBuffer_;
    std::unique_ptr<fileimage::CFileImageAnalyser> analyser_;
    bool writing_ = false;
    bool reading_ = false;
    std::string path_;
};

} // namespace vsfile

// The VSFile component as the main system lists it, with its script library
// "VSFile": 0 open for writing, 1 open for reading, 2 close, 3 to 6 append
// byte, int, float, string, 7 to 10 read them.
extern const ComponentDescriptor kVSFileComponent;
// The slot's object without a reference added, or null.
vsfile::CVSFile* GetVSFileComponent();
