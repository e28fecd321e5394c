#pragma once
#include "base/component/component_descriptor.h"
#include <cstdint>
#include <string>
#include <vector>

namespace textfilewriter {

// The TextFileWriter library's one writer; made by the library's first open.
// The text is kept until close and then written whole through a
// temporary file, so an interrupted run never leaves a half-written file.
class CTextFileWriter {
public:
    CTextFileWriter() = default;
    ~CTextFileWriter();
    CTextFileWriter(const CTextFileWriter&) = delete;
    CTextFileWriter& operator=(const CTextFileWriter&) = delete;

    // Closes the current file, then creates or empties path; false when it cannot be written.
    bool Open(const std::string& path);
    // Writes the text out; false, with the text kept, when that fails.
    bool Close();
    // Adds the text with every lone line feed made CR LF; false without an open file.
    bool Write(const char* text);

    bool IsOpen() const { return open_; }
    std::int32_t GetBytesWritten() const { return bytesWritten_; }

private:
    std::string path_;
    std::vector<unsigned char> text_;
    bool open_ = false;
    std::int32_t bytesWritten_ = 0;
    // Whether the last byte of the previous write was a carriage return.
    bool lastWasCR_ = false;
};

} // namespace textfilewriter

// Deletes the writer, when one exists, and clears its slot.
void DeleteTextFileWriter();
// The writer, or null while none was made.
textfilewriter::CTextFileWriter* GetTextFileWriter();
// The writer as the main system lists it: its creation and release both
// delete a writer left over, and its script library "TextFileWriter" (0 open,
// 1 close, 2 write) makes one on demand.
extern const ComponentDescriptor kTextFileWriterComponent;
