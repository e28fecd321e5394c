/*
 * Supplies the groundwork for drawing a transition: a vertex buffer wrapper, the render state for
 * one texture, helpers that append quads to a vertex list, and the factory that turns a type
 * number into an effect. Create sizes a buffer, the Append helpers build a std::vector, Write
 * copies it in, and SetTextureState comes before DrawStrip or DrawList. Write takes a list only if
 * its length equals the count given to Create, so the helpers and the buffer sizes have to agree.
 * Failures travel back as false.
 */
#include "render/transitions/transition_type.h"

#include <algorithm>
#include <cstring>

#include "base/interfaces/i_graph_engine.h"
#include "render/transitions/transition_types.h"

namespace viewtrans {

CVertexBuffer::CVertexBuffer() = default;
CVertexBuffer::~CVertexBuffer() { Release(); }

bool CVertexBuffer::Create(IGraphEngine* engine, int count, bool withColor)
{
    // Released before the arguments are checked, so a failed Create leaves the object empty
    // instead of holding the earlier buffer.
    Release();
    if (!engine || count <= 0)
        return false;
    buffer_.Reset(engine->CreateVertexBuffer());
    if (!buffer_)
        return false;
    // Write emits its fields in the order of these lists; change the two together, or the engine
    // reads the vertices with the wrong layout.
    const std::int32_t withColorKinds[] = {0, 4, 6};
    const std::int32_t plainKinds[] = {0, 6};
    const bool made =
        withColor ? buffer_->Create(count, withColorKinds, 3, true) : buffer_->Create(count, plainKinds, 2, true);
    if (!made) {
        Release();
        return false;
    }
    // Set only after the engine buffer exists; until then Count() is 0 and Write refuses.
    count_ = count;
    withColor_ = withColor;
    shift_ = engine->UsesHalfPixelOffset() ? -0.5f : 0.0f;
    return true;
}

void CVertexBuffer::Release()
{
    buffer_.Reset();
    count_ = 0;
}

bool CVertexBuffer::Write(const std::vector<Vertex>& vertices)
{
    // The length has to match exactly: a longer list would run past the locked memory, a shorter
    // one would leave old vertices at the end to be drawn.
    if (!buffer_ || static_cast<int>(vertices.size()) != count_)
        return false;
    auto* data = static_cast<unsigned char*>(buffer_->Lock());
    if (!data)
        return false;
    // Packed by hand because the layout varies: 16 + 4 + 8 = 28 bytes a vertex with colour, 24
    // without.
    for (const Vertex& v : vertices) {
        const float position[4] = {v.x + shift_, v.y + shift_, v.z, v.rhw};
        std::memcpy(data, position, sizeof position);
        data += sizeof position;
        if (withColor_) {
            std::memcpy(data, &v.color, 4);
            data += 4;
        }
        const float uv[2] = {v.u, v.v};
        std::memcpy(data, uv, sizeof uv);
        data += sizeof uv;
    }
    return buffer_->Unlock();
}

bool CVertexBuffer::DrawStrip() { return buffer_ && buffer_->SetStream() && buffer_->DrawStrip(); }

bool CVertexBuffer::DrawList() { return buffer_ && buffer_->SetStream() && buffer_->DrawTriangles(0, ListTriangles()); }

bool SetTextureState(IGraphEngine* engine, IRenderTexture* texture, Blend blend, Filter filter)
{
    if (!engine || !texture)
        return false;
    engine->SetFixedFunctionSprite(false, false, false);
    bool ok = texture->SetToStage(0);
    // The call stands left of "&& ok" so that each setter runs even after an earlier one failed;
    // the result is still false if one of them did.
    ok = engine->SetColorOperation(0, 5) && ok;
    ok = engine->SetAlphaOperation(0, 2) && ok;
    ok = engine->SetColorOperation(1, 0) && ok;
    ok = engine->SetBlendMode(static_cast<int>(blend)) && ok;
    ok = engine->SetTextureFilter(0, static_cast<int>(filter), false) && ok;
    ok = engine->SetTextureClamp(0, true) && ok;
    ok = engine->SetZEnable(false) && ok;
    ok = engine->SetCullMode(0) && ok; // pieces and star triangles face either way
    return ok;
}

void AppendStripQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, std::uint32_t color)
{
    // Order left-top, right-top, left-bottom, right-bottom: a strip joins vertices 0-1-2 and
    // 1-2-3, which together fill the rectangle.
    out.push_back({x0, y0, 0.5f, 1.0f, color, u0, v0});
    out.push_back({x1, y0, 0.5f, 1.0f, color, u1, v0});
    out.push_back({x0, y1, 0.5f, 1.0f, color, u0, v1});
    out.push_back({x1, y1, 0.5f, 1.0f, color, u1, v1});
}

void AppendListQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, std::uint32_t color)
{
    const Vertex lt{x0, y0, 0.5f, 1.0f, color, u0, v0}, rt{x1, y0, 0.5f, 1.0f, color, u1, v0};
    const Vertex lb{x0, y1, 0.5f, 1.0f, color, u0, v1}, rb{x1, y1, 0.5f, 1.0f, color, u1, v1};
    // The same two triangles as the strip, written out as six vertices because a list shares none;
    // both keep the same winding.
    out.insert(out.end(), {lt, rt, lb, lb, rt, rb});
}

// Fills unused places so that a list keeps the length Write demands. Parked in multiples of three,
// the vertices form triangles with all corners on one point, which cover no pixels.
void AppendParked(std::vector<Vertex>& out, int count)
{
    for (int i = 0; i < count; ++i)
        out.push_back({kParked, kParked, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
}

// Needs SetSize first, as the quad is built from width_ and height_; a buffer not made for four
// vertices makes Write return false.
bool CDXTransitionType::WriteFullScreen(CVertexBuffer& buffer) const
{
    std::vector<Vertex> quad;
    AppendStripQuad(quad, 0, 0, float(width_), float(height_), 0, 0, 1, 1);
    return buffer.Write(quad);
}

std::uint32_t WhiteWithAlpha(float fraction)
{
    // NaN and anything outside 0–1 end at a limit.
    const float scaled = 255.0f * fraction;
    // Limited before the cast, since converting an out-of-range float to int is undefined. NaN
    // fails both comparisons and gives 0; 0.5 gives 127.5, cut to 127, so the colour is
    // 0x7FFFFFFF.
    const int alpha = scaled >= 255.0f ? 255 : scaled > 0.0f ? static_cast<int>(scaled) : 0;
    return (static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}

std::unique_ptr<CDXTransitionType> CreateTransitionType(int type)
{
    // Numbers inside 1–60 that have no case below, such as 1 or 10, get the plain cross-fade; 0,
    // 53 and 61 get null, which the caller has to check.
    if (type < 1 || type > 60 || type == 53)
        return nullptr;
    switch (type) {
    case 7: return std::make_unique<CDXTransitionBlindTB>();
    case 8: return std::make_unique<CDXTransitionBlindLR>();
    case 9: return std::make_unique<CDXTransitionBlindTBLR>();
    case 12: return std::make_unique<CDXTransitionCrossFadeTB>();
    case 13: return std::make_unique<CDXTransitionCrossFadeBT>();
    case 14: return std::make_unique<CDXTransitionZoomStar>(true, false);
    case 15: return std::make_unique<CDXTransitionZoomStar>(false, false);
    case 16: return std::make_unique<CDXTransitionZoomStar>(true, true);
    case 17: return std::make_unique<CDXTransitionZoomStar>(false, true);
    case 20: return std::make_unique<CDXTransitionRotateZ>(true, true);
    case 21: return std::make_unique<CDXTransitionRotateZ>(false, true);
    case 22: return std::make_unique<CDXTransitionRotateZ>(true, false);
    case 23: return std::make_unique<CDXTransitionRotateZ>(false, false);
    case 25: return std::make_unique<CDXTransitionRotate>(false, false);
    case 26: return std::make_unique<CDXTransitionRotate>(false, true);
    case 28: return std::make_unique<CDXTransitionRotate>(true, true);
    case 29: return std::make_unique<CDXTransitionRotate>(true, false);
    case 34: return std::make_unique<CDXTransitionPolyExplosion>();
    // 39 and 54 to 56 halve the amplitude step by step from 0.5 to 0.0625 with scrolling; 57 to 60
    // repeat the four amplitudes without it.
    case 39: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.5f, true);
    case 54: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.25f, true);
    case 55: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.125f, true);
    case 56: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.0625f, true);
    case 57: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.5f, false);
    case 58: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.25f, false);
    case 59: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.125f, false);
    case 60: return std::make_unique<CDXTransitionCrossFadeUneuneY>(0.0625f, false);
    case 43: return std::make_unique<CDXTransitionStretchLR>(true);
    case 44: return std::make_unique<CDXTransitionStretchLR>(false);
    case 45: return std::make_unique<CDXTransitionCrossFadeLR>();
    case 46: return std::make_unique<CDXTransitionCrossFadeRL>();
    case 48: return std::make_unique<CDXTransitionZoomInCrossFade>();
    default: return std::make_unique<CDXTransitionCrossFade>();
    }
}

} // namespace viewtrans
