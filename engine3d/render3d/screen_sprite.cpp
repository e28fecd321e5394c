/*
 * Keeps a textured screen rectangle in a four-vertex buffer and draws it as a triangle strip.
 * Create makes the buffer and stores the rectangle's values, and WriteQuad turns those values into
 * vertices. MoveTo and Refresh go through the same WriteQuad, one after a change of corner, the
 * other when the buffer no longer reports itself filled. Draw needs a successful Create first;
 * Release drops the buffer, after which Create may be called again.
 */
#include "engine3d/render3d/screen_sprite.h"

#include <cstring>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/render_state.h"

namespace sealengine {

void SetScreenPassStates(IGraphEngine* engine) { ApplyRenderState(*engine, ScreenPassState()); }

CSprite::CSprite() = default;

CSprite::~CSprite() { Release(); }

bool CSprite::Create(IGraphEngine* engine, float x, float y, float width, float height, float u, float v)
{
    Release();
    if (!engine)
        return false;
    buffer_.Reset(engine->CreateVertexBuffer());
    if (!buffer_)
        return false;
    const std::int32_t kinds[] = {0, 4, 6}; // transformed position, colour, one texture coordinate
    if (!buffer_->Create(4, kinds, 3, false)) {
        Release();
        return false;
    }
    left_ = x;
    top_ = y;
    width_ = width;
    height_ = height;
    colour_ = 0xFFFFFFFFu;
    uExtent_ = u;
    vExtent_ = v;
    if (!WriteQuad(engine)) {
        Release();
        return false;
    }
    created_ = true;
    return true;
}

bool CSprite::MoveTo(IGraphEngine* engine, float x, float y)
{
    if (!created_)
        return false;
    if (x == left_ && y == top_)
        return true;
    left_ = x;
    top_ = y;
    return engine && WriteQuad(engine);
}

bool CSprite::Refresh(IGraphEngine* engine)
{
    if (!buffer_ || buffer_->IsFilled())
        return true;
    return engine && WriteQuad(engine);
}

bool CSprite::Draw()
{
    if (!buffer_)
        return false;
    return buffer_->SetStream() && buffer_->DrawStrip();
}

void CSprite::Release()
{
    buffer_.Reset();
    created_ = false;
}

bool CSprite::WriteQuad(IGraphEngine* engine)
{
    // The device samples pixel centres half a pixel off the screen grid.
    const float shift = engine->UsesHalfPixelOffset() ? 0.5f : 0.0f;
    // Both corners take the same shift, so the size is kept: with left_ 10 and width_ 100, a
    // half-pixel device gets 9.5 to 109.5, another 10 to 110.
    const float x0 = left_ - shift, y0 = top_ - shift;
    const float x1 = left_ + width_ - shift, y1 = top_ + height_ - shift;
    struct Corner {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    // The copy below writes 4 * 28 = 112 bytes, so a padded or extended Corner would no longer
    // match the vertex layout Create asked for.
    static_assert(sizeof(Corner) == kVertexSize);
    // Strip order: top-left, top-right, bottom-left, bottom-right.
    const Corner quad[4] = {
        {x0, y0, 0.5f, 1.0f, colour_, 0.0f, 0.0f},
        {x1, y0, 0.5f, 1.0f, colour_, uExtent_, 0.0f},
        {x0, y1, 0.5f, 1.0f, colour_, 0.0f, vExtent_},
        {x1, y1, 0.5f, 1.0f, colour_, uExtent_, vExtent_},
    };
    if (buffer_->GetVertexCount() < 4)
        return false;
    void* memory = buffer_->Lock();
    if (!memory)
        return false;
    std::memcpy(memory, quad, sizeof(quad));
    return buffer_->Unlock();
}

} // namespace sealengine
