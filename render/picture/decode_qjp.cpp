#include <climits>
#include <cstring>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/fileimage/file_image_analyser.h"
#include "render/picture/decode_cg.h"
#include "render/picture/picture_decoders.h"
#include "render/picture/qjp_key.h"

namespace decodecg {
namespace {

struct Part {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    bool present = false;
};

// A copy of a part with its key removed: the caller's bytes are never written.
bool Unscramble(const unsigned char* data, const Part& part, std::vector<unsigned char>& out)
{
    try {
        out.assign(data + part.offset, data + part.offset + part.size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    qjp::ApplyKey(out.data(), out.size());
    return true;
}

} // namespace

bool CDecodeQJP::Decode(const unsigned char* data, std::size_t size, CCGSurface& picture, ISurfaceFactory* factory,
                        IDecodeCG& dispatch)
{
    if (!factory || !data || size < qjp::kHeaderSize || size > INT_MAX)
        return false;
    fileimage::CFileImageAnalyser in(data, size);
    std::int32_t magic = 0, version = 0, unused = 0, width = 0, height = 0;
    Part jpeg, alpha;
    if (!in.ReadInt(magic) || !in.ReadInt(version) || !in.ReadInt(unused) || !in.ReadInt(width) ||
        !in.ReadInt(height) || !in.ReadInt(jpeg.offset) || !in.ReadInt(jpeg.size) || !in.ReadInt(alpha.offset) ||
        !in.ReadInt(alpha.size) || version != 0)
        return false;
    for (Part* part : {&jpeg, &alpha}) {
        part->present = part->size >= 1 && part->offset >= 0 && std::size_t(part->offset) < size;
        // A part that runs past the end of the file is refused, not read.
        if (part->present && std::size_t(part->size) > size - std::size_t(part->offset))
            return false;
    }
    // Neither part: nothing to show.
    if ((!jpeg.present && !alpha.present) || !PictureSizeAllowed(width, height))
        return false;

    std::vector<unsigned char> bytes;
    RefPtr<ISurface> colour;
    if (jpeg.present) {
        if (!Unscramble(data, jpeg, bytes))
            return false;
        colour.Reset(DecodeJPEGWithIJL(bytes.data(), int(bytes.size()), width, height));
        if (!colour)
            return false;
        if (!alpha.present) {
            picture.SetSurface(colour.Release());
            return true;
        }
    }

    // Declared after the colour, so that it is let go of first.
    RefPtr<ICGSurface> mask;
    if (Unscramble(data, alpha, bytes)) {
        // A QJP inside a QJP could nest without end; the mask is any other picture.
        if (dispatch.GetType(bytes.data(), int(bytes.size())) != kTypeQJP)
            mask.Reset(dispatch.Decode(bytes.data(), int(bytes.size())));
    }
    // The mask must cover the header's size; the copy below reads that much of it.
    if (!mask || mask->GetWidth() < width || mask->GetHeight() < height)
        return false;
    ISurface* merged =
        colour ? factory->CreateSurfaceWithAlpha(width, height, 32) : factory->CreateAlphaSurface(width, height);
    if (merged) {
        for (int y = 0; y < height; ++y) {
            unsigned char* out = merged->GetPixelAddress(0, y);
            const unsigned char* a = mask->GetPixelAddress(0, y);
            if (colour)
                std::memcpy(out, colour->GetPixelAddress(0, y), std::size_t(width) * 4);
            for (int x = 0; x < width; ++x)
                out[4 * x + 3] = a[4 * x + 3];
        }
        picture.SetSurface(merged);
    }
    return merged != nullptr;
}

} // namespace decodecg
