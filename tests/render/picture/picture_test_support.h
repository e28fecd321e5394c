/*
 * Shared ground for picture tests: a fixture that sets up the surface factory and decoder, owning
 * pointers for what they return, and helpers that fill and compare surfaces pixel by pixel. A test
 * typically fills a surface from a PixelFn, turns it into bytes, decodes them through the fixture
 * and passes the same function to SamePixels as the expected picture.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"

namespace picturetest {

using Bytes = std::vector<unsigned char>;

// Gives back one reference instead of deleting, so a test that leaves early through a failed
// ASSERT still releases its surfaces.
struct Releaser {
    void operator()(IInterface* object) const
    {
        if (object)
            object->Release();
    }
};
using Picture = std::unique_ptr<ICGSurface, Releaser>;
using Surface = std::unique_ptr<ISurface, Releaser>;

// The surface factory and the DecodeCG component for one test.
class PictureTest : public ::testing::Test {
protected:
    PictureTest()
    {
        kSurfaceFactoryComponent.create(ComponentContext{});
        kDecodeCGComponent.create(ComponentContext{});
    }
    // Locals of the test body are already destroyed here, so their surfaces are released while
    // both components still exist. The components then go in reverse order of creation.
    ~PictureTest() override
    {
        kDecodeCGComponent.release();
        kSurfaceFactoryComponent.release();
    }
    ISurfaceFactory& Factory() { return *GetSurfaceFactoryComponent(); }
    IDecodeCG& Decoder() { return *GetDecodeCGComponent(); }
    // Takes over the returned reference; a null result becomes an empty Picture, which the test
    // must check before use.
    Picture Decode(const Bytes& bytes) { return Picture(Decoder().Decode(bytes.data(), int(bytes.size()))); }
    int TypeOf(const Bytes& bytes) { return Decoder().GetType(bytes.data(), int(bytes.size())); }
};

// B, G, R, A of one pixel.
struct Pixel {
    std::uint8_t b, g, r, a;
    bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    // The casts to int matter: a stream prints uint8_t as a character.
    return out << "(b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r) << ", a " << int(p.a) << ")";
}

using PixelFn = std::function<Pixel(int, int)>;

// Reads four bytes, so the surface needs 32 bits per pixel.
inline Pixel At(ISurface& s, int x, int y)
{
    const unsigned char* p = s.GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

inline void Put(ISurface& s, int x, int y, Pixel v)
{
    unsigned char* p = s.GetPixelAddress(x, y);
    p[0] = v.b, p[1] = v.g, p[2] = v.r, p[3] = v.a;
}

// A deterministic pattern with every channel varying, alpha included.
inline Pixel Pattern(int x, int y)
{
    // The casts wrap modulo 256: at (7, 0) blue is 259, stored as 3. Swapping x and y leaves red
    // unchanged, but the other channels weight them differently.
    return {std::uint8_t(x * 37 + y * 11), std::uint8_t(x * 5 + y * 71 + 3), std::uint8_t((x ^ y) * 29 + 7),
            std::uint8_t(x * 13 + y * 17 + 100)};
}

inline void Fill(ISurface& s, const PixelFn& pattern)
{
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            Put(s, x, y, pattern(x, y));
}

inline ::testing::AssertionResult SamePixels(ISurface& actual, int width, int height, const PixelFn& expected)
{
    // The size comes first, since the loops below would otherwise read outside a smaller surface.
    if (actual.GetWidth() != width || actual.GetHeight() != height)
        return ::testing::AssertionFailure() << "size " << actual.GetWidth() << " x " << actual.GetHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!(At(actual, x, y) == expected(x, y)))
                return ::testing::AssertionFailure()
                    << "at (" << x << ", " << y << ") " << At(actual, x, y) << " expected " << expected(x, y);
    return ::testing::AssertionSuccess();
}

} // namespace picturetest
