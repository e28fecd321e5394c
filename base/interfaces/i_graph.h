/*
 * Declares copies, blends, fills, scalings and blurs on rectangles of surfaces. Two argument
 * layouts run through it: the plain operations end their rectangles with one w and h shared by
 * both surfaces, while the scaling ones give the destination size before the source and the source
 * size after it. In the fills, Color takes r, g and b, Alpha takes a, and Pixel takes all four.
 */
#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// Only pointers are used here, so a declaration is enough; code that touches a surface needs its
// full definition.
class ISurface;

// Pixel operations on 32-bit B, G, R, A surfaces. Nothing clips: every
// rectangle lies inside its surface, and callers keep to that. Colours and
// rates are 0-255; an operation with a width or height of 0 or less does nothing.
class IGraph : public IInterface {
public:
    // Calls go through the vtable by position, so adding or moving a method means rebuilding every
    // module that uses the interface.
    virtual void EnableSIMD(bool on) = 0;
    // The shared size must fit both surfaces: with a source 640 wide and sx = 600, w may be at
    // most 40.
    virtual void CopyColor(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlendByRate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int rate) = 0;
    virtual void AddSaturate(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void AlphaBlend(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    // Colours are passed as r, g, b, the reverse of the B, G, R order of the bytes in the surface.
    virtual void PaintColorByAlpha(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int r,
                                   int g, int b) = 0;
    virtual void Multiply(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void FillColor(ISurface* dst, int x, int y, int w, int h, int r, int g, int b) = 0;
    virtual void FillAlpha(ISurface* dst, int x, int y, int w, int h, int a) = 0;
    virtual void BlendColorByRate(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int rate) = 0;
    // The float source rectangle can cut through a pixel: the left half of a source 5 pixels wide
    // is sw = 2.5.
    virtual void StretchCopyColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy,
                                  float sw, float sh) = 0;
    // The source rectangle is in whole pixels here. Going from 640x480 to 160x120 leaves 4x4
    // source pixels for each destination pixel.
    virtual void ReduceColor(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                             int sh) = 0;
    virtual void ReducePixel(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, int sx, int sy, int sw,
                             int sh) = 0;
    // The mirrors have no Pixel form, so moving colour and alpha together takes two calls with the
    // same rectangles.
    virtual void CopyColorMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyColorMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAlphaMirrorX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void CopyAlphaMirrorY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void BlurX(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) = 0;
    virtual void BlurY(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h, int radius) = 0;
    virtual void CopyPixel(ISurface* dst, int dx, int dy, ISurface* src, int sx, int sy, int w, int h) = 0;
    virtual void FillPixel(ISurface* dst, int x, int y, int w, int h, int r, int g, int b, int a) = 0;
    virtual void StretchCopyPixel(ISurface* dst, int dx, int dy, int w, int h, ISurface* src, float sx, float sy,
                                  float sw, float sh) = 0;
    // The one operation whose destination is in floats too, so its edges may fall between pixels.
    virtual void StretchBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx,
                                 float sy, float sw, float sh) = 0;
    virtual ~IGraph() = default;
};

namespace guids {
// Shares its name with the class and is told apart by the namespace; under "using namespace guids"
// a plain IGraph would be ambiguous.
inline constexpr GUID IGraph = MakeGUID("A3D3E0BE-2B8F-417F-B817-EA5C075DB470");
} // namespace guids
