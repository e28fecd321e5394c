#pragma once
#include <cstdint>

#include "base/component/ref_ptr.h"

class IGraphEngine;
class IVertexBuffer;

namespace sealengine {

// The device state of a shader pass over a screen sprite: the programmable
// sprite path, no depth test or writes, no lighting or blending, stage 0
// passing its texture, point-sampled without mipmaps and clamped.
void SetScreenPassStates(IGraphEngine* engine);

// A textured screen rectangle of four pre-transformed vertices, drawn as a
// triangle strip. Made with its owner's device objects, refreshed after a
// device reset and released with them; main thread only.
class CSprite {
public:
    static constexpr int kVertexSize = 28; // x, y, z, rhw, colour, u, v

    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Replaces the buffer with a static one holding the rectangle (x, y,
    // width, height in pixels) with texture coordinates up to (u, v), white.
    bool Create(IGraphEngine* engine, float x, float y, float width, float height, float u, float v);
    // Writes the rectangle again when the device lost the buffer's contents.
    bool Refresh(IGraphEngine* engine);
    // Moves the rectangle's corner to (x, y), writing it again when it moved.
    bool MoveTo(IGraphEngine* engine, float x, float y);
    bool Draw();
    void Release();

    bool IsCreated() const { return created_; }

private:
    bool WriteQuad(IGraphEngine* engine);

    RefPtr<IVertexBuffer> buffer_;
    float left_ = 0.0f, top_ = 0.0f, width_ = 0.0f, height_ = 0.0f;
    std::uint32_t colour_ = 0xFFFFFFFFu;
    float uExtent_ = 0.0f, vExtent_ = 0.0f;
    bool created_ = false;
};

} // namespace sealengine
