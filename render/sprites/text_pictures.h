#pragma once
// The sprite engine's text pictures: the makers of a character's or a dash's
// picture in a text style and the cache that shares finished ones. The parts
// engine's text sprite is parts/sprites/text_sprite.h.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph.h"
#include "base/interfaces/surface.h"
#include "base/win32only/dib_surface.h"
#include "base/win32only/font.h"
#include "render/sprites/font_pack.h"
#include "render/sprites/text_bold_buffer.h"

namespace chipmunk {

// Sizes a caller may ask for: the supersampled mask, both buffers and the
// brush stay bounded (and a glyph's 4x em height within what a face takes).
inline constexpr int kMaxTextSize = 512;
inline constexpr int kMaxDashSide = 2048;

// The style of a text or dash picture. The alpha bytes of both colours are not used.
struct CTextSpriteProperty {
    std::int32_t fontType = 0;                        // below 512 a system face, 512 and above pack font (type - 256)
    std::int32_t size = 16;                           // cell height in pixels
    std::uint8_t textColor[4] = {255, 255, 255, 255}; // red, green, blue, alpha
    float boldWidth = 0.0f;
    float edgeWidth = 0.0f;
    std::uint8_t edgeColor[4] = {0, 0, 0, 255};
};

// What a text and a dash picture share: the supersampled mask, the two
// buffers and the composition into a 32-bit surface.
class CTextPictureMaker {
public:
    CTextPictureMaker() = default;
    virtual ~CTextPictureMaker();
    CTextPictureMaker(const CTextPictureMaker&) = delete;
    CTextPictureMaker& operator=(const CTextPictureMaker&) = delete;

    // Each held with an added reference, releasing the one held before.
    void SetSurfaceFactory(ISurfaceFactory* factory);
    void SetGraph(IGraph* graph);
    // Frees the buffers and the mask and releases the factory and Graph.
    virtual void Reset();

protected:
    // Makes the mask 4w x 4h, cleared; false when it cannot be had. An empty cell has an empty mask.
    bool MakeMask(int cellWidth, int cellHeight);
    CMaskView Mask();
    unsigned char* MaskRow(int y) { return mask_.GetPixelAddress(0, y); }
    // Steps 4 and 5 of a picture: the result of the cell plus 2 x max(B, E) and its composition.
    ISurface* Compose(const CTextSpriteProperty& property, int cellWidth, int cellHeight, int bold, int edge);

    RefPtr<ISurfaceFactory> factory_;
    RefPtr<IGraph> graph_;
    win32only::CDIBSurface mask_;
    int maskWidth_ = 0;
    int maskHeight_ = 0;
    static constexpr int kScale = 4;
    static constexpr int kShift = 4;
    CTextBoldBuf boldBuf_;
    CTextBoldBuf edgeBuf_;
};

// Renders one character of a text property into a new 32-bit surface.
class CTextSpriteCreater final : public CTextPictureMaker {
public:
    void SetFontPackPath(const std::string& path) { packPath_ = path; }
    const std::string& GetFontPackPath() const { return packPath_; }

    // A new surface with one reference for the caller, or null (a size outside
    // 1 to kMaxTextSize, no face, no factory or Graph).
    ISurface* Create(std::string_view text, const CTextSpriteProperty& property);
    // The text's width in pixels; written in every case. False for a pack
    // glyph that is missing (the width is then the system cell's) and for a
    // size outside 0 to kMaxTextSize (width 0).
    bool MeasureText(const CTextSpriteProperty& property, std::string_view text, int& width);
    void Reset() override;

private:
    bool EnsureFont(int fontType, int height);
    void OpenPackIfClosed();
    // The cell of a pack font's glyph, from its width in the pack; false
    // (nothing written) when the pack has no glyph for the text. Drawing and
    // measuring both ask this, so a character draws as wide as it measures.
    bool PackCell(std::string_view text, const CTextSpriteProperty& property, int& width, int& height);

    win32only::CFont font_;
    bool hasFont_ = false;
    int fontType_ = 0;
    int fontHeight_ = 0;
    CExternalFontPack pack_;
    std::vector<unsigned char> glyph_;
    std::string packPath_;
};

// Makes dash pictures: a horizontal bar in the text style.
class CDashTextSpriteCreater final : public CTextPictureMaker {
public:
    // A new surface of width x height, or null (a side outside 1 to
    // kMaxDashSide, or margins that leave no inner size).
    ISurface* Create(const CTextSpriteProperty& property, int width, int height);
};

// The cache key: a property and the text it renders.
struct CTextSpriteCacheProperty {
    CTextSpriteProperty property;
    std::string text;
    bool operator<(const CTextSpriteCacheProperty& other) const;
};

struct CTextSpriteCache {
    RefPtr<ISurface> surface; // the cache's reference
    std::uint64_t stamp = 0;  // the use counter when last handed out
};

// Finished text pictures, shared by every sprite that shows the same character in the same style.
class CTextSpriteManager {
public:
    CTextSpriteManager() = default;
    ~CTextSpriteManager();
    CTextSpriteManager(const CTextSpriteManager&) = delete;
    CTextSpriteManager& operator=(const CTextSpriteManager&) = delete;

    static constexpr std::int64_t kBudget = 16777216;
    static constexpr std::int64_t kTrimTarget = 8388608;

    // The picture with a reference for the caller, or null.
    ISurface* GetTextSurface(std::string_view text, const CTextSpriteProperty& property);
    void ClearCache();

    CTextSpriteCreater& GetCreater() { return creater_; }
    std::size_t GetCacheCount() const { return cache_.size(); }
    std::int64_t GetCachedBytes() const { return total_; }

private:
    void Trim();

    std::map<CTextSpriteCacheProperty, CTextSpriteCache> cache_;
    std::int64_t total_ = 0;
    CTextSpriteCreater creater_;
    std::uint64_t counter_ = 0;
};

} // namespace chipmunk
