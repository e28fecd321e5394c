#pragma once
// The bold and edge buffer of the text pictures: a glyph's supersampled mask
// dilated with a round brush and reduced to the picture's alpha in one pass.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/interfaces/surface.h"

namespace chipmunk {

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

// An 8-bit picture as the dilation reads a mask and the composition reads alpha.
struct CMaskView {
    const unsigned char* bits = nullptr;
    int width = 0; // pixels; 0 for an empty picture
    int height = 0;
    int pitch = 0;
};

// A buffer that a mask is dilated into with a round brush (bold and edge).
// It holds the result at the picture's size: each byte is the alpha that
// reducing the dilated supersampled picture gives, (255 x the inked pixels
// of its 4 x 4 block) >> 4, without that picture being made.
class CTextBoldBuf {
public:
    // Picture size w + 2m x h + 2m (supersampled 4(w + 2m) x 4(h + 2m)),
    // cleared; false when the supersampled size is not above 0 or above 16384.
    bool Prepare(int cellWidth, int cellHeight, int margin);
    // Dilates the 4x supersampled mask with the brush of radius x (in
    // picture pixels) laid at every inked mask pixel, once after Prepare;
    // nothing for a radius not above 0 or above kMaxBrushRadius (no picture
    // has room for it). The work is the mask's inked rows x inked columns,
    // the brush's width x the inked columns in vector steps, and the
    // supersampled pixels inked, counted in vector steps.
    void Dilate(const CMaskView& mask, float radius);
    static constexpr float kMaxBrushRadius = 4096.0f;
    void Free();

    // The alpha at the picture's size.
    CMaskView View();
    int GetMargin() const { return margin_; }

private:
    void BuildBrush(int size, float radius);
    // The inked runs of each mask column and the rows with ink.
    void FindColumnRuns(const CMaskView& mask);
    // Beyond the ink's first (or last) row: per supersampled column, how
    // many rows past that row the brush inks.
    void FindReaches(int centre, bool below, std::vector<std::int16_t>& reach);
    // The band of rows whose brush centre lies between the first and last
    // inked mask rows: BeginBand, then BandRow for each mask row in order.
    void BeginBand();
    void BandRow(int y, int centre);
    // Adds to the current block row's counts the rows past the ink at
    // distances nearest to nearest + rows - 1.
    void CountBeyondRows(const std::vector<std::int16_t>& reach, int nearest, int rows, int centre);
    void CountRowFromDistances(int centre);
    // Writes the alpha of block row `row` from the counts and clears them.
    void FinishBlockRow(int row);

    CSurface8bpp alpha_;
    int width_ = 0; // supersampled
    int height_ = 0;
    int margin_ = 0;
    static constexpr int kScale = 4;
    // Per distance d from the centre row, up to one row past the brush: the
    // half width of the run the brush inks d rows above and below its
    // centre (-1: none).
    std::vector<int> brushHalf_;
    int brushSize_ = 0;
    float brushWidth_ = -1.0f;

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
    std::size_t nearRow_ = 0; // the first inked mask row not above the brush's reach
    struct Span {
        int first;
        int last;
    };
    std::vector<Span> spans_; // one supersampled row's inked spans
    std::vector<std::int16_t> depth_;
    std::vector<std::int16_t> reachAbove_;
    std::vector<std::int16_t> reachBelow_;
    // Per supersampled column: the inked rows of the current block row (0 to 4).
    std::vector<unsigned char> counts_;
};

} // namespace chipmunk
