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
    std::vector<unsigned char> out(4 + (stream.size() + 3) / 4 * 4, 0);
    bytes::StoreU32(out.data(), std::uint32_t(image.size()));
    std::copy(stream.begin(), stream.end(), out.begin() + 4);
    file = std::move(out);
    return true;
}

bool UnpackActivityFile(const std::vector<unsigned char>& file, std::vector<unsigned char>& image)
{
    if (file.size() <= 4)
        return false;
    const std::uint32_t size = bytes::LoadU32(file.data());
    return nutria::InflateExactly(file.data() + 4, file.size() - 4, size, kMaxActivityImageSize, image);
}

} // namespace partsengine
