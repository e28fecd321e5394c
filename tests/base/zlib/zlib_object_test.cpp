/*
 * Packs byte buffers with compressors picked by GUID, expands them again with a decompressor and
 * compares the bytes. Two generated inputs, one repetitive and one close to random, plus an empty
 * one cover both ends of compressibility. Compressors, decompressors and the IMemory blocks that
 * Compress returns are reference counted, so each test calls Release on what it obtained. The
 * later tests feed the decompressor broken streams and wrong buffer sizes.
 */
#include "base/zlib/zlib_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The literal is 20 characters long, so i % 20 wraps exactly at its end and the output repeats
// every 20 bytes, which packs very well.
Bytes Text(int n)
{
    Bytes b;
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>("the quick brown fox "[i % 20]));
    return b;
}

// A fixed seed gives the same bytes on each run. The top byte is taken because the low bits of
// this kind of generator repeat after short periods and would compress.
Bytes Noise(int n)
{
    Bytes b;
    std::uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        b.push_back(static_cast<unsigned char>(x >> 24));
    }
    return b;
}

// The cast is unchecked, so id must name a compressor; a null result stays null.
ICompressor* Compressor(const GUID& id) { return static_cast<ICompressor*>(CreateZlibObject(id)); }

TEST(ZlibObject, UnknownGuidGivesNothingAndDecompressorsAreDistinct)
{
    EXPECT_EQ(CreateZlibObject(MakeGUID("00000000-0000-0000-0000-000000000000")), nullptr);
    IInterface* a = CreateZlibObject(guids::ZlibDecompressor);
    IInterface* b = CreateZlibObject(guids::ZlibDecompressor);
    ASSERT_NE(a, nullptr);
    // Both objects are still alive here, so different addresses prove that no shared instance is
    // handed out.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Release(), 0);
    EXPECT_EQ(b->Release(), 0);
}

TEST(ZlibObject, EveryLevelRoundTrips)
{
    const GUID levels[] = {guids::ZlibCompressorDefault, guids::ZlibCompressorFast, guids::ZlibCompressorBest,
                           guids::ZlibCompressorStore};
    // One decompressor serves all twelve streams (three inputs, four levels), so state left from
    // one stream would spoil the next.
    IDecompressor* d = CreateZlibDecompressor();
    for (const Bytes& input : {Text(10000), Noise(4096), Bytes{}}) {
        for (const GUID& level : levels) {
            ICompressor* c = Compressor(level);
            ASSERT_NE(c, nullptr);
            IMemory* packed = c->Compress(input.data(), static_cast<int>(input.size()));
            ASSERT_NE(packed, nullptr);
            EXPECT_GT(packed->GetSize(), 0); // an empty input still gives a stream
            EXPECT_LE(packed->GetSize(), 2 * static_cast<int>(input.size()) + 1024);
            Bytes out(input.size());
            // data() of an empty vector may be null, so the empty case passes a real address with
            // size 0.
            unsigned char spare = 0;
            EXPECT_TRUE(d->Decompress(out.empty() ? &spare : out.data(), static_cast<int>(out.size()),
                                      packed->GetData(), packed->GetSize()));
            EXPECT_EQ(out, input);
            packed->Release();
            c->Release();
        }
    }
    d->Release();
}

TEST(ZlibObject, BestPacksNoLargerThanFast)
{
    const Bytes input = Text(50000);
    ICompressor* fast = Compressor(guids::ZlibCompressorFast);
    ICompressor* best = Compressor(guids::ZlibCompressorBest);
    IMemory* a = fast->Compress(input.data(), static_cast<int>(input.size()));
    IMemory* b = best->Compress(input.data(), static_cast<int>(input.size()));
    // Equality is allowed, since both levels may reach the same size on such regular text.
    EXPECT_LE(b->GetSize(), a->GetSize());
    a->Release();
    b->Release();
    fast->Release();
    best->Release();
}

TEST(ZlibObject, DecompressRejectsDamagedAndOversizedStreams)
{
    const Bytes input = Text(3000);
    ICompressor* c = Compressor(guids::ZlibCompressorDefault);
    IMemory* packed = c->Compress(input.data(), static_cast<int>(input.size()));
    Bytes stream(packed->GetData(), packed->GetData() + packed->GetSize());
    packed->Release();
    c->Release();

    IDecompressor* d = CreateZlibDecompressor();
    Bytes out(input.size());
    Bytes damaged = stream;
    damaged[damaged.size() / 2] ^= 0xFF;
    EXPECT_FALSE(d->Decompress(out.data(), int(out.size()), damaged.data(), int(damaged.size())));
    EXPECT_FALSE(d->Decompress(out.data(), int(out.size()) - 1, stream.data(), int(stream.size())));
    // The last four bytes of a zlib stream are its Adler-32 checksum, so here the data is whole
    // but cannot be verified.
    EXPECT_FALSE(d->Decompress(out.data(), int(out.size()), stream.data(), int(stream.size()) - 4));
    EXPECT_FALSE(d->Decompress(out.data(), -1, stream.data(), int(stream.size())));
    // The same object must still work after the four failures above.
    EXPECT_TRUE(d->Decompress(out.data(), int(out.size()), stream.data(), int(stream.size())));
    d->Release();
}

TEST(ZlibObject, DecompressReportsTheSizeItProduced)
{
    const Bytes input = Text(3000);
    ICompressor* c = Compressor(guids::ZlibCompressorDefault);
    IMemory* packed = c->Compress(input.data(), static_cast<int>(input.size()));
    IDecompressor* d = CreateZlibDecompressor();

    // A failed call still reports what it wrote: 1000 bytes when the room runs out, all 3000 when
    // just the checksum is missing.
    struct Case {
        const char* what;
        int room;
        int sourceCut;
        bool ok;
        int produced;
    } cases[] = {
        {"exact room", 3000, 0, true, 3000},       {"more room than the stream fills", 5000, 0, true, 3000},
        {"too little room", 1000, 0, false, 1000}, {"checksum cut off", 3000, 4, false, 3000},
        {"negative room", -1, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Bytes out(5000, 0xAA);
        // No case expects -7, so a call that leaves the output unset is noticed.
        int produced = -7;
        EXPECT_EQ(
            d->DecompressWithSize(out.data(), k.room, packed->GetData(), packed->GetSize() - k.sourceCut, produced),
            k.ok);
        EXPECT_EQ(produced, k.produced);
        if (k.ok) {
            EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin()));
        }
    }
    packed->Release();
    c->Release();
    d->Release();
}

} // namespace
