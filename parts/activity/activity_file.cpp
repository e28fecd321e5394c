/*
 * Converts between an activity image and its compressed file form, holding both directions to the
 * same size bound. Packing and UnpackActivityFile build their result in a local vector and hand it
 * over last, while UnpackActivityFileInto writes straight into the caller's buffer.
 */
#include "parts/activity/activity_file.h"

#include <algorithm>

#include "base/bytes/byte_order.h"
#include "base/fileimage/save_frame.h"
#include "base/zlib/deflate.h"
#include "base/zlib/inflate.h"

namespace partsengine {

const std::size_t kMaxActivityImageSize = fileimage::kMaxUnpackedPayload;

bool PackActivityFile(const std::vector<unsigned char>& image, std::vector<unsigned char>& file)
{
    if (image.empty()) {
        file.clear();
        return true;
    }
    if (image.size() > kMaxActivityImageSize)
        return false;
    std::vector<unsigned char> stream;
    if (!nutria::Deflate(image.data(), image.size(), -1, stream))
        return false;
    // Rounds the stream up to a multiple of 4 behind the size field: a 10-byte stream gives 4 + 12
    // = 16 bytes, the last two zero.
    std::vector<unsigned char> out(4 + (stream.size() + 3) / 4 * 4, 0);
    bytes::StoreU32(out.data(), std::uint32_t(image.size()));
    std::copy(stream.begin(), stream.end(), out.begin() + 4);
    file = std::move(out);
    return true;
}

bool UnpackActivityFileInto(const std::vector<unsigned char>& file, std::vector<unsigned char>& buffer)
{
    if (file.size() <= 4)
        return false;
    const std::size_t size = bytes::LoadU32(file.data());
    // Counts the zero padding too, as the file does not record where the stream ends.
    const std::size_t streamSize = file.size() - 4;
    // Before anything of the stated size is allocated.
    if (!nutria::IsPlausibleInflatedSize(size, streamSize, kMaxActivityImageSize))
        return false;
    buffer.resize(size);
    return nutria::InflateExactly(file.data() + 4, streamSize, buffer.data(), size);
}

bool UnpackActivityFile(const std::vector<unsigned char>& file, std::vector<unsigned char>& image)
{
    std::vector<unsigned char> unpacked;
    if (!UnpackActivityFileInto(file, unpacked))
        return false;
    image = std::move(unpacked);
    return true;
}

} // namespace partsengine
