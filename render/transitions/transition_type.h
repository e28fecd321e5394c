#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "base/component/ref_ptr.h"

class IGraphEngine;
class IRenderTexture;
class IVertexBuffer;

namespace viewtrans {

// A pre-transformed vertex in screen pixels; z and rhw are 0.5 and 1 unless projected.
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// Where a vertex an effect does not need this frame is put.
inline constexpr float kParked = -1024.0f;

// One vertex buffer of the graphics engine: position, colour (when made with
// colour) and one pair of texture coordinates.
class CVertexBuffer {
public:
    CVertexBuffer();
    CVertexBuffer(const CVertexBuffer&) = delete;
    CVertexBuffer& operator=(const CVertexBuffer&) = delete;
    ~CVertexBuffer();

    bool Create(IGraphEngine* engine, int count, bool withColor);
    void Release();
    int Count() const { return count_; }
    int ListTriangles() const { return count_ / 3; }
    int StripTriangles() const { return count_ - 2; }
    // Writes exactly Count() vertices; positions move by half a pixel where the engine needs it.
    bool Write(const std::vector<Vertex>& vertices);
    // Sets the buffer as the stream and draws it as a strip or a list.
    bool DrawStrip();
    bool DrawList();

private:
    RefPtr<IVertexBuffer> buffer_;
    int count_ = 0;
    bool withColor_ = false;
    float shift_ = 0.0f;
};

enum class Filter { Point = 0, Linear = 1 };
enum class Blend { Opaque = 0, Alpha = 1 };

// Fixed-function state for drawing one texture: texture colour times vertex
// colour, vertex alpha, depth test off.
bool SetTextureState(IGraphEngine* engine, IRenderTexture* texture, Blend blend, Filter filter);

// Vertices of the quad (x0, y0)-(x1, y1) with texture rectangle (u0, v0)-(u1, v1).
void AppendStripQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                     float v1, std::uint32_t color = 0xFFFFFFFFu);
void AppendListQuad(std::vector<Vertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, std::uint32_t color = 0xFFFFFFFFu);
void AppendParked(std::vector<Vertex>& out, int count);

// A vertex colour of white with the alpha int(255 × fraction), limited to 0–255.
std::uint32_t WhiteWithAlpha(float fraction);

// One kind of transition. The screen rectangle is (0, 0, width, height).
class CDXTransitionType {
public:
    virtual ~CDXTransitionType() = default;
    virtual bool Init(IGraphEngine* engine, int width, int height) = 0;
    // The buffers go with the effect.
    virtual bool ReleaseResources() { return true; }
    virtual bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) = 0;

protected:
    void SetSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    // Writes the full-screen quad into a buffer of four vertices.
    bool WriteFullScreen(CVertexBuffer& buffer) const;

    int width_ = 0, height_ = 0;
};

// The effect of a transition type number, or null for a number without one.
std::unique_ptr<CDXTransitionType> CreateTransitionType(int type);

} // namespace viewtrans
