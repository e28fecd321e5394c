/*
 * Unpacks run-length coded pictures of 8 or 16 bits into surfaces of four bytes a pixel. Decode
 * checks the header, creates the surface and sends a CRowWriter over it, which holds both the
 * place in the stream and the place in the picture. Decode16 writes colours and Decode8 writes
 * only alpha. A 16-bit picture with an alpha stream goes through both, colours first, because each
 * colour written also sets alpha to 255.
 */
#include <algorithm>
#include <cstring>

#include "base/bytes/byte_reader.h"
#include "render/picture/picture_decoders.h"

namespace decodecg {
namespace {

// The last header field ends here: six 4-byte values from offset 16 on, 16 + 24 = 40.
constexpr std::size_t kHeaderSize = 40;
// A code writes at most 2 × 255 + 6 values from 4 bytes, so no stream of n
// bytes fills more than 129 × n pixels: larger headers are refused unread.
constexpr std::int64_t kMaxPixelsPerByte = 129;

// Walks a code stream over the rows of a surface. Each Put* call writes up to
// the end of the current row; a copy from outside the picture, or a stream
// that ends before the last row, fails.
class CRowWriter {
public:
    CRowWriter(ISurface& surface, const unsigned char* data, std::size_t size, std::size_t start)
        : surface_(surface),
          width_(surface.GetWidth()),
          height_(surface.GetHeight()),
          in_(data, size)
    {
        // A start past the end reads nothing.
        if (!in_.Seek(start))
            in_.Seek(size);
    }

