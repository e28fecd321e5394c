#include "base/win32only/font.h"

#include "platform/text/sjis.h"

namespace win32only {

namespace {
constexpr std::size_t kFaceNameField = 32; // with its NUL
constexpr std::int32_t kMaxWeight = 1000;
} // namespace

bool CFont::Create()
{
    created_ = false;
    if (faceName.size() >= kFaceNameField) {
        // Cut on a character boundary so no half of a two-byte character remains.
        std::size_t keep = 0;
        for (std::size_t i = 0; i < kFaceNameField - 1;) {
            const std::size_t length = platform::text::IsSjisLeadByte(static_cast<unsigned char>(faceName[i])) ? 2 : 1;
            if (i + length > kFaceNameField - 1)
                break;
            i += length;
            keep = i;
        }
        faceName.resize(keep);
    }
    if (size <= 0 || weight < 0 || weight > kMaxWeight)
        return false;
    created_ = true;
    return true;
}

} // namespace win32only
