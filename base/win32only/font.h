#pragma once
#include <cstdint>
#include <string>

namespace win32only {

// The parameters of a fixed-pitch Shift-JIS font. Glyphs are rendered by the
// font subsystem, which reads these parameters; this object only validates them.
class CFont {
public:
    CFont() = default;
    virtual ~CFont() = default;

    // True when the parameters make a font; the face name keeps at most 31 bytes.
    bool Create();
    bool IsCreated() const { return created_; }

    std::int32_t size = 0; // pixels
    std::string faceName;  // Shift-JIS
    std::int32_t weight = 400;
    bool underline = false;
    bool strikeOut = false;

private:
    bool created_ = false;
};

} // namespace win32only
