/*
 * Encodes small surfaces as QNT and checks the bytes themselves: the header fields at fixed
 * offsets, then the zlib streams behind the 68-byte header, colour first and alpha after it. The
 * stream sizes read at offsets 36 and 40 tell the tests where to inflate. The last test decodes a
 * file made from a 24-bit surface and compares its pixels, then checks which inputs the encoder
 * answers with null.
 */
#include <zlib.h>

#include <cstring>

#include "base/win32only/dib_surface.h"
#include "render/picture/encode_cg.h"
#include "tests/render/picture/picture_test_support.h"
#include "tools/cgconv/picture_writers.h"

namespace {

using namespace picturetest;

// Does no bounds check: the caller must know that four bytes exist at this offset, as the size
// check against 68 ensures in the first test.
std::int32_t IntAt(const Bytes& b, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Leaves 16 bytes of room beyond the expected size, so a stream that is slightly too long still
// inflates and shows up in the caller as a wrong size or content.
Bytes Inflate(const Bytes& file, std::size_t at, std::size_t size, std::size_t expected)
{
    Bytes out(expected + 16);
    uLongf length = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &length, file.data() + at, uLong(size)), Z_OK);
    out.resize(length);
    return out;
}

class QntEncode : public PictureTest {};

TEST_F(QntEncode, WritesTheHeaderAndOnlyTheStreamsTheSurfaceHas)
{
    struct Case {
        const char* name;
        int kind; // 0 colour and alpha, 1 colour only, 2 alpha only
        bool colour, alpha;
    } cases[] = {{"with alpha", 0, true, true}, {"no alpha", 1, true, false}, {"alpha only", 2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface source(c.kind == 0       ? Factory().CreateSurfaceWithAlpha(3, 5, 32)
                           : c.kind == 1 ? Factory().CreateSurface(3, 5, 32)
                                         : Factory().CreateAlphaSurface(3, 5));
        Fill(*source, Pattern);
        const Bytes file = cgconv::EncodeQNT(*source);
        ASSERT_GE(file.size(), 68u);
        EXPECT_EQ(std::memcmp(file.data(), "QNT", 4), 0);
        const std::int32_t expected[] = {2, 68, 0, 0, 3, 5, 24, 1};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(IntAt(file, 4 + 4 * std::size_t(i)), expected[i]) << "field " << i;
        const std::int32_t colourSize = IntAt(file, 36), alphaSize = IntAt(file, 40);
        EXPECT_EQ(colourSize > 0, c.colour);
        EXPECT_EQ(alphaSize > 0, c.alpha);
        EXPECT_EQ(file.size(), std::size_t(68 + colourSize + alphaSize));
        EXPECT_EQ(Bytes(file.begin() + 44, file.begin() + 68), Bytes(24, 0));
        // Padded to 4 x 6 planes.
        if (c.colour) {
            // 4 x 6 is 24 bytes a plane and the three colour planes make 72; alpha is a single
            // plane of 24.
            EXPECT_EQ(Inflate(file, 68, std::size_t(colourSize), 72).size(), 72u);
        }
        if (c.alpha) {
            // Alpha starts where colour ends. Without colour that size is 0, so alpha starts at
            // 68.
            EXPECT_EQ(Inflate(file, 68 + std::size_t(colourSize), std::size_t(alphaSize), 24).size(), 24u);
        }
    }
}

// One pixel is a 2 x 2 block: the pixel first, the zero padding after it, in each plane.
TEST_F(QntEncode, OnePixelIsABlockWithZeroPadding)
{
    Surface source(Factory().CreateSurfaceWithAlpha(1, 1, 32));
    Put(*source, 0, 0, {11, 22, 33, 44});
    const Bytes file = cgconv::EncodeQNT(*source);
    const std::int32_t colourSize = IntAt(file, 36);
    EXPECT_EQ(Inflate(file, 68, std::size_t(colourSize), 12), (Bytes{11, 0, 0, 0, 22, 0, 0, 0, 33, 0, 0, 0}));
    EXPECT_EQ(Inflate(file, 68 + std::size_t(colourSize), std::size_t(IntAt(file, 40)), 4), (Bytes{44, 0, 0, 0}));
}

// A 24-bit surface (3 bytes a pixel) encodes its colour; the header still says 24.
TEST_F(QntEncode, TakesTwentyFourBitSourcesAndRefusesOtherDepths)
{
    win32only::CDIBSurface dib;
    ASSERT_TRUE(dib.Create(5, 3, 24));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            unsigned char* p = dib.GetPixelAddress(x, y);
            const Pixel v = Pattern(x, y);
            p[0] = v.b, p[1] = v.g, p[2] = v.r;
        }
    const Bytes file = cgconv::EncodeQNT(dib);
    Picture picture = Decode(file);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(SamePixels(*picture, 5, 3, [](int x, int y) {
        Pixel p = Pattern(x, y);
        // The source has no alpha, so the decoded pixels must be opaque.
        p.a = 255;
        return p;
    }));

    // A surface that reports 16 bits is refused.
    class Sixteen : public win32only::CDIBSurface {
    public:
        // The memory behind is a real 24-bit surface and just this answer differs, so the null
        // result comes from the reported depth.
        int GetBitsPerPixel() override { return 16; }
    } sixteen;
    ASSERT_TRUE(sixteen.Create(2, 2, 24));
    IEncodeCG* encoder = CreateEncodeCGObject(guids::EncodeCG);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->Encode(&sixteen, 0), nullptr);
    EXPECT_EQ(encoder->Encode(nullptr, 0), nullptr);
    EXPECT_EQ(encoder->Release(), 0);
    EXPECT_EQ(CreateEncodeCGObject(guids::DecodeCG), nullptr);
}

} // namespace
