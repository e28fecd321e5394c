#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "base/win32only/font.h"

namespace dplogviewer {

// A glyph mask: one byte per pixel, non-zero where the character inks.
class CSurface {
public:
    CSurface(int width, int height);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetPitch() const { return pitch_; }
    const std::uint8_t* GetRow(int y) const { return plane_.data() + std::size_t(y) * std::size_t(pitch_); }
    std::uint8_t* GetRow(int y) { return plane_.data() + std::size_t(y) * std::size_t(pitch_); }

private:
    int width_;
    int height_;
    int pitch_; // the width rounded up to 8
    std::vector<std::uint8_t> plane_;
};

// A page's glyphs, made once per character and size and kept until emptied.
class CCharSurfaceManager {
public:
    CCharSurfaceManager();
    ~CCharSurfaceManager();
    CCharSurfaceManager(const CCharSurfaceManager&) = delete;
    CCharSurfaceManager& operator=(const CCharSurfaceManager&) = delete;

    // The mask of a character of one or two bytes, size by size pixels;
    // null when it cannot be made.
    const CSurface* GetGlyph(std::string_view text, int size);
    // Lets every glyph, the font and the work picture go.
    void Clear();
    std::size_t GetCount() const { return glyphs_.size(); }

private:
    struct Key {
        std::uint16_t text; // the bytes, the first in the high byte
        std::uint8_t length;
        int size;
        auto operator<=>(const Key&) const = default;
    };

    std::map<Key, std::unique_ptr<CSurface>> glyphs_;
    win32only::CDIBSurface work_; // 8-bit, square
    win32only::CFont font_;
};

} // namespace dplogviewer