    // Moves to the next row when the current one is full; false once every row is done.
    bool NextCode()
    {
        // The test is for equality, so a column must never pass the width. After a true result at
        // least one pixel is left in the row, which lets single-pixel codes write without asking
        // Left().
        if (x_ == width_) {
            x_ = 0;
            ++y_;
        }
        return y_ < height_;
    }
    // False at the end of the stream; the decoders then give up on the whole picture.
    bool Byte(unsigned& value)
    {
        std::uint8_t byte = 0;
        if (!in_.ReadU8(byte))
            return false;
        value = byte;
        return true;
    }
    int Column() const { return x_; }
    int Row() const { return y_; }
    int Left() const { return width_ - x_; }
    unsigned char* Pixel(int x, int y) { return surface_.GetPixelAddress(x, y); }
    unsigned char* Here() { return Pixel(x_, y_); }
    // Not checked here: callers cut n down to Left() first, or the row would never be seen as
    // full.
    void Advance(int n) { x_ += n; }

private:
    ISurface& surface_;
    const int width_;
    const int height_;
    bytes::CByteReader in_;
    int x_ = 0;
    int y_ = 0;
};

// Widens a 5-6-5 colour to bytes in the order blue, green, red, alpha. The top bits are repeated
// at the bottom so that the full range is reached: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 =
// 132.
void PutColour(unsigned char* p, unsigned v)
{
    const unsigned b = v & 31, g = (v >> 5) & 63, r = (v >> 11) & 31;
    p[0] = static_cast<unsigned char>(b << 3 | b >> 2);
    p[1] = static_cast<unsigned char>(g << 2 | g >> 4);
    p[2] = static_cast<unsigned char>(r << 3 | r >> 2);
    p[3] = 255;
}

bool Decode16(CRowWriter& w)
{
    while (w.NextCode()) {
        unsigned c = 0, n = 0, lo = 0, hi = 0;
        if (!w.Byte(c))
            return false;
        // Below F8 the code is itself the low byte of a colour: 1F 00 is 0x001F, full blue. A
        // colour whose low byte is F8 or more would read as a command, so it needs the F8 prefix:
        // F8 FF 07 gives 0x07FF.
        if (c < 0xF8) {
            if (!w.Byte(hi))
                return false;
            PutColour(w.Here(), c | hi << 8);
            w.Advance(1);
            continue;
        }
        switch (c) {
        case 0xF8:
            if (!w.Byte(lo) || !w.Byte(hi))
                return false;
            PutColour(w.Here(), lo | hi << 8);
            w.Advance(1);
            break;
        // A run of n + 1 pixels that share their high bits: b0 gives the top 3 red, 2 green and 3
        // blue bits, and each later byte the low 2, 4 and 2. With b0 = E0 the base is 0xE000; a
        // byte C0 adds 0x1800, which makes 0xF800, full red.
        case 0xF9: {
            unsigned b0 = 0;
            if (!w.Byte(n) || !w.Byte(b0))
                return false;
            const unsigned base = ((b0 >> 5) & 7) << 13 | ((b0 >> 3) & 3) << 9 | (b0 & 7) << 2;
            for (unsigned i = 0; i <= n; ++i) {
                unsigned b = 0;
                if (!w.Byte(b))
                    return false;
                // Bytes past the row end are consumed but not shown.
                if (w.Left() > 0) {
                    PutColour(w.Here(), base | ((b >> 6) & 3) << 11 | ((b >> 2) & 15) << 5 | (b & 3));
                    w.Advance(1);
                }
            }
            break;
        }
        case 0xFA:
        case 0xFB: {
            // FA copies the pixel above and to the right, FB the one above and to the left.
            // Column() + Left() is the width, so the check keeps the source inside the row above.
            const int from = w.Column() + (c == 0xFA ? 1 : -1);
            if (w.Row() < 1 || from < 0 || from >= w.Column() + w.Left())
                return false;
            unsigned char* p = w.Here();
            std::memcpy(p, w.Pixel(from, w.Row() - 1), 3);
            p[3] = 255;
            w.Advance(1);
            break;
        }
        case 0xFC: {
            unsigned a[2] = {};
            if (!w.Byte(n) || !w.Byte(lo) || !w.Byte(hi))
                return false;
            a[0] = lo | hi << 8;
            if (!w.Byte(lo) || !w.Byte(hi))
                return false;
            a[1] = lo | hi << 8;
            // Two colours alternate over 2n + 4 pixels, so n = 0 gives four: first, second, first,
            // second. What exceeds the row is dropped, not carried into the next one.
            const int count = std::min<int>(2 * int(n) + 4, w.Left());
            for (int i = 0; i < count; ++i)
                PutColour(w.Here() + 4 * i, a[i & 1]);
            w.Advance(count);
            break;
        }
        case 0xFD: {
            if (!w.Byte(n) || !w.Byte(lo) || !w.Byte(hi))
                return false;
            // One colour repeated n + 3 times, from 3 up to 258 pixels. The added constant differs
            // from code to code and between the two decoders.
            const int count = std::min<int>(int(n) + 3, w.Left());
            for (int i = 0; i < count; ++i)
                PutColour(w.Here() + 4 * i, lo | hi << 8);
            w.Advance(count);
            break;
        }
        default: { // FE and FF copy whole pixels from two rows or one row above
            const int up = c == 0xFE ? 2 : 1;
            // The first row has nothing above it, and for FE neither has the second, so such a
            // copy fails.
            if (!w.Byte(n) || w.Row() < up)
                return false;
            const int count = std::min<int>(int(n) + 2, w.Left());
            std::memcpy(w.Here(), w.Pixel(w.Column(), w.Row() - up), std::size_t(count) * 4);
            w.Advance(count);
            break;
        }
        }
    }
    return true;
}

// Values go into the fourth byte of each pixel; colour bytes stay as they are.
bool Decode8(CRowWriter& w)
{
    while (w.NextCode()) {
        unsigned c = 0, n = 0, a = 0, b = 0;
        if (!w.Byte(c))
            return false;
        // F8 makes the next byte a plain value, which is how alphas from F8 to FF are stored: F8
        // FF writes 255.
        if (c < 0xF8 || c == 0xF8) {
            if (c == 0xF8 && !w.Byte(c))
                return false;
            w.Here()[3] = static_cast<unsigned char>(c);
            w.Advance(1);
            continue;
        }
        switch (c) {
        // These write nothing and take no operands; the next byte is read as a new code. The loop
        // still ends, as each round uses up at least one byte.
        case 0xF9:
        case 0xFA:
        case 0xFB: break;
        case 0xFC: {
            if (!w.Byte(n) || !w.Byte(a) || !w.Byte(b))
                return false;
            const unsigned char pair[2] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b)};
            // The densest code: n = 255 gives 2 × 258 = 516 values from 4 bytes, the 129 per byte
            // that kMaxPixelsPerByte allows.
            const int count = std::min<int>(2 * (int(n) + 3), w.Left());
            for (int i = 0; i < count; ++i)
                w.Here()[4 * i + 3] = pair[i & 1];
            w.Advance(count);
            break;
        }
        case 0xFD: {
            if (!w.Byte(n) || !w.Byte(a))
                return false;
            const int count = std::min<int>(int(n) + 4, w.Left());
            for (int i = 0; i < count; ++i)
                w.Here()[4 * i + 3] = static_cast<unsigned char>(a);
            w.Advance(count);
            break;
        }
        default: {
            const int up = c == 0xFE ? 2 : 1;
            if (!w.Byte(n) || w.Row() < up)
                return false;
            const int count = std::min<int>(int(n) + 3, w.Left());
            // Only the fourth bytes are copied from the row above, so colours written by an
            // earlier Decode16 pass survive.
            const unsigned char* from = w.Pixel(w.Column(), w.Row() - up);
            for (int i = 0; i < count; ++i)
                w.Here()[4 * i + 3] = from[4 * i + 3];
            w.Advance(count);
            break;
        }
        }
    }
    return true;
}

} // namespace

