/*
 * Checks the frame around saved data: a tag and version, followed either by plain values or by a
 * zlib-packed payload with its sizes. Good files are built in memory with CFileImageMaker and read
 * back through CFileImageAnalyser. The rejection tests then alter headers or single fields of a
 * good file. They also require that a failed read leaves the caller's version or output buffer as
 * it was.
 */
#include "base/fileimage/save_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/zlib/zlib_object.h"

namespace fileimage {
namespace {

using Bytes = std::vector<unsigned char>;

// Owns one reference to each object and releases both at the end of the scope, also when an ASSERT
// leaves the test early.
struct Zlib {
    ICompressor* compressor = static_cast<ICompressor*>(CreateZlibObject(guids::ZlibCompressorDefault));
    IDecompressor* decompressor = CreateZlibDecompressor();
    ~Zlib()
    {
        compressor->Release();
        decompressor->Release();
    }
};

// The values repeat every 13 bytes, so the data packs well. The length of 5000 matters to the
// damage cases, which use 4999 and 5001.
Bytes Payload()
{
    Bytes p;
    for (int i = 0; i < 5000; ++i)
        p.push_back(static_cast<unsigned char>(i * 7 % 13));
    return p;
}

// With a three-letter tag the layout is: tag and NUL at 0, version at 4, unpacked size at 8,
// packed size at 12, zlib stream from 16.
Bytes PackedFile(const Bytes& payload)
{
    Zlib z;
    CFileImageMaker m;
    WriteFrameHeader(m, "QWS", 3);
    EXPECT_TRUE(WritePackedPayload(m, *z.compressor, payload.data(), payload.size()));
    return m.GetBuffer();
}

TEST(SaveFrame, PlainRoundTrip)
{
    CFileImageMaker m;
    WriteFrameHeader(m, "CSD", 2);
    m.WriteInt(42);
    const Bytes expected = {'C', 'S', 'D', 0, 2, 0, 0, 0, 42, 0, 0, 0};
    EXPECT_EQ(m.GetBuffer(), expected);

    CFileImageAnalyser a(m.GetBuffer().data(), m.GetBuffer().size());
    int version = 0;
    std::int32_t value;
    ASSERT_TRUE(ReadFrameHeader(a, "CSD", {1, 2}, version));
    EXPECT_EQ(version, 2);
    ASSERT_TRUE(a.ReadInt(value));
    EXPECT_EQ(value, 42);
}

TEST(SaveFrame, PackedRoundTrip)
{
    for (const Bytes& payload : {Payload(), Bytes{}}) {
        const Bytes file = PackedFile(payload);
        Zlib z;
        CFileImageAnalyser a(file.data(), file.size());
        int version = 0;
        // Starts non-empty so that the empty payload proves the old content is replaced.
        Bytes out = {9};
        ASSERT_TRUE(ReadFrameHeader(a, "QWS", {3}, version));
        ASSERT_TRUE(ReadPackedPayload(a, *z.decompressor, out)) << payload.size();
        EXPECT_EQ(out, payload);
        EXPECT_EQ(a.GetRemaining(), 0u);
    }
}

// Overwrites four bytes in place, lowest byte first; 4999, or 0x1387, becomes 87 13 00 00. The
// vector must already reach at + 3. The cast to unsigned keeps the shifts well defined for
// negative values.
void PutInt(Bytes& b, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST(SaveFrame, RejectsBadHeaders)
{
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"wrong tag", {'Q', 'W', 'X', 0, 3, 0, 0, 0}},
        {"tag prefix", {'Q', 'W', 0, 3, 0, 0, 0}},
        {"longer tag", {'Q', 'W', 'S', 'S', 0, 3, 0, 0, 0}},
        {"unknown version", {'Q', 'W', 'S', 0, 4, 0, 0, 0}},
        {"short version", {'Q', 'W', 'S', 0, 3, 0, 0}},
        {"no NUL", {'Q', 'W', 'S'}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        CFileImageAnalyser a(c.bytes.data(), c.bytes.size());
        int version = -1;
        EXPECT_FALSE(ReadFrameHeader(a, "QWS", {3}, version)) << c.name;
        // The version is written only when the whole header is accepted.
        EXPECT_EQ(version, -1) << c.name;
    }
}

TEST(SaveFrame, RejectsLyingOrDamagedPackedPayloads)
{
    const Bytes payload = Payload();
    const Bytes good = PackedFile(payload);
    // The 16 bytes taken off are the header and the two sizes.
    const std::int32_t packed = static_cast<std::int32_t>(good.size() - 16);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // The size cases rewrite one field and leave the stream intact. Deflate expands at most about
    // 1032 to 1, so packed * 1033 cannot be genuine. With 4999 the stream holds one byte too many,
    // with 5001 one too few.
    const Case cases[] = {
        {"negative unpacked size", [](Bytes& b) { PutInt(b, 8, -1); }},
        {"negative packed size", [](Bytes& b) { PutInt(b, 12, -5); }},
        {"packed size past the end", [packed](Bytes& b) { PutInt(b, 12, packed + 1); }},
        {"unpacked size above the cap", [](Bytes& b) { PutInt(b, 8, 0x7FFFFFFF); }},
        {"unpacked size above the ratio", [packed](Bytes& b) { PutInt(b, 8, packed * 1033); }},
        {"unpacked size too small", [](Bytes& b) { PutInt(b, 8, 4999); }},
        {"stream ends short of the unpacked size", [](Bytes& b) { PutInt(b, 8, 5001); }},
        {"stream cut short",
         [packed](Bytes& b) {
             // The size is lowered along with the data, so the field still matches the file and
             // only the decompressor can notice the missing end.
             PutInt(b, 12, packed - 3);
             b.erase(b.end() - 3, b.end());
         }},
        {"stream damaged in the middle", [](Bytes& b) { b[16 + 20] ^= 0x55; }},
        {"sizes cut off", [](Bytes& b) { b.erase(b.begin() + 14, b.end()); }},
    };
    for (const Case& c : cases) {
        Bytes file = good;
        c.damage(file);
        Zlib z;
        CFileImageAnalyser a(file.data(), file.size());
        int version;
        Bytes out = {1, 2, 3};
        // Every damage starts at byte 8 or later, so the header must still read.
        ASSERT_TRUE(ReadFrameHeader(a, "QWS", {3}, version)) << c.name;
        EXPECT_FALSE(ReadPackedPayload(a, *z.decompressor, out)) << c.name;
        EXPECT_EQ(out, (Bytes{1, 2, 3})) << c.name;
    }
}

} // namespace
} // namespace fileimage
