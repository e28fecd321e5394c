#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::font {
class CFontFace;
}

namespace win32only {

class CDIBSurface;

// A fixed-pitch Shift-JIS font of an em height in pixels. Create checks the
// parameters and opens the platform's face for the face name.
class CFont {
public:
    CFont();
    virtual ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // True when the parameters make a font and a face serves the name; the
    // face name keeps at most 31 bytes. A held font is dropped first.
    bool Create();
    bool IsCreated() const { return created_; }
    void Delete();

    // Draws the text with the top of its first cell at (x, y) into an 8-bit
    // picture: white (255) where the glyphs ink, the rest left as it is
    // (a transparent background), clipped to the picture. False without a
    // font or for another depth.
    bool TextOut(CDIBSurface& target, int x, int y, std::string_view text) const;

    std::int32_t size = 0; // pixels
    std::string faceName;  // Shift-JIS
    std::int32_t weight = 400;
    bool underline = false;
    bool strikeOut = false;

private:
    bool created_ = false;
    std::unique_ptr<platform::font::CFontFace> face_;
};

} // namespace win32only
