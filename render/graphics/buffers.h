/*
 * Declares the engine's vertex buffer, index buffer and viewport, whose lifetime is shared between
 * outside users and the engine's lists. The two buffers keep their shape in plain members beside
 * the device object, so that the object can be dropped with the device and made again. The
 * viewport holds no device object, just the rectangle to apply and the one to put back. The
 * destructors are protected, so these objects go by reference count and not by delete from
 * outside.
 */
#pragma once
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"
#include "render/graphics/graphics_object.h"

namespace graphengine {

// A vertex buffer described by a list of element kinds: an FVF code where the
// kinds have one, else a shared vertex declaration.
class CVertexBuffer : public CGraphicsObject<IVertexBuffer> {
public:
    explicit CVertexBuffer(CGraphEngine* engine) : CGraphicsObject(engine) {}

    bool Create(int vertexCount, const std::int32_t* kinds, int kindCount, bool dynamic) override;
    void ReleaseBuffer() override;
    // Asks for the device buffer itself, so it is false between ReleaseDeviceObjects and Restore
    // and for a buffer of 0 vertices.
    bool IsCreated() override { return static_cast<bool>(buffer_); }
    void* Lock() override;
    bool Unlock() override;
    int GetVertexCount() override { return vertexCount_; }
    bool SetStream() override;
    bool DrawTriangles(int startVertex, int triangleCount) override;
    bool DrawIndexedTriangles(int baseVertex, int minIndex, int vertexCount, int startIndex,
                              int triangleCount) override;
    bool DrawStrip() override;
    bool DrawLines() override;
    bool IsFilled() override { return filled_; }

    // Used around a device reset: ReleaseDeviceObjects before the device goes, Restore once there
    // is a new one.
    void ReleaseDeviceObjects();
    bool Restore();
    // Worked out from the kept shape, so it does not drop while the device buffer is released.
    int MemorySize() const { return vertexCount_ * stride_; }
    std::uint32_t Fvf() const { return fvf_; }
    int Stride() const { return stride_; }

protected:
    ~CVertexBuffer() override;
    void OnLastOutsideReference() override;

private:
    // ReleaseDeviceObjects lets the declaration go before the buffer.
    RefPtr<platform::gfx::CVertexBuffer> buffer_;
    // Null when the layout is plain FVF; SetStream chooses between the two by this.
    RefPtr<platform::gfx::CVertexDeclaration> declaration_;
    // Kept so that Restore can repeat Create with the same layout.
    std::vector<std::int32_t> kinds_;
    std::uint32_t fvf_ = 0;
    // The stride is in bytes; the strip and line counts are derived from vertexCount_ in Create.
    int stride_ = 0, vertexCount_ = 0, stripCount_ = 0, lineCount_ = 0;
    // filled_ means written and unlocked since the device buffer was last made.
    bool dynamic_ = false, filled_ = false;
};

// Holds 16-bit or 32-bit indices for DrawIndexedTriangles of the vertex buffer.
class CIndexBuffer : public CGraphicsObject<IIndexBuffer> {
public:
    explicit CIndexBuffer(CGraphEngine* engine) : CGraphicsObject(engine) {}

    bool Create(int indexCount, bool is32Bit) override;
    void ReleaseBuffer() override;
    bool IsFilled() override { return filled_; }
    void* Lock() override;
    bool Unlock() override;
    // Goes by the count and so stays true while the device buffer is released, unlike the vertex
    // buffer's test.
    bool IsCreated() override { return indexCount_ > 0; }
    int GetIndexCount() override { return indexCount_; }
    bool Is16Bit() override { return !is32Bit_; }
    bool SetIndices() override;

    void ReleaseDeviceObjects();
    bool Restore();
    int MemorySize() const { return indexCount_ * (is32Bit_ ? 4 : 2); }

protected:
    ~CIndexBuffer() override;
    void OnLastOutsideReference() override;

private:
    RefPtr<platform::gfx::CIndexBuffer> buffer_;
    int indexCount_ = 0;
    bool is32Bit_ = false, filled_ = false;
};

// A rectangle of the view, applied in place of the device's viewport and restored.
class CViewport : public CGraphicsObject<IViewport> {
public:
    explicit CViewport(CGraphEngine* engine) : CGraphicsObject(engine) {}

    bool Apply() override;
    bool Restore() override;
    int GetX() override { return static_cast<int>(rect_.x); }
    int GetY() override { return static_cast<int>(rect_.y); }
    int GetWidth() override { return static_cast<int>(rect_.width); }
    int GetHeight() override { return static_cast<int>(rect_.height); }
    float GetMinZ() override { return rect_.minZ; }
    float GetMaxZ() override { return rect_.maxZ; }
    void SetRect(int x, int y, int width, int height, float minZ, float maxZ) override;

protected:
    ~CViewport() override;
    void OnLastOutsideReference() override;

private:
    // The rectangle as asked for, before Apply clips it to the view.
    platform::gfx::Viewport rect_{0, 0, 0, 0, 0.0f, 0.0f};
    // The device's viewport as Apply found it; meaningful while applied_ is true.
    platform::gfx::Viewport saved_;
    bool applied_ = false;
};

} // namespace graphengine
