/*
 * Draws the transitions that mix the two pictures by vertex alpha: a plain fade, a wipe with a
 * soft edge, a fade with zoom and a wavy fade. Each Init creates the vertex buffers, and a layer
 * that never moves is written there once. Each Draw works out the moving layer's vertices from t
 * alone, writes them, and only then draws the lower picture followed by the blended one, so a
 * failed write draws nothing.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/interfaces/i_graph_engine.h"
#include "render/transitions/transition_types.h"

namespace viewtrans {

namespace {

// 255 − int(255 t), limited to 0–255.
std::uint32_t WhiteFadingOut(float t) { return ((255u - (WhiteWithAlpha(t) >> 24)) << 24) | 0x00FFFFFFu; }

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

} // namespace

// ---------------------------------------------------------------------------
// Cross-fade.

bool CDXTransitionCrossFade::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    // The last argument is true here for the buffer that Draw rewrites every frame and false for
    // the one filled once below.
    if (!out_.Create(engine, 4, false) || !in_.Create(engine, 4, true))
        return false;
    return WriteFullScreen(out_);
}

bool CDXTransitionCrossFade::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    std::vector<Vertex> quad;
    // Only the colour depends on t: the incoming picture lies over the opaque outgoing one and
    // hides more of it as its alpha rises.
    AppendStripQuad(quad, 0, 0, float(width_), float(height_), 0, 0, 1, 1, WhiteWithAlpha(t));
    if (!in_.Write(quad))
        return false;
    return SetTextureState(engine, out, Blend::Opaque, Filter::Point) && out_.DrawStrip() &&
        SetTextureState(engine, in, Blend::Alpha, Filter::Point) && in_.DrawStrip();
}

// ---------------------------------------------------------------------------
// Soft wipes: computed along the axis of travel, then placed on the screen.

bool CDXTransitionSoftWipe::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    if (!out_.Create(engine, 4, false) || !in_.Create(engine, 6, true))
        return false;
    return WriteFullScreen(out_);
}

bool CDXTransitionSoftWipe::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    const int length = vertical_ ? height_ : width_;
    const float across = float(vertical_ ? width_ : height_);
    // The soft edge is 254 pixels long and its front b travels length + 254, so that it has left
    // the screen at t = 1. For length 800 and t = 0.5, b is 527 and c is 273: the incoming picture
    // is opaque up to 273 and fades to nothing at 527.
    int b = static_cast<int>(float(length + 254) * t);
    int c = b - 254;
    int d = 255;
    // The edge is still entering: at t = 0.1 and length 800, b is 105, so alpha falls from 105 at
    // the border to 0 at pixel 105.
    if (c < 0) {
        d = b;
        c = 0;
    } else {
        b = 254;
    }
    int edgeAlpha = 0;
    // The edge runs off the far side, so it is cut there with the alpha it has reached. At t = 0.9
    // and length 800, c is 694 and the last stop is 800 with alpha 255 - 106 = 149.
    if (c + b > length) {
        edgeAlpha = std::clamp(d - (length - c), 0, 255);
        b = length - c;
    }
    const int stops[3][2] = {{0, 255}, {c, d}, {c + b, edgeAlpha}};
    std::vector<Vertex> strip;
    for (const auto& [along, alpha] : stops) {
        const float p = float(reversed_ ? length - along : along);
        const std::uint32_t color = (std::uint32_t(std::clamp(alpha, 0, 255)) << 24) | 0x00FFFFFFu;
        for (const float q : {0.0f, across}) {
            const float x = vertical_ ? q : p, y = vertical_ ? p : q;
            // The texture coordinates follow the position, so the picture stands still while the
            // edge moves over it.
            strip.push_back({x, y, 0.5f, 1.0f, color, x / float(width_), y / float(height_)});
        }
    }
    if (!in_.Write(strip))
        return false;
    return SetTextureState(engine, out, Blend::Opaque, Filter::Point) && out_.DrawStrip() &&
        SetTextureState(engine, in, Blend::Alpha, Filter::Point) && in_.DrawStrip();
}

// ---------------------------------------------------------------------------
// Zoom-in cross-fade.

bool CDXTransitionZoomInCrossFade::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    if (!in_.Create(engine, 4, false) || !out_.Create(engine, 4, true))
        return false;
    return WriteFullScreen(in_);
}

bool CDXTransitionZoomInCrossFade::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    // The outgoing picture grows about the centre with the square of t: a width of 800 at t = 0.5
    // gains 200, from -100 to 900. The growth stops one pixel short of double size.
    const float growX = std::min(float(width_) * t * t, float(width_ - 1));
    const float growY = std::min(float(height_) * t * t, float(height_ - 1));
    std::vector<Vertex> quad;
    AppendStripQuad(quad, -growX / 2, -growY / 2, float(width_) + growX / 2, float(height_) + growY / 2, 0, 0, 1, 1,
                    WhiteFadingOut(t));
    if (!out_.Write(quad))
        return false;
    return SetTextureState(engine, in, Blend::Opaque, Filter::Point) && in_.DrawStrip() &&
        SetTextureState(engine, out, Blend::Alpha, Filter::Linear) && out_.DrawStrip();
}

// ---------------------------------------------------------------------------
// Wave cross-fade: each row is three copies side by side, shifted by m, so it wraps.

bool CDXTransitionCrossFadeUneuneY::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    // Three copies of each row, each copy two triangles of three vertices, make 18 vertices a row.
    return out_.Create(engine, 18 * height, true) && in_.Create(engine, 18 * height, true);
}

bool CDXTransitionCrossFadeUneuneY::WriteRows(CVertexBuffer& buffer, float t, bool incoming)
{
    const std::uint32_t color = incoming ? WhiteWithAlpha(t) : WhiteFadingOut(t);
    const int scroll = scroll_ ? static_cast<int>(float(height_) * t) : 0;
    const float w = float(width_), h = float(height_);
    std::vector<Vertex> rows;
    rows.reserve(18 * std::size_t(height_));
    for (int y = 0; y < height_; ++y) {
        const float degrees =
            incoming ? 1440.0f * t + 90.0f + float(360 * y / height_) : 1440.0f * t + float(720 * y / height_);
        // The last factor is 0 at both ends and 1 at t = 0.5, so the rows start and finish in
        // place. Truncation keeps the shift on whole pixels for point sampling. With width 800,
        // amplitude_ 0.25, t = 0.25 and the incoming row 0, the sine is 1 and m is 100. The copies
        // then start at -700, 100 and 900 and cover the row, as they do while m stays within one
        // width either way.
        const float m = std::trunc(w * amplitude_ * std::sin(Radians(degrees)) * 2.0f * std::min(t, 1.0f - t));
        // Rows scrolled past the bottom come round again: with height 600 and scroll 300, y = 400
        // shows row 100.
        const int row = ((y + scroll) % height_ + height_) % height_;
        const float v0 = float(row) / h, v1 = float(row + 1) / h;
        for (const float x : {m - w, m, m + w})
            AppendListQuad(rows, x, float(y), x + w, float(y + 1), 0, v0, 1, v1, color);
    }
    return buffer.Write(rows);
}

bool CDXTransitionCrossFadeUneuneY::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    return WriteRows(out_, t, false) && WriteRows(in_, t, true) &&
        SetTextureState(engine, out, Blend::Alpha, Filter::Point) && out_.DrawList() &&
        SetTextureState(engine, in, Blend::Alpha, Filter::Point) && in_.DrawList();
}

} // namespace viewtrans
