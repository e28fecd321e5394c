/*
 * Turns pictures into PNG files and back, and compares drawn pictures with stored ones pixel by
 * pixel. Writing and reading both force full alpha, and the comparison looks at the colour
 * channels alone. ExpectGoldenPicture ties these together: it either stores the picture or reads
 * the golden one and reports the differences as test failures.
 */
#include "tests/support/golden_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "tests/support/build_paths.h"
#include "tools/cgconv/picture_writers.h"

namespace testsupport {
namespace {

// Checks the three low bytes and leaves the alpha byte out. With tolerance 2, 0xFF102030 and
// 0xFF102233 are not near: green differs by 2, which passes, but blue differs by 3.
bool NearChannels(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        // Both channels become int before subtracting, so a darker first value gives a negative
        // difference instead of wrapping round.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance)
            return false;
    }
    return true;
}

} // namespace

void WritePicture(const Picture& picture, const std::string& path)
{
    ISurface* s = surfacefactory::CSurface::Create(picture.width, picture.height, true, false);
    // A failed assertion leaves this function only; the caller carries on.
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t argb = picture.At(x, y) | 0xFF000000u;
            std::memcpy(s->GetPixelAddress(x, y), &argb, 4);
        }
    const std::vector<unsigned char> png = cgconv::EncodePNG(*s);
    s->Release();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

Picture ReadPicture(const std::string& path)
{
    std::vector<unsigned char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A file that cannot be opened also ends up here, as its stream yields no bytes.
    if (bytes.empty())
        return {};
    // The decoder takes the global surface factory when it is made.
    const bool ownFactory = !GetSurfaceFactoryComponent();
    // Only a factory made here is released again below; one the test already has stays in place.
    if (ownFactory)
        kSurfaceFactoryComponent.create(ComponentContext{});
    auto* decoder = new decodecg::CDecodeCG;
    ISurface* decoded = decoder->Decode(bytes.data(), static_cast<int>(bytes.size()));
    decoder->Release();
    if (ownFactory)
        kSurfaceFactoryComponent.release();
    Picture picture;
    if (!decoded)
        return picture;
    picture.width = decoded->GetWidth();
    picture.height = decoded->GetHeight();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint32_t argb;
            std::memcpy(&argb, decoded->GetPixelAddress(x, y), 4);
            picture.pixels.push_back(argb | 0xFF000000u);
        }
    decoded->Release();
    return picture;
}

void ExpectGoldenPicture(const Picture& picture, const std::string& folder, const std::string& name, int tolerance)
{
    const std::string path = SourceDir() + "/" + folder + "/" + name;
    // Only the exact value "1" writes; with any other value, or none, the pictures are compared.
    if (const char* write = std::getenv("TOBIN_WRITE_GOLDEN"); write && std::string(write) == "1") {
        WritePicture(picture, path);
        return;
    }
    const Picture want = ReadPicture(path);
    // A missing file reads as a 0 by 0 picture and fails here. Stopping now also keeps the loop
    // below from indexing past the smaller picture.
    ASSERT_TRUE(want.width == picture.width && want.height == picture.height &&
                want.pixels.size() == picture.pixels.size())
        << path << " is missing or of another size";
    int differing = 0;
    // The count goes up only for pixels beyond the tolerance, and the first five are shown: 8 such
    // pixels give five messages and a total of 8.
    for (std::size_t i = 0; i < want.pixels.size(); ++i)
        if (!NearChannels(picture.pixels[i], want.pixels[i], tolerance) && ++differing <= 5) {
            char text[96];
            // The index is turned back into a position: at width 4, pixel 9 is (1, 2).
            std::snprintf(text, sizeof text, "(%d, %d): %08X, expected %08X", int(i) % picture.width,
                          int(i) / picture.width, picture.pixels[i], want.pixels[i]);
            ADD_FAILURE() << name << " at " << text;
        }
    if (differing > 0) {
        const std::string drawn = testing::TempDir() + name;
        WritePicture(picture, drawn);
        ADD_FAILURE() << name << ": " << differing << " pixels differ; drawn picture in " << drawn;
    }
}

int DifferingPixels(const Picture& a, const Picture& b, int tolerance)
{
    // Pictures with unequal pixel counts count as wholly different: 12 against 16 pixels gives 16.
    if (a.pixels.size() != b.pixels.size())
        return static_cast<int>(std::max(a.pixels.size(), b.pixels.size()));
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        n += !NearChannels(a.pixels[i], b.pixels[i], tolerance);
    return n;
}

} // namespace testsupport