bool CDecodePMS::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory)
{
    if (!factory || !data || size < kHeaderSize || data[0] != 'P' || data[1] != 'M')
        return false;
    std::uint8_t depth = 0;
    std::int32_t offsetX = 0, offsetY = 0, width = 0, height = 0, pixelAt = 0, alphaAt = 0;
    bytes::CByteReader header(data, size);
    if (!header.Seek(6) || !header.ReadU8(depth) || !header.Seek(16) || !header.ReadInt(offsetX) ||
        !header.ReadInt(offsetY) || !header.ReadInt(width) || !header.ReadInt(height) || !header.ReadInt(pixelAt) ||
        !header.ReadInt(alphaAt))
        return false;
    const std::int64_t pixelStart = pixelAt;
    // An alpha offset of 0 means no alpha stream; at depth 8 the field is ignored, since the main
    // stream already holds the alpha.
    const std::int64_t alphaStart = depth == 16 ? alphaAt : 0;
    if (depth != 8 && depth != 16)
        return false;
    // Offsets outside the file are refused rather than read.
    if (pixelStart < 0 || std::uint64_t(pixelStart) >= size || alphaStart < 0 || std::uint64_t(alphaStart) >= size)
        return false;
    // Must follow the offset check, which keeps size - pixelStart above 0. With 100 bytes left, a
    // header may claim at most 12900 pixels.
    if (!PictureSizeAllowed(width, height) ||
        std::int64_t{width} * height > kMaxPixelsPerByte * std::int64_t(size - std::size_t(pixelStart)))
        return false;

    ISurface* surface = depth == 8 ? factory->CreateAlphaSurface(width, height)
        : alphaStart               ? factory->CreateSurfaceWithAlpha(width, height, 32)
                                   : factory->CreateSurface(width, height, 32);
    if (!surface)
        return false;
    // Handed over before decoding, so the picture releases the surface if a stream turns out bad.
    picture.SetSurface(surface);

    CRowWriter pixels(*surface, data, size, std::size_t(pixelStart));
    if (!(depth == 8 ? Decode8(pixels) : Decode16(pixels)))
        return false;
    // A second writer starts again at the top row and replaces the 255s left by PutColour; run
    // before the colours, its alpha would be overwritten.
    if (depth == 16 && alphaStart) {
        CRowWriter alpha(*surface, data, size, std::size_t(alphaStart));
        if (!Decode8(alpha))
            return false;
    }
    picture.SetOffset(offsetX, offsetY);
    return true;
}

} // namespace decodecg
