/*
 * Checks the unpacking of zlib streams whose size is known beforehand, along with the checksum and
 * the size limits around it. The streams come from zlib's own compress, which makes zlib the
 * reference. InflateExactly has one form that fills a caller's buffer and one that fills a vector
 * under a cap, optionally with a given decompressor; both succeed only if the stream yields
 * precisely the declared size.
 */
#include "base/zlib/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "base/zlib/zlib_object.h"

namespace {

using Bytes = std::vector<unsigned char>;

// On entry to compress, size holds the room in the buffer, and afterwards the real length of the
// stream, to which the buffer is then cut.
Bytes Pack(const Bytes& input)
{
    uLongf size = compressBound(static_cast<uLong>(input.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, input.data(), static_cast<uLong>(input.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(InflateExactly, FillsExactlyTheDeclaredSizeOrFails)
{
    const Bytes input(4000, 'z');
    const Bytes stream = Pack(input);
    Bytes damaged = stream;
    damaged[damaged.size() / 2] ^= 0x55;
    // A zlib stream ends in a four-byte Adler-32 value, so losing three bytes leaves the deflate
    // data whole and only the check value incomplete.
    const Bytes truncated(stream.begin(), stream.end() - 3);

    struct Case {
        const char* what;
        const Bytes* packed;
        std::size_t size;
        bool ok;
    } cases[] = {
        {"exact", &stream, 4000, true},
        {"stream ends short of the size", &stream, 4001, false},
        {"stream longer than the size", &stream, 3999, false},
        {"truncated stream", &truncated, 4000, false},
        {"damaged stream", &damaged, 4000, false},
    };
    IDecompressor* decompressor = CreateZlibDecompressor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(c.size + 1, 0xEE);
        EXPECT_EQ(nutria::InflateExactly(c.packed->data(), c.packed->size(), out.data(), c.size), c.ok);
        EXPECT_EQ(out.back(), 0xEE); // never written past the size
        // Runs the vector form without and with a decompressor object, and both must agree. The
        // cast gives the two list elements one type, which the braced list needs.
        for (IDecompressor* through : {static_cast<IDecompressor*>(nullptr), decompressor}) {
            Bytes kept{1, 2, 3};
            EXPECT_EQ(nutria::InflateExactly(c.packed->data(), c.packed->size(), c.size, 1 << 20, kept, through), c.ok);
            // On failure the vector keeps its old 1, 2, 3; the cap of 1 << 20 is above all sizes
            // here and plays no part.
            EXPECT_EQ(kept, c.ok ? input : Bytes({1, 2, 3}));
        }
    }
    decompressor->Release();
}

// The frame is read apart from the deflate data: its header and check value
// are refused as zlib itself would refuse them.
TEST(InflateExactly, RefusesABadFrame)
{
    Bytes input(70000);
    // The term i / 300 shifts the pattern every 300 bytes, so the data does not simply repeat, and
    // 70000 bytes also exceed deflate's 32 KB window.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<unsigned char>(i * 7 + i / 300);
    const Bytes stream = Pack(input);
    // Works on a copy, so each case starts from the intact stream.
    auto changed = [&](std::size_t at, unsigned char mask) {
        Bytes b = stream;
        b[at] ^= mask;
        return b;
    };
    Bytes dictionary = stream;
    // Sets the preset dictionary bit, keeps the two level bits and clears the five check bits.
    dictionary[1] = static_cast<unsigned char>((stream[1] & 0xC0) | 0x20);
    // Makes the header a multiple of 31 again, so that the dictionary bit alone is the ground for
    // refusal. From 0x78 0xA0, 30880 % 31 is 4, so 27 is added and the byte becomes 0xBB. The
    // outer % 31 adds nothing when the remainder is already 0.
    dictionary[1] = static_cast<unsigned char>(dictionary[1] + (31 - (dictionary[0] * 256 + dictionary[1]) % 31) % 31);
    const struct {
        const char* what;
        Bytes packed;
    } cases[] = {
        {"check value", changed(stream.size() - 1, 0x01)},
        {"header check", changed(1, 0x01)},
        {"method", changed(0, 0x01)},
        {"preset dictionary", dictionary},
    };
    Bytes out(input.size());
    // The intact stream has to pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(nutria::InflateExactly(stream.data(), stream.size(), out.data(), out.size()));
    EXPECT_EQ(out, input);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(nutria::InflateExactly(c.packed.data(), c.packed.size(), out.data(), out.size()));
    }
}

TEST(Adler32, MatchesZlib)
{
    // All 0xFF gives the largest sums between reductions.
    for (unsigned char fill : {0x00, 0xFF, 0x5A}) {
        Bytes data(20000, fill);
        for (std::size_t i = 0; fill == 0x5A && i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(i * 131 + (i >> 5));
        // zlib sums at most 5552 bytes before it reduces; 11104 is twice that and 11120 is 16
        // more. The lengths around 16 and 5552 test the edges of such blocks.
        for (std::size_t n : {0, 1, 15, 16, 17, 5551, 5552, 5553, 11104, 11120, 20000}) {
            SCOPED_TRACE(n);
            EXPECT_EQ(nutria::Adler32(1, data.data(), n), adler32(1, data.data(), static_cast<uInt>(n)));
            // Starts from a value other than 1, as when a checksum goes on from earlier data; the
            // % 65521 keeps it below the Adler modulus.
            EXPECT_EQ(nutria::Adler32(0x12345678u % 65521, data.data(), n),
                      adler32(0x12345678u % 65521, data.data(), static_cast<uInt>(n)));
        }
    }
}

TEST(InflateExactly, EmptyStreamsAndSizes)
{
    // Even empty input packs to a stream with header and check value, which is why size 0 succeeds
    // here while a stream of no bytes fails below.
    const Bytes stream = Pack({});
    Bytes out{9};
    EXPECT_TRUE(nutria::InflateExactly(stream.data(), stream.size(), 0, 0, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(nutria::InflateExactly(stream.data(), stream.size(), nullptr, 0));
    EXPECT_FALSE(nutria::InflateExactly(nullptr, 0, nullptr, 0));
    EXPECT_FALSE(nutria::InflateExactly(nullptr, 0, 0, 0, out));
}

TEST(InflateExactly, ImplausibleSizesAreRefusedBeforeInflating)
{
    // A stream that really holds that much: refused all the same when the declared size is past a cap.
    const Bytes input(1 << 20, 0);
    const Bytes stream = Pack(input);
    Bytes out;
    // The cap is inclusive: a cap equal to the size passes, and one byte less refuses.
    EXPECT_TRUE(nutria::InflateExactly(stream.data(), stream.size(), input.size(), input.size(), out));
    EXPECT_FALSE(nutria::InflateExactly(stream.data(), stream.size(), input.size(), input.size() - 1, out));

    // Deflate expands by at most about 1032 to 1, so 10 packed bytes may claim up to 10320 bytes.
    EXPECT_TRUE(nutria::IsPlausibleInflatedSize(1032 * 10, 10, SIZE_MAX));
    EXPECT_FALSE(nutria::IsPlausibleInflatedSize(1032 * 10 + 1, 10, SIZE_MAX));
    EXPECT_FALSE(nutria::IsPlausibleInflatedSize(1, 0, SIZE_MAX));
    // 1032 * UINT64_MAX does not fit in 64 bits, and the check must not wrap round and refuse.
    EXPECT_TRUE(nutria::IsPlausibleInflatedSize(UINT64_MAX, UINT64_MAX, UINT64_MAX));
    // The check comes first: no allocation of 2^40 bytes is tried.
    Bytes tiny{1};
    // Four packed bytes allow at most 4128, far below 2^40; with the cap wide open it is the ratio
    // that refuses.
    EXPECT_FALSE(nutria::InflateExactly(stream.data(), 4, std::size_t(1) << 40, SIZE_MAX, tiny));
    EXPECT_EQ(tiny, Bytes{1});
}

} // namespace
