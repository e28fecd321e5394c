/*
 * Pins down the memory layout of a DIB surface: row pitch, pixel addresses, byte order of colours
 * and what remains after a release. Create sets size and depth, and the address functions then
 * give pointers into the pixels, or null outside them. After bad parameters or a release the
 * object must still be callable.
 */
#include <gtest/gtest.h>

#include "base/win32only/dib_surface.h"

using win32only::CDIBSurface;

namespace {

TEST(DIBSurfaceTest, FillAndAddressesFor24And32Bits)
{
    struct Case {
        int bits;
        int width;
        int pitch;
    };
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels of 24 bits take 15 and get 16, while
    // 4 pixels take exactly 12 and have no padding.
    for (const Case c : {Case{24, 5, 16}, Case{32, 5, 20}, Case{24, 4, 12}}) {
        SCOPED_TRACE(c.bits);
        CDIBSurface surface;
        ASSERT_TRUE(surface.Create(c.width, 3, c.bits));
        EXPECT_EQ(surface.GetPitch(), c.pitch);
        EXPECT_EQ(surface.GetBitsPerPixel(), c.bits);
        unsigned char* origin = surface.GetPixelAddress(0, 0);
        ASSERT_NE(origin, nullptr);
        // For 24 bits and width 5 this is 2 * 3 + 16 = 22 bytes past the origin.
        EXPECT_EQ(surface.GetPixelAddress(2, 1), origin + 2 * (c.bits / 8) + c.pitch);
        EXPECT_EQ(surface.GetPixelAddress(c.width, 0), nullptr);
        EXPECT_EQ(surface.GetPixelAddress(0, -1), nullptr);

        surface.FillColor(0x11, 0x22, 0x33);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const unsigned char* p = surface.GetPixelAddress(x, y);
                // The bytes lie in the reverse of the argument order, which is the blue, green,
                // red order of a DIB.
                EXPECT_EQ(p[0], 0x33);
                EXPECT_EQ(p[1], 0x22);
                EXPECT_EQ(p[2], 0x11);
                if (c.bits == 32) {
                    EXPECT_EQ(p[3], 255);
                }
            }
        }
        // True for the 24-bit width of 5 only, where byte 15 is the single padding byte of row 0.
        if (c.bits == 24 && c.pitch > c.width * 3) {
            EXPECT_EQ(origin[c.width * 3], 0); // row padding untouched
        }
        EXPECT_EQ(surface.GetAlphaAddress(0, 0), nullptr);
        EXPECT_FALSE(surface.HasAlpha());
    }
}

TEST(DIBSurfaceTest, EightBitRowsArePaddedTo16Bytes)
{
    CDIBSurface surface;
    ASSERT_TRUE(surface.Create(17, 3, 8));
    // 17 bytes round up to 32, not to the 20 that a 4-byte rule would give, so row 2 starts at
    // byte 64.
    EXPECT_EQ(surface.GetPitch(), 32);
    EXPECT_EQ(surface.GetPixelAddress(5, 2), surface.GetPixelAddress(0, 0) + 5 + 64);
    EXPECT_EQ(surface.GetPixelAddress(17, 0), nullptr);
    EXPECT_EQ(*surface.GetPixelAddress(16, 2), 0);
    surface.FillColor(1, 2, 3); // no colours in a grey picture
    EXPECT_EQ(*surface.GetPixelAddress(0, 0), 0);
}

TEST(DIBSurfaceTest, RejectsBadParameters)
{
    CDIBSurface surface;
    EXPECT_FALSE(surface.Create(4, 4, 16));
    EXPECT_FALSE(surface.Create(0, 4, 32));
    EXPECT_FALSE(surface.Create(4, -1, 32));
    // This would take 40 billion bytes, more than 32-bit arithmetic can hold; the size must be
    // refused, not wrapped to something small.
    EXPECT_FALSE(surface.Create(100000, 100000, 32));
    EXPECT_FALSE(surface.HasPixel());
    surface.FillColor(1, 2, 3); // nothing to fill, no crash
}

TEST(DIBSurfaceTest, ReleaseFreesPixelsButKeepsObject)
{
    CDIBSurface surface;
    ISurface& asInterface = surface;
    ASSERT_TRUE(surface.Create(2, 2, 32));
    // The count starts at 0, so one AddRef gives 1 and Release brings it back to 0. That must not
    // delete the object, which is a local variable here.
    EXPECT_EQ(asInterface.AddRef(), 1);
    EXPECT_EQ(asInterface.Release(), 0);
    EXPECT_FALSE(surface.HasPixel());
    EXPECT_EQ(surface.GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(surface.GetWidth(), 0);
    EXPECT_EQ(surface.GetPitch(), 0);
    EXPECT_TRUE(surface.Create(1, 1, 24));
}

} // namespace
