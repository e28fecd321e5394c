#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/bytes/byte_order.h"
#include "render/picture/picture_decoders.h"

namespace decodecg {
namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr std::size_t kSignatureBytes = 8;

// libpng allocates a chunk's declared length before reading its data, so a
// chunk claiming more than the file holds is refused here first.
bool ChunksInsideData(const unsigned char* data, std::size_t size)
{
    std::size_t pos = kSignatureBytes;
    while (size - pos >= 8) {
        const std::uint32_t length = __builtin_bswap32(bytes::LoadU32(data + pos)); // stored big-endian
        if (length > size - pos - 8)
            return false;
        pos += 8 + std::size_t{length};
        pos += std::min<std::size_t>(4, size - pos); // the CRC, if the file holds it
    }
    return true;
}

struct Source {
    const unsigned char* next;
    std::size_t left;
};

// A short read is an error: libpng would otherwise go on with bytes never filled in.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (!source || source->left < n)
        png_error(png, "read past the end of the data");
    std::memcpy(out, source->next, n);
    source->next += n;
    source->left -= n;
}

[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

enum class Layout { Mask, Colour, ColourAlpha };

struct Info {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    Layout layout = Layout::Mask;
};

// The setjmp frames hold nothing with a destructor: libpng leaves them by longjmp.
bool ReadHeader(png_structp png, png_infop info, Info& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &out.width, &out.height, &depth, &colour, &interlace, nullptr, nullptr);
    switch (colour) {
    case PNG_COLOR_TYPE_GRAY:
        if (depth != 8 && depth != 16)
            return false;
        out.layout = Layout::Mask;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        if (depth != 8)
            return false;
        out.layout = Layout::Mask;
        break;
    case PNG_COLOR_TYPE_RGB:
        out.layout = Layout::Colour;
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        if (depth != 8)
            return false;
        out.layout = Layout::ColourAlpha;
        png_set_bgr(png);
        break;
    default: return false;
    }
    if (depth == 16)
        png_set_strip_16(png); // keeps the high byte of each sample
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadImage(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

// Colour pictures are read straight into the surface rows (libpng puts them in
// blue, green, red, alpha order); masks go through a byte buffer into alpha.
bool CDecodePNG::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory)
{
    if (!factory || !data || size < kSignatureBytes || !ChunksInsideData(data, size))
        return false;
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
    if (!reader.png)
        return false;
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return false;
    png_set_user_limits(reader.png, png_uint_32(kMaxPictureSide), png_uint_32(kMaxPictureSide));
    // A chunk's declared length is allocated before it is read: bound it, as the file may claim gigabytes.
    png_set_chunk_malloc_max(reader.png, kMaxChunkBytes);
    Source source{data, size};
    png_set_read_fn(reader.png, &source, ReadFromMemory);

    Info info;
    if (!ReadHeader(reader.png, reader.info, info) || !PictureSizeAllowed(info.width, info.height))
        return false;
    const int width = int(info.width), height = int(info.height);
    ISurface* surface = info.layout == Layout::Mask ? factory->CreateAlphaSurface(width, height)
        : info.layout == Layout::Colour             ? factory->CreateSurface(width, height, 32)
                                                    : factory->CreateSurfaceWithAlpha(width, height, 32);
    if (!surface)
        return false;
    picture.SetSurface(surface);

    std::vector<png_bytep> rows;
    std::unique_ptr<unsigned char[]> mask;
    try {
        rows.resize(std::size_t(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (info.layout == Layout::Mask) {
        if (png_get_rowbytes(reader.png, reader.info) != std::size_t(width))
            return false;
        mask.reset(new (std::nothrow) unsigned char[std::size_t(width) * std::size_t(height)]);
        if (!mask)
            return false;
        for (int y = 0; y < height; ++y)
            rows[std::size_t(y)] = mask.get() + std::size_t(y) * std::size_t(width);
    } else {
        if (png_get_rowbytes(reader.png, reader.info) != std::size_t(width) * 4)
            return false;
        for (int y = 0; y < height; ++y)
            rows[std::size_t(y)] = surface->GetPixelAddress(0, y);
    }
    if (!ReadImage(reader.png, reader.info, rows.data()))
        return false;
    if (info.layout == Layout::Mask) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* in = rows[std::size_t(y)];
            unsigned char* out = surface->GetPixelAddress(0, y);
            for (int x = 0; x < width; ++x, out += 4)
                out[0] = out[1] = out[2] = 255, out[3] = in[x];
        }
    }
    return true;
}

} // namespace decodecg
