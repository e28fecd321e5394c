/*
 * Opens a platform font face from the public fields and draws text with it into 8-bit surfaces.
 * Set the fields before Create: the face is opened there, so a later change to size or faceName
 * has no effect on drawing until Create runs again.
 */
#include "base/win32only/font.h"

#include "base/win32only/dib_surface.h"
#include "platform/font/font_face.h"
#include "platform/text/sjis_cursor.h"

namespace win32only {

namespace {
constexpr std::size_t kFaceNameField = 32; // with its NUL
constexpr std::int32_t kMaxWeight = 1000;
} // namespace

// Defined here because the header just forward-declares CFontFace, and unique_ptr needs the
// complete type to delete it.
CFont::CFont() = default;
CFont::~CFont() = default;

void CFont::Delete()
{
    face_.reset();
    created_ = false;
}

bool CFont::Create()
{
    Delete();
    if (faceName.size() >= kFaceNameField) {
        // Cut on a character boundary so no half of a two-byte character remains.
        std::size_t keep = 0;
        // Sixteen two-byte characters make 32 bytes; the fifteenth ends at 30 and the next would
        // end at 32, past the limit of 31, so 30 are kept. The name has at least 32 bytes here, so
        // the loop stops before its end.
        for (platform::text::CSjisCursor c(faceName); c.Offset() + c.Length() <= kFaceNameField - 1; c.Next())
            keep = c.Offset() + c.Length();
        faceName.resize(keep);
    }
    if (size <= 0 || weight < 0 || weight > kMaxWeight)
        return false;
    face_ = platform::font::CFontFace::Open(faceName, size);
    created_ = face_ != nullptr;
    return created_;
}

bool CFont::TextOut(CDIBSurface& target, int x, int y, std::string_view text) const
{
    // The pixel check also ensures that GetPixelAddress(0, 0) below is not null.
    if (!face_ || target.GetBitsPerPixel() != 8 || !target.HasPixel())
        return false;
    face_->DrawText(target.GetPixelAddress(0, 0), target.GetWidth(), target.GetHeight(), target.GetPitch(), x, y, text);
    return true;
}

} // namespace win32only
