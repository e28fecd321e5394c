/*
 * Renders single characters through a font into one reused work picture and caches a copy of each
 * as a byte mask. A lookup that misses creates the picture and the font if needed, draws, copies
 * and stores; a hit touches neither. Clear drops all of it, and the next miss builds it again.
 */
#include "devtools/debugger/logviewer/char_surface_manager.h"

#include <cstring>

#include "platform/text/sjis.h"

namespace dplogviewer {

// The pitch rounds up to a multiple of 8: a width of 14 gives (14 + 7) & ~7 = 16 bytes per row.
CSurface::CSurface(int width, int height)
    : width_(width),
      height_(height),
      pitch_((width + 7) & ~7),
      plane_(std::size_t(pitch_) * std::size_t(height), 0)
{}

CCharSurfaceManager::CCharSurfaceManager() = default;
CCharSurfaceManager::~CCharSurfaceManager() = default;

// Pointers returned by GetGlyph dangle after this.
void CCharSurfaceManager::Clear()
{
    glyphs_.clear();
    work_.Destroy();
    font_.Delete();
}

const CSurface* CCharSurfaceManager::GetGlyph(std::string_view text, int size)
{
    if (text.empty() || text.size() > 2 || size < 1)
        return nullptr;
    const auto byte = [&](std::size_t i) { return std::uint16_t(static_cast<unsigned char>(text[i])); };
    // The length is part of the key, so the single byte 0x41 stays distinct from the pair 0x00
    // 0x41.
    const Key key{std::uint16_t(text.size() == 2 ? byte(0) << 8 | byte(1) : byte(0)), std::uint8_t(text.size()), size};
    if (const auto found = glyphs_.find(key); found != glyphs_.end())
        return found->second.get();

    // The picture is replaced only when too narrow; smaller glyphs use its top left corner.
    if (work_.GetWidth() < size && !work_.Create(size, size, 8))
        return nullptr;
    if (!font_.IsCreated()) {
        // Made once, at the size first asked for.
        font_.faceName = platform::text::Sjis("ＭＳ ゴシック");
        font_.size = size;
        font_.weight = 400;
        if (!font_.Create())
            return nullptr;
    }
    // White ink on an opaque black ground.
    for (int y = 0; y < work_.GetHeight(); ++y)
        std::memset(work_.GetPixelAddress(0, y), 0, std::size_t(work_.GetWidth()));
    font_.TextOut(work_, 0, 0, text);

    auto glyph = std::make_unique<CSurface>(size, size);
    // Copied row by row, since the two surfaces may differ in pitch.
    for (int y = 0; y < size; ++y)
        std::memcpy(glyph->GetRow(y), work_.GetPixelAddress(0, y), std::size_t(size));
    return glyphs_.emplace(key, std::move(glyph)).first->second.get();
}

} // namespace dplogviewer
