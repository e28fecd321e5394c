#include "base/win32only/font.h"

#include "platform/text/sjis_cursor.h"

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
        for (platform::text::CSjisCursor c(faceName); c.Offset() + c.Length() <= kFaceNameField - 1; c.Next())
            keep = c.Offset() + c.Length();
        faceName.resize(keep);
    }
    if (size <= 0 || weight < 0 || weight > kMaxWeight)
        return false;
    created_ = true;
    return true;
}

} // namespace win32only
