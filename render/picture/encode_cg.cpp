/*
 * Packs a surface into a QNT picture that CDecodeQNT can read back. Encode takes the surface's
 * layout from CBMPInfo, replaces each channel by its prediction errors with Filter, regroups the
 * colour into planes of 2 x 2 blocks and deflates colour and alpha separately. The result is one
 * memory block, handed over to the caller: header, colour stream, alpha stream. Bad input or a
 * failed step gives null.
 */
#include "render/picture/encode_cg.h"

#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "base/common/imemory.h"
#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_maker.h"
#include "render/picture/qnt_format.h"
#include "base/zlib/zlib_object.h"

namespace encodecg {
namespace {

using Byte = unsigned char;

// The prediction the decoder undoes: row 0 from the left neighbour, later rows
// from above (column 0) or the average of above and left, all on the source's
// own values. value(x, y) reads one channel of the source.
template <class Value>
void Filter(int width, int height, int w, Value value, Byte* out, int step)
{
    // Only the real width and height are visited, while w is the padded row length, so padding
    // keeps whatever out held before.
    for (int y = 0; y < height; ++y) {
        Byte* row = out + std::size_t(y) * std::size_t(w) * step;
        for (int x = 0; x < width; ++x) {
            const Byte v = value(x, y);
            Byte predicted = 0;
            if (y == 0)
                predicted = x == 0 ? 0 : value(x - 1, y);
            else if (x == 0)
                predicted = value(x, y - 1);
            else
                predicted = Byte((unsigned(value(x, y - 1)) + value(x - 1, y)) >> 1);
            // The difference wraps modulo 256. With above 10, left 13 and value 20, the prediction
            // is 11 and 247 is stored; the decoder gets 11 - 247 = 20 again. The first pixel has
            // no neighbour and is stored as it is.
            row[std::size_t(x) * step] = y == 0 && x == 0 ? v : Byte(predicted - v);
        }
    }
}

IMemory* Deflate(const Byte* data, std::size_t size)
{
    auto compressor =
        RefPtr<ICompressor>::Adopt(static_cast<ICompressor*>(CreateZlibObject(guids::ZlibCompressorBest)));
    // The cast to int cannot overflow, because Encode limits the larger of its two buffers to
    // INT_MAX / 4.
    return compressor ? compressor->Compress(data, int(size)) : nullptr;
}

// The zeroing matters: Filter never writes the padding of odd-sized pictures, and those bytes are
// compressed too.
std::unique_ptr<Byte[]> Zeroed(std::size_t n) { return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[n]()); }

} // namespace

CBMPInfo::CBMPInfo(ISurface& surface)
    : width(surface.GetWidth()),
      height(surface.GetHeight()),
      bitsPerPixel(surface.GetBitsPerPixel()),
      bytesPerPixel(bitsPerPixel / 8),
      pitch(surface.GetPitch()),
      alphaPitch(surface.GetAlphaPitch()),
      hasPixel(surface.HasPixel()),
      hasAlpha(surface.HasAlpha())
{
    // A 32-bit surface with alpha alone still needs the pixel address, since Encode reads its
    // alpha from the fourth byte of each pixel.
    if (hasPixel || (hasAlpha && bitsPerPixel == 32))
        pixels = surface.GetPixelAddress(0, 0);
    if (hasAlpha)
        alpha = surface.GetAlphaAddress(0, 0);
}

