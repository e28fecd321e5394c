/*
 * Turns bitmap bytes into a surface of four bytes a pixel. The header is read and checked against
 * the file's size first, because the copy loop does no bounds checks of its own. The picture owns
 * the surface from before the first row is copied.
 */
#include "base/bytes/byte_reader.h"
#include "render/picture/picture_decoders.h"

namespace decodecg {
namespace {

constexpr std::size_t kPixelStart = 54;

} // namespace

// Pixels are taken from offset 54 on (after the palette for 8 bits), rows
// bottom-up; a file whose rows do not all fit is refused.
bool CDecodeBMP::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory)
{
    if (!factory || !data || size < kPixelStart)
        return false;
    std::int32_t width = 0, height = 0;
    std::uint16_t bits = 0;
    std::uint32_t coloursUsed = 0;
    bytes::CByteReader header(data, size);
    if (!header.Seek(18) || !header.ReadInt(width) || !header.ReadInt(height) || !header.Skip(2) ||
        !header.ReadU16(bits) || !header.Seek(46) || !header.ReadU32(coloursUsed))
        return false;
    if ((bits != 8 && bits != 24 && bits != 32) || !PictureSizeAllowed(width, height))
        return false;
    const int bytesPerPixel = bits / 8;
    std::uint64_t start = kPixelStart;
    // A colour count of 0 stands for all 256 entries of 4 bytes, which puts the pixels at 54 +
    // 1024 = 1078.
    if (bits == 8)
        start += std::uint64_t(coloursUsed ? coloursUsed : 256) * 4;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and 15 + 3 with
    // the low two bits cleared gives 16.
    const std::uint64_t rowBytes = (std::uint64_t(width) * std::uint64_t(bytesPerPixel) + 3) & ~std::uint64_t(3);
    // start is compared first, since size - start would wrap if start were larger.
    if (start > size || rowBytes * std::uint64_t(height) > size - start)
        return false;

    ISurface* surface = bits == 8 ? factory->CreateAlphaSurface(width, height)
        : bits == 24              ? factory->CreateSurface(width, height, 32)
                                  : factory->CreateSurfaceWithAlpha(width, height, 32);
    if (!surface)
        return false;
    picture.SetSurface(surface);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + start + rowBytes * std::uint64_t(height - 1 - y);
        unsigned char* out = surface->GetPixelAddress(0, y);
        if (bits == 8) {
            // The file's byte becomes alpha over white; the palette is skipped, not looked up.
            for (int x = 0; x < width; ++x, out += 4)
                out[0] = out[1] = out[2] = 255, out[3] = row[x];
            continue;
        }
        // The fourth byte of a 32-bit file is not used: the picture is opaque.
        for (int x = 0; x < width; ++x, out += 4, row += bytesPerPixel)
            out[0] = row[0], out[1] = row[1], out[2] = row[2], out[3] = 255;
    }
    return true;
}

} // namespace decodecg
