/*
 * Builds PMS, QJP, QNT, PNG and JPEG files in memory from a surface or from streams packed by the
 * caller. The Encode functions read the surface, whose pixels are four bytes in the order blue,
 * green, red, alpha, and the Write functions put headers around finished streams. For PMS,
 * EncodePMS and EncodePMSMask feed pixels to a CPmsCodeWriter and hand its bytes to WritePMS. A
 * QJP is assembled from the results of EncodeJPEG and EncodePMSMask.
 */
#include "tools/cgconv/picture_writers.h"

#include <png.h>
#include <turbojpeg.h>

#include <iterator>

#include "render/picture/encode_cg.h"
#include "render/picture/qjp_key.h"
#include "render/picture/qnt_format.h"

namespace cgconv {
namespace {

void PutInt(Bytes& out, std::int32_t v)
{
    // Lowest byte first: 40 gives 28 00 00 00. The unsigned cast makes the shift of a negative
    // value plain bit work, so -1 gives four FF bytes.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
}

// Overwrites four bytes that must already be in out; unlike PutInt it does not grow the buffer.
void SetInt(Bytes& out, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

void AppendScrambled(Bytes& out, const Bytes& part)
{
    // The start is kept as an offset because the insert may move the buffer. The key is applied to
    // each part by itself, from the part's first byte, and bytes already in out stay as they are.
    const std::size_t at = out.size();
    out.insert(out.end(), part.begin(), part.end());
    qjp::ApplyKey(out.data() + at, part.size());
}

} // namespace

void CPmsCodeWriter::Colour(std::uint16_t v)
{
    // Word puts the low byte first, where a reader expects either a colour or a code from F8 up.
    // 0x1234 goes out as 34 12, but 0xFFFF needs the prefix: F8 FF FF.
    if ((v & 0xFF) >= 0xF8)
        return ColourLong(v);
    Word(v);
}

void CPmsCodeWriter::ColourLong(std::uint16_t v)
{
    bytes_.push_back(0xF8);
    Word(v);
}

void CPmsCodeWriter::Packed(std::uint8_t b0, const std::vector<std::uint8_t>& bytes)
{
    // The count is stored less one, so bytes must hold 1 to 256 entries; three pixels give F9 02,
    // then b0 and the three bytes.
    Code(0xF9, std::uint8_t(bytes.size() - 1));
    bytes_.push_back(b0);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void CPmsCodeWriter::PairRun(std::uint8_t n, std::uint16_t a, std::uint16_t b)
{
    // The colours follow as two words, so the code takes six bytes whatever n is; n = 1 covers 6
    // pixels.
    Code(0xFC, n);
    Word(a);
    Word(b);
}

void CPmsCodeWriter::ColourRun(std::uint8_t n, std::uint16_t a)
{
    Code(0xFD, n);
    Word(a);
}

void CPmsCodeWriter::Value(std::uint8_t v)
{
    // Values from F8 up would read as codes, so they get the F8 prefix: 80 stays one byte, FA
    // becomes F8 FA.
    if (v >= 0xF8)
        bytes_.push_back(0xF8);
    bytes_.push_back(v);
}

void CPmsCodeWriter::ValuePairRun(std::uint8_t n, std::uint8_t a, std::uint8_t b)
{
    // The same code as PairRun but with one-byte operands, so a stream must keep to one scheme and
    // match the depth in its header.
    Code(0xFC, n);
    bytes_.push_back(a);
    bytes_.push_back(b);
}

void CPmsCodeWriter::ValueRun(std::uint8_t n, std::uint8_t a)
{
    Code(0xFD, n);
    bytes_.push_back(a);
}

Bytes WritePMS(const PmsHeader& header, const Bytes& pixelCodes, const Bytes& alphaCodes)
{
    // The header is 40 zero bytes first, so every field not set below stays zero.
    Bytes out(40, 0);
    out.reserve(out.size() + pixelCodes.size() + alphaCodes.size());
    out[0] = 'P';
    out[1] = 'M';
    out[6] = std::uint8_t(header.depth);
    SetInt(out, 16, header.offsetX);
    SetInt(out, 20, header.offsetY);
    SetInt(out, 24, header.width);
    SetInt(out, 28, header.height);
    // The pixel codes start right after the header.
    SetInt(out, 32, 40);
    out.insert(out.end(), pixelCodes.begin(), pixelCodes.end());
    // The alpha offset is the size reached so far: 100 bytes of pixel codes put it at 140.
    // Otherwise it stays 0, and alpha codes given with depth 8 are dropped.
    if (header.depth == 16 && !alphaCodes.empty()) {
        SetInt(out, 36, std::int32_t(out.size()));
        out.insert(out.end(), alphaCodes.begin(), alphaCodes.end());
    }
    return out;
}

Bytes EncodePMS(ISurface& surface)
{
    CPmsCodeWriter colour, alpha;
    const int w = surface.GetWidth(), h = surface.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = surface.GetPixelAddress(x, y);
            // Packs red into the top 5 bits, green into 6 and blue into the low 5. Blue 10, green
            // 80, red FF in hex gives F800 | 0400 | 0002 = FC02.
            colour.Colour(std::uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | (p[0] >> 3)));
            alpha.Value(p[3]);
        }
    // Alpha codes are gathered for every pixel but passed on only if the surface has alpha, as
    // empty codes mean no alpha part.
    return WritePMS({16, 0, 0, w, h}, colour.GetBytes(), surface.HasAlpha() ? alpha.GetBytes() : Bytes{});
}

Bytes EncodePMSMask(ISurface& surface)
{
    CPmsCodeWriter codes;
    const int w = surface.GetWidth(), h = surface.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            codes.Value(surface.GetPixelAddress(x, y)[3]);
    // The alpha values go in as the pixel codes of a depth 8 picture, not as its alpha part.
    return WritePMS({8, 0, 0, w, h}, codes.GetBytes());
}

Bytes WriteQJP(int width, int height, const Bytes& jpeg, const Bytes& alphaPicture)
{
    Bytes out = {'Q', 'J', 'P', 0};
    // A missing part gets offset 0. The tag and the eight ints below take 4 + 32 = 36 bytes, and
    // kHeaderSize must equal that for the offsets to hit the parts.
    const std::int32_t jpegOffset = jpeg.empty() ? 0 : std::int32_t(qjp::kHeaderSize);
    const std::int32_t alphaOffset = alphaPicture.empty() ? 0 : std::int32_t(qjp::kHeaderSize + jpeg.size());
    for (const std::int32_t v :
         {0, 0, width, height, jpegOffset, std::int32_t(jpeg.size()), alphaOffset, std::int32_t(alphaPicture.size())})
        PutInt(out, v);
    AppendScrambled(out, jpeg);
    AppendScrambled(out, alphaPicture);
    return out;
}

Bytes EncodeJPEG(ISurface& surface, int quality)
{
    tjhandle tj = tjInitCompress();
    if (!tj)
        return {};
    // With a null pointer the library allocates the output itself, so it must go back through
    // tjFree after the copy.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    Bytes out;
    // BGRX makes the library skip the fourth byte, so alpha has no effect. The rows are found from
    // the first pixel's address and the pitch. On failure out stays empty.
    if (tjCompress2(tj, surface.GetPixelAddress(0, 0), surface.GetWidth(), surface.GetPitch(), surface.GetHeight(),
                    TJPF_BGRX, &jpeg, &size, TJSAMP_420, quality, 0) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

Bytes EncodePNG(ISurface& surface)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(surface.GetWidth());
    image.height = png_uint_32(surface.GetHeight());
    const bool mask = !surface.HasPixel();
    image.format = mask ? PNG_FORMAT_GRAY : surface.HasAlpha() ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const int channels = int(PNG_IMAGE_PIXEL_CHANNELS(image.format));
    // Rows are packed without padding, which is what the row stride of 0 below tells libpng: 5
    // pixels of BGR take 15 bytes.
    Bytes pixels(std::size_t(image.width) * image.height * std::size_t(channels));
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x) {
            const unsigned char* p = surface.GetPixelAddress(x, y);
            unsigned char* o = pixels.data() + (std::size_t(y) * image.width + std::size_t(x)) * std::size_t(channels);
            if (mask)
                o[0] = p[3];
            else
                for (int c = 0; c < channels; ++c)
                    o[c] = p[c];
        }
    png_alloc_size_t size = 0;
    // With no buffer, this call only works out the size needed; the second call writes the file
    // and sets size to the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

Bytes WriteQNT(const QntHeader& header, const Bytes& colourStream, const Bytes& alphaStream)
{
    Bytes out(std::begin(qnt::kMagic), std::end(qnt::kMagic));
    PutInt(out, header.version);
    // Version 0 has no size field, so all later fields sit four bytes earlier.
    if (header.version != 0)
        PutInt(out, qnt::kWrittenHeaderSize);
    for (const std::int32_t v :
         {header.offsetX, header.offsetY, header.width, header.height, header.depth, qnt::kWrittenReserved,
          std::int32_t(colourStream.size()), std::int32_t(alphaStream.size())})
        PutInt(out, v);
    // Fills the rest of the header with zeros, so that the colour stream starts exactly at the
    // header size for this version.
    out.resize(std::size_t(header.version == 0 ? qnt::kVersion0HeaderSize : qnt::kWrittenHeaderSize), 0);
    out.insert(out.end(), colourStream.begin(), colourStream.end());
    out.insert(out.end(), alphaStream.begin(), alphaStream.end());
    return out;
}

Bytes EncodeQNT(ISurface& surface)
{
    IEncodeCG* encoder = CreateEncodeCGObject(guids::EncodeCG);
    IMemory* memory = encoder->Encode(&surface, 0);
    encoder->Release();
    Bytes out;
    // No memory object means the encode failed, and the empty result passes that on. Otherwise the
    // bytes are copied out before the object is released.
    if (memory) {
        out.assign(memory->GetData(), memory->GetData() + memory->GetSize());
        memory->Release();
    }
    return out;
}

} // namespace cgconv