IMemory* CApp::Encode(ISurface* surface, int)
{
    if (!surface)
        return nullptr;
    const CBMPInfo info(*surface);
    if (info.width <= 0 || info.height <= 0)
        return nullptr;
    const int w = qnt::RoundUpEven(info.width), h = qnt::RoundUpEven(info.height);
    const std::size_t plane = std::size_t(w) * std::size_t(h);
    // The compressor takes an int length and needs room for twice it.
    if (plane * 3 > std::size_t(INT_MAX / 4))
        return nullptr;

    // Declared alpha first, so that the colour plane is let go of first.
    RefPtr<IMemory> alpha;
    RefPtr<IMemory> colour;
    if (info.hasPixel) {
        if ((info.bitsPerPixel != 24 && info.bitsPerPixel != 32) || !info.pixels)
            return nullptr;
        auto filtered = Zeroed(plane * 3);
        auto planes = Zeroed(plane * 3);
        if (!filtered || !planes)
            return nullptr;
        // Filtering runs in plain picture order with the three channels interleaved, hence the
        // offset c and the step of 3.
        for (int c = 0; c < 3; ++c) {
            Filter(
                info.width, info.height, w,
                [&](int x, int y) {
                    return info.pixels[std::size_t(y) * info.pitch + std::size_t(x) * info.bytesPerPixel + c];
                },
                filtered.get() + c, 3);
        }
        // BlockIndex has to land where the decoder's GatherRow looks: row pair y / 2, then two
        // bytes per column, then y & 1. With w = 6, pixel (1, 3) is at 12 + 2 + 1 = 15 in its
        // plane.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    planes[plane * c + qnt::BlockIndex(x, y, w)] = filtered[(std::size_t(y) * w + x) * 3 + c];
        colour.Reset(Deflate(planes.get(), plane * 3));
        if (!colour)
            return nullptr;
    }
    if (info.hasAlpha) {
        const bool inPixels = info.bitsPerPixel == 32;
        if (inPixels ? !info.pixels : !info.alpha)
            return nullptr;
        auto filtered = Zeroed(plane);
        if (!filtered)
            return nullptr;
        Filter(
            info.width, info.height, w,
            [&](int x, int y) {
                return inPixels ? info.pixels[std::size_t(y) * info.pitch + std::size_t(x) * 4 + 3]
                                : info.alpha[std::size_t(y) * info.alphaPitch + std::size_t(x)];
            },
            filtered.get(), 1);
        alpha.Reset(Deflate(filtered.get(), plane));
        if (!alpha)
            return nullptr;
    }

    // A size of 0 tells the decoder that the stream is absent. A surface with neither pixels nor
    // alpha therefore becomes a header alone.
    const int colourSize = colour ? colour->GetSize() : 0;
    const int alphaSize = alpha ? alpha->GetSize() : 0;
    fileimage::CFileImageMaker header;
    header.GetBuffer().assign(std::begin(qnt::kMagic), std::end(qnt::kMagic));
    // The order must match the decoder's ReadHeader. Width and height go in unrounded, as the
    // decoder rounds them up itself. The magic and these sixteen values must fill
    // kWrittenHeaderSize, because the copy below reads that many bytes from this buffer.
    for (const std::int32_t v : {qnt::kWrittenVersion, qnt::kWrittenHeaderSize, 0, 0, info.width, info.height,
                                 qnt::kBitsPerPixel, qnt::kWrittenReserved, colourSize, alphaSize, 0, 0, 0, 0, 0, 0})
        header.WriteInt(v);
    auto out = RefPtr<IMemory>::Adopt(new common::CIMemory);
    if (!out->Alloc(qnt::kWrittenHeaderSize + colourSize + alphaSize))
        return nullptr;
    Byte* p = out->GetData();
    std::memcpy(p, header.GetBuffer().data(), qnt::kWrittenHeaderSize);
    if (colour)
        std::memcpy(p + qnt::kWrittenHeaderSize, colour->GetData(), std::size_t(colourSize));
    // Alpha follows the colour stream without a gap: the decoder finds its start by adding the
    // colour size to the header size.
    if (alpha)
        std::memcpy(p + qnt::kWrittenHeaderSize + colourSize, alpha->GetData(), std::size_t(alphaSize));
    return out.Release();
}

} // namespace encodecg

IEncodeCG* CreateEncodeCGObject(const GUID& id) { return id == guids::EncodeCG ? new encodecg::CApp : nullptr; }
