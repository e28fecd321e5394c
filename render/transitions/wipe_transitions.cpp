/*
 * Draws the transitions that uncover or push in the new picture along straight edges: blinds, and
 * two pictures squeezed side by side. Init makes the buffers, and each Draw works out the geometry
 * for the progress t, writes it and then draws both pictures opaque. The blinds lay strips of "in"
 * over a full-screen "out" that is written once in Init, while the stretch rewrites both of its
 * quads every frame.
 */
#include <algorithm>
#include <cmath>

#include "render/transitions/transition_types.h"

namespace viewtrans {

namespace {

constexpr int kStrips = 15;
// Fifteen strips plus the covered area, six vertices each: 96.
constexpr int kBlindVertices = (kStrips + 1) * 6;

// One direction of blinds: up to fifteen strips and the covered area, as a
// triangle list of kBlindVertices; "along" is x for columns, y for rows.
void AppendBlinds(std::vector<Vertex>& out, int width, int height, bool rows, float t)
{
    const int length = rows ? height : width;
    const float front = float(length + 16 * kStrips - 16) * t;
    // Rounded up to the 16-pixel grid. For length 800 and t = 0.5, front is 512 and base 288:
    // 0–288 is covered, and strips 15, 14, … 1 pixels wide start at 288, 304, … 512. At t = 1 base
    // reaches 800, so the whole length is covered.
    const int base = static_cast<int>(std::ceil(front / 16.0f)) * 16 - 16 * (kStrips - 1);
    // Texture coordinates follow the screen position, so "in" is uncovered in place and does not
    // slide or stretch.
    auto quad = [&](int from, int to) {
        const float a = float(from), b = float(to);
        if (rows)
            AppendListQuad(out, 0, a, float(width), b, 0, a / float(height), 1, b / float(height));
        else
            AppendListQuad(out, a, 0, b, float(height), a / float(width), 0, b / float(width), 1);
    };
    for (int k = 0; k < kStrips; ++k) {
        const int start = base + 16 * k;
        // Starts are multiples of 16 and strips at most 15 wide, so one starting below 0 also ends
        // below 0 and can be dropped whole.
        if (start < 0 || start >= length)
            AppendParked(out, 6);
        else
            quad(start, std::min(start + kStrips - k, length));
    }
    if (base > 0)
        quad(0, std::min(length, base));
    else
        AppendParked(out, 6);
}

} // namespace

bool CDXTransitionBlind::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    // Has to equal what AppendBlinds adds in Draw, 96 vertices a direction, or Write fails.
    const int count = (rows_ && columns_) ? 2 * kBlindVertices : kBlindVertices;
    if (!out_.Create(engine, 4, false) || !in_.Create(engine, count, false))
        return false;
    return WriteFullScreen(out_);
}

bool CDXTransitionBlind::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    std::vector<Vertex> list;
    if (columns_)
        AppendBlinds(list, width_, height_, false, t);
    if (rows_)
        AppendBlinds(list, width_, height_, true, t);
    if (!in_.Write(list))
        return false;
    // "out" goes first because "in" is drawn opaque over it. With rows and columns together the
    // quads overlap, but they show the same texels there.
    return SetTextureState(engine, out, Blend::Opaque, Filter::Point) && out_.DrawStrip() &&
        SetTextureState(engine, in, Blend::Opaque, Filter::Point) && in_.DrawList();
}

// ---------------------------------------------------------------------------

bool CDXTransitionStretchLR::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return left_.Create(engine, 4, false) && right_.Create(engine, 4, false);
}

bool CDXTransitionStretchLR::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    // Cut to a whole pixel and used by both quads, so they meet without gap or overlap. For width
    // 800 and t = 0.25 the border is at 200 when "in" comes from the left, otherwise at 600.
    const float x = std::trunc(float(width_) * (inFromLeft_ ? t : 1.0f - t));
    std::vector<Vertex> left, right;
    AppendStripQuad(left, 0, 0, x, float(height_), 0, 0, 1, 1);
    AppendStripQuad(right, x, 0, float(width_), float(height_), 0, 0, 1, 1);
    if (!left_.Write(left) || !right_.Write(right))
        return false;
    IRenderTexture* leftPicture = inFromLeft_ ? in : out;
    IRenderTexture* rightPicture = inFromLeft_ ? out : in;
    // Linear filtering, unlike the blinds, because both pictures are scaled.
    return SetTextureState(engine, leftPicture, Blend::Opaque, Filter::Linear) && left_.DrawStrip() &&
        SetTextureState(engine, rightPicture, Blend::Opaque, Filter::Linear) && right_.DrawStrip();
}

} // namespace viewtrans
