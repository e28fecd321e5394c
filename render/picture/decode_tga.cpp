/*
 * Decodes uncompressed (type 2) and run-length (type 10) TGA data of 24 or 32 bits into a 32-bit
 * surface. Decode checks the header and whether the data could fill the claimed size before it
 * creates the surface. Both formats then draw through PutPixel. The picture receives its surface
 * before the pixels are read, so after a false return it can hold a partly drawn one.
 */
#include <algorithm>
#include <cstring>

#include "base/bytes/byte_reader.h"
#include "render/picture/picture_decoders.h"

namespace decodecg {
namespace {

constexpr std::size_t kPixelStart = 18;
// The last header field read, the depth, is the byte at offset 16, so the fields need 17 bytes.
constexpr std::size_t kMinSize = 17;

void PutPixel(unsigned char* out, const unsigned char* in, int bytesPerPixel)
{
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
    out[3] = bytesPerPixel == 4 ? in[3] : 255;
}

} // namespace

// Rows are read bottom-up from offset 18. Run-length packets that run past
// the last pixel, and pixel data past the file's end, are refused.
bool CDecodeTGA::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory)
{
    if (!factory || !data || size < kMinSize)
        return false;
    std::uint8_t type = 0, depth = 0;
    std::uint16_t width16 = 0, height16 = 0;
    bytes::CByteReader header(data, size);
    if (!header.Seek(2) || !header.ReadU8(type) || !header.Seek(12) || !header.ReadU16(width16) ||
        !header.ReadU16(height16) || !header.ReadU8(depth))
        return false;
    const int width = width16, height = height16;
    if ((type != 2 && type != 10) || (depth != 24 && depth != 32) || !PictureSizeAllowed(width, height))
        return false;
    const int bpp = depth / 8;
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    // A size of 17 gets this far, and the subtraction below would wrap round to a huge count.
    if (size < kPixelStart)
        return false;
    // Example for type 10 at 24 bits: 40 bytes allow at most 40 / 4 * 128 + 128 = 1408 pixels, the
    // extra 128 covering the division's remainder.
    const std::size_t available = size - kPixelStart;
    // Every packet of n pixels needs at least 1 + bpp bytes for up to 128 pixels.
    if (type == 2 ? available / bpp < pixels : available / (1 + bpp) * 128 + 128 < pixels)
        return false;

    ISurface* surface =
        depth == 32 ? factory->CreateSurfaceWithAlpha(width, height, 32) : factory->CreateSurface(width, height, 32);
    if (!surface)
        return false;
    picture.SetSurface(surface);
    bytes::CByteReader in(data + kPixelStart, available);
    if (type == 2) {
        for (int y = 0; y < height; ++y) {
            unsigned char* out = surface->GetPixelAddress(0, height - 1 - y);
            const unsigned char* row = in.Take(std::size_t(width) * std::size_t(bpp));
            if (!row)
                return false;
            for (int x = 0; x < width; ++x)
                PutPixel(out + 4 * x, row + std::size_t(x) * std::size_t(bpp), bpp);
        }
        return true;
    }
    // Packets run on across rows: the stored rows are one contiguous run of pixels.
    std::size_t done = 0;
    while (done < pixels) {
        std::uint8_t packet = 0;
        if (!in.ReadU8(packet))
            return false;
        // The low seven bits hold the count less one: 0x82 repeats one stored pixel 3 times, 0x02
        // is followed by 3 separate pixels.
        const std::size_t count = std::size_t(packet & 127) + 1;
        const bool repeat = packet & 128;
        if (count > pixels - done)
            return false;
        const unsigned char* run = in.Take((repeat ? 1 : count) * std::size_t(bpp));
        if (!run)
            return false;
        for (std::size_t i = 0; i < count; ++i, ++done) {
            // With width 5, pixel 7 is column 2 of stored row 1, which is surface row height - 2.
            const int x = int(done % std::size_t(width));
            const int y = int(done / std::size_t(width));
            PutPixel(surface->GetPixelAddress(x, height - 1 - y), repeat ? run : run + i * std::size_t(bpp), bpp);
        }
    }
    return true;
}

} // namespace decodecg
