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

// An 8-bit picture over a byte vector: pixels start 8-byte aligned, rows are
// padded to 16 bytes. It is embedded in its owner: releasing it frees the pixels only.
class CSurface8bpp final : public ISurface {
public:
    // Grows to at least width x height (kept when already as large); false for a side below 1.
    bool Alloc(int width, int height);
    void Free();

    int AddRef() override { return 1; }
    int Release() override
    {
        Free();
        return 0;
    }
    unsigned char* GetPixelAddress(int x, int y) override
    {
        return first_ + static_cast<std::ptrdiff_t>(y) * pitch_ + x;
    }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return 8; }
    int GetPitch() override { return pitch_; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return first_ != nullptr; }
    bool HasAlpha() override { return false; }

private:
    std::vector<unsigned char> storage_;
    unsigned char* first_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
};

// A supersampled 8-bit picture as the dilation and the reduction read it.
struct CMaskView {
    const unsigned char* bits = nullptr;
    int width = 0; // pixels; 0 for an empty mask
    int height = 0;
    int pitch = 0;
};

// A buffer that a mask is dilated into with a round brush (bold and edge).
class CTextBoldBuf {
public:
    // Used size 4(w + 2m) x 4(h + 2m), cleared; false when that is not above 0.
    bool Prepare(int cellWidth, int cellHeight, int margin);
    // ORs the brush of radius x (supersampled 4x) into the buffer at every
    // inked mask pixel; nothing for a radius not above 0 or above
    // kMaxBrushRadius (no picture has room for it). The work is the mask's inked
    // rows x inked columns, the brush's width x the inked columns in vector
    // steps, and the bytes written.
    void Dilate(const CMaskView& mask, float radius);
    static constexpr float kMaxBrushRadius = 4096.0f;
    void Free();

    CMaskView View();
    int GetMargin() const { return margin_; }

private:
    void BuildBrush(int size, float radius);
    // The inked runs of each mask column and the rows with ink.
    void FindColumnRuns(const CMaskView& mask);
    // The rows whose brush centre lies between the first and last inked mask rows.
    void InkBand(int centre);
    // The rows whose brush centre lies above (or below) every inked mask row.
    void InkBeyond(int centre, bool below);
    // ORs buffer row targetY from each inked column's distance to its
    // nearest ink (distance_, from the first inked column on).
    void InkRowFromDistances(int targetY, int centre);

    CSurface8bpp buffer_;
    int width_ = 0;
    int height_ = 0;
    int margin_ = 0;
    static constexpr int kScale = 4;
    // Per distance d from the centre row, up to one row past the brush: the
    // half width of the run the brush inks d rows above and below its
    // centre (-1: none).
    std::vector<int> brushHalf_;
    // Dilation scratch. The mask's inked runs of rows in each column, in the
    // order they start, each linked to the next one of its column.
    struct Run {
        int first;
        int last;
        int next; // -1: the column's last
    };
    std::vector<Run> runs_;
    std::vector<int> firstRun_; // per mask column; -1: no ink
    std::vector<int> lastRun_;
    std::vector<int> inkedRows_; // the mask rows with ink, top first
    int firstColumn_ = 0;        // the inked mask columns lie between these
    int lastColumn_ = -1;
    // Per column from the first inked one, for the current row: the run not
    // above it, the last row of the run before, and the distance to the
    // nearer; and per mask row the columns whose run ends there.
    std::vector<int> current_;
    std::vector<int> nextFirst_;
    std::vector<int> nextLast_;
    std::vector<int> previousLast_;
    std::vector<int> distance_;
    std::vector<int> endingHead_;
    std::vector<int> endingNext_;
    struct Span {
        int first;
        int last;
    };
    std::vector<Span> spans_; // one buffer row's covered spans
    // Beyond the ink: per mask column the depth of its nearest ink from the
    // ink's edge row, and per buffer column how many rows past the edge it is inked.
    std::vector<std::int16_t> depth_;
    std::vector<std::int16_t> reach_;
    int brushSize_ = 0;
    float brushWidth_ = -1.0f;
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
