// Walks arbitrary bytes with the bounded byte-image reader and the save-file framing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/save_frame.h"
#include "base/zlib/zlib_object.h"

namespace {

// Each step reads an op byte from the input itself, then the read it names.
void Walk(const std::uint8_t* data, std::size_t size)
{
    fileimage::CFileImageAnalyser a(data, size);
    char op;
    while (a.ReadChar(op)) {
        char c;
        bool b;
        std::int16_t s;
        std::int32_t i;
        float f;
        std::string text;
        unsigned char bytes[64];
        switch (static_cast<unsigned char>(op) % 8) {
        case 0: a.ReadChar(c); break;
        case 1: a.ReadBool(b); break;
        case 2: a.ReadShort(s); break;
        case 3: a.ReadInt(i); break;
        case 4: a.ReadFloat(f); break;
        case 5: a.ReadString(text); break;
        case 6:
            if (a.ReadChar(c))
                a.ReadFixedString(static_cast<unsigned char>(c), text);
            break;
        case 7:
            if (a.ReadChar(c))
                a.ReadBytes(bytes, static_cast<unsigned char>(c) % sizeof bytes);
            break;
        }
    }
}

void Frame(const std::uint8_t* data, std::size_t size, IDecompressor& decompressor)
{
    fileimage::CFileImageAnalyser a(data, size);
    int version;
    std::vector<unsigned char> payload;
    if (fileimage::ReadFrameHeader(a, "QWS", {1, 2}, version))
        fileimage::ReadPackedPayload(a, decompressor, payload);

    // The bytes read as a bare packed payload too, so sizes and stream are reached without a header.
    fileimage::CFileImageAnalyser packed(data, size);
    fileimage::ReadPackedPayload(packed, decompressor, payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Walk(data, size);
    IDecompressor* decompressor = CreateZlibDecompressor();
    Frame(data, size, *decompressor);
    decompressor->Release();
    return 0;
}
