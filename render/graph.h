/*
 * Declares the Graph component, which copies, blends, fills, mirrors, scales and blurs rectangles
 * of surfaces, and the table type behind its product lookup. Callers pass surfaces with positions
 * and sizes in pixels; the object keeps no surface between calls. Its lasting state is the
 * processor flags, set by EnableSIMD, and a product table that is filled when Product is first
 * called.
 */
#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

#include "base/component/component_descriptor.h"
#include "base/interfaces/i_graph.h"

namespace graph {

// A row-major table of rows x 256 elements in one block.
template <class T>
class CArray2D {
public:
    virtual ~CArray2D() = default;

    // Frees any previous block and makes rows x 256 zeroed elements.
    void Alloc(std::size_t rows)
    {
        // The block gets its final size before row addresses are taken, since growing it can move
        // the elements. Row i starts at element 256 x i, so row 2 starts at 512.
        block_.assign(rows * kColumns, T{});
        rows_.resize(rows);
        for (std::size_t i = 0; i < rows; ++i)
            rows_[i] = block_.data() + kColumns * i;
    }
    // Neither index is checked: the row must be below GetRows(), which is 0 until Alloc has run,
    // and the column below 256.
    T* operator[](std::size_t row) { return rows_[row]; }
    const T* operator[](std::size_t row) const { return rows_[row]; }
    std::size_t GetRows() const { return rows_.size(); }

    static constexpr std::size_t kColumns = 256;

private:
    // Pointers into block_, valid until the next Alloc; anything that resizes block_ must rebuild
    // them.
    std::vector<T*> rows_;
    std::vector<T> block_;
};

// The Graph component: one object for the run, never counted.
class CGraph final : public IGraph {
public:
    CGraph();
    ~CGraph() override = default;

    // Both counts are constants, so callers cannot end the object's life by releasing it; its
    // slot, set to SlotRelease::Delete, owns it.
    int AddRef() override { return 1; }
    int Release() override { return 0; }
    // False turns off the MMX and SSE2 paths for later calls; true turns on what the processor
    // offers.
    void EnableSIMD(bool on) override;

    void CopyColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    // The rate is clamped to a byte before use, so values outside 0 to 255 are accepted.
    void BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) override;
    void AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void PaintColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r, int g,
                           int b) override;
    void Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    // Colour parameters are clamped per channel, here and in the other fills.
    void FillColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) override;
    void FillAlpha(ISurface* dst, int x, int y, int w, int h, int a) override;
    void BlendColorByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) override;
    void StretchCopyColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw,
                          float sh) override;
    void ReduceColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                     int sh) override;
    void ReducePixel(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                     int sh) override;
    void CopyColorMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyColorMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void BlurX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) override;
    void BlurY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) override;
    void CopyPixel(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) override;
    void FillPixel(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) override;
    void StretchCopyPixel(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw,
                          float sh) override;
    void StretchBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx, float sy,
                         float sw, float sh) override;

    // t[a][b] = a x b / 255 rounded down.
    unsigned char Product(int a, int b) const { return Products()[std::size_t(a)][std::size_t(b)]; }
    // Can be true together with UsesSSE2, in which case AlphaBlend goes by SSE2.
    bool UsesMMX() const { return useMMX_; }
    bool UsesSSE2() const { return useSSE2_; }

private:
    void Stretch(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy, float sw, float sh,
                 bool wholePixel);
    void Reduce(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw, int sh,
                bool withAlpha);
    void Blur(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius, bool rows);

    // Built at the first question: the operations compute ⌊a x b / 255⌋ directly,
    // which gives the same bytes and runs on vectors.
    const CArray2D<unsigned char>& Products() const;

    // Mutable because the const Products() fills the table on demand. A once_flag cannot be reset
    // or copied, so the table is built once per object and CGraph cannot be copied.
    mutable std::once_flag productOnce_;
    mutable CArray2D<unsigned char> product_;
    // MMX support by itself, without the SSE condition that useMMX_ adds.
    bool hasMMX_ = false;
    bool useMMX_ = false;
    // Needs both SSE and SSE2; the row helpers receive it as their switch between vector and plain
    // code.
    bool useSSE2_ = false;
};

} // namespace graph

// The Graph component as the main system lists it.
extern const ComponentDescriptor kGraphComponent;
// The slot's object without a reference added, or null.
graph::CGraph* GetGraphComponent();
