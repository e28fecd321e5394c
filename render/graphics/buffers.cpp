/*
 * Wraps device vertex buffers, index buffers and viewports as engine objects. A buffer is created,
 * locked, written and unlocked; a successful Unlock sets filled_, and SetStream and SetIndices
 * refuse to bind until it is set. Binding goes through the engine's state cache, while the draw
 * calls go straight to the device and use whatever is bound at that moment. ReleaseDeviceObjects
 * keeps counts and layout, so Restore can make an empty buffer of the same shape on a new device,
 * and the contents must then be written again.
 */
#include "render/graphics/buffers.h"

#include <algorithm>
#include <limits>

#include "render/graphics/graph_engine.h"
#include "render/graphics/graph_engine_impl.h"

namespace graphengine {

namespace gfx = platform::gfx;

namespace {

// FVF bits of the kinds that have one; 0 for the others.
std::uint32_t FvfBit(std::int32_t kind)
{
    // Create ORs these bits together: kinds 0, 4, 6 give kFvfXyzRhw | kFvfDiffuse | kFvfTex1. A
    // kind that has no bit and needs no declaration either, such as 11, makes Create fail.
    switch (kind) {
    case 0: return gfx::kFvfXyzRhw;
    case 1: return gfx::kFvfXyz;
    case 2: return gfx::kFvfNormal;
    case 4: return gfx::kFvfDiffuse;
    case 6: return gfx::kFvfTex1;
    default: return 0;
    }
}

// One such kind anywhere in the list moves the whole layout, including the kinds that have FVF
// bits, to a declaration.
bool NeedsDeclaration(std::int32_t kind)
{
    return kind == 3 || kind == 5 || kind == 7 || kind == 8 || kind == 9 || kind == 10;
}

} // namespace

CVertexBuffer::~CVertexBuffer() { ReleaseBuffer(); }

// The engine's list still holds its own reference, so the buffer is queued for collection here and
// not deleted.
void CVertexBuffer::OnLastOutsideReference()
{
    engine_->VertexBuffers().AddCandidate(this);
    engine_->Impl().SweepDeclarations();
}

// Replaces the current buffer and shape. On failure the object is left empty; with vertexCount 0
// it succeeds and keeps the layout but makes no device buffer.
bool CVertexBuffer::Create(int vertexCount, const std::int32_t* kinds, int kindCount, bool dynamic)
{
    // This clears kinds_, so the caller's kinds must not point into it.
    ReleaseBuffer();
    if (vertexCount < 0 || kindCount < 0 || (kindCount > 0 && !kinds))
        return false;
    std::vector<std::int32_t> list(kinds, kinds + kindCount);
    int stride = 0;
    std::uint32_t fvf = 0;
    if (std::any_of(list.begin(), list.end(), NeedsDeclaration)) {
        // The shared declaration also supplies the stride; fvf stays 0 on this path.
        declaration_.Reset(engine_->Impl().GetDeclaration(list, stride));
        if (!declaration_)
            return false;
    } else {
        for (std::int32_t kind : list) {
            const std::uint32_t bit = FvfBit(kind);
            if (!bit)
                return false;
            fvf |= bit;
            stride += ElementKindSize(kind);
        }
    }
    if (vertexCount > 0) {
        gfx::CDevice* device = engine_->Device();
        // The product is taken in 64 bits so that it cannot wrap: 200,000,000 vertices of 32 bytes
        // are 6,400,000,000 bytes, over the 32-bit limit, and are refused. An empty kind list
        // gives stride 0 and is refused as 0 bytes.
        const std::uint64_t bytes = std::uint64_t(vertexCount) * static_cast<std::uint64_t>(stride);
        gfx::CVertexBuffer* created = nullptr;
        if (!device || bytes == 0 || bytes > std::numeric_limits<std::uint32_t>::max() ||
            !gfx::Succeeded(device->CreateVertexBuffer(static_cast<std::uint32_t>(bytes),
                                                       gfx::kUsageWriteOnly | (dynamic ? gfx::kUsageDynamic : 0), fvf,
                                                       gfx::Pool::Default, &created))) {
            // Lets go of the declaration obtained above, so a failed call leaves no half-made
            // layout.
            ReleaseBuffer();
            return false;
        }
        buffer_.Reset(created);
    }
    // The shape is stored after the last step that can fail.
    kinds_ = std::move(list);
    fvf_ = fvf;
    stride_ = stride;
    vertexCount_ = vertexCount;
    // A strip of n vertices makes n - 2 triangles and a line list n / 2 lines: 4 vertices give 2
    // and 2. With 0 or 1 vertex stripCount_ is negative, which DrawStrip turns down.
    stripCount_ = vertexCount - 2;
    lineCount_ = vertexCount / 2;
    dynamic_ = dynamic;
    filled_ = false;
    return true;
}

void CVertexBuffer::ReleaseDeviceObjects()
{
    declaration_.Reset();
    buffer_.Reset();
    filled_ = false;
}

// Unlike ReleaseDeviceObjects, this forgets the shape too, after which Restore has nothing to
// make.
void CVertexBuffer::ReleaseBuffer()
{
    ReleaseDeviceObjects();
    kinds_.clear();
    fvf_ = 0;
    stride_ = vertexCount_ = stripCount_ = lineCount_ = 0;
}

bool CVertexBuffer::Restore()
{
    if (vertexCount_ <= 0)
        return true;
    // Copied because Create empties kinds_ before it reads its argument.
    const std::vector<std::int32_t> kinds = kinds_;
    return Create(vertexCount_, kinds.data(), static_cast<int>(kinds.size()), dynamic_);
}

void* CVertexBuffer::Lock()
{
    // Offset and size 0 lock the whole buffer. A dynamic buffer is locked with discard, which
    // gives up the old contents, so the caller must write every vertex it will draw.
    void* data = nullptr;
    if (!buffer_ || !gfx::Succeeded(buffer_->Lock(0, 0, &data, dynamic_ ? gfx::kLockDiscard : 0)))
        return nullptr;
    return data;
}

bool CVertexBuffer::Unlock()
{
    if (!buffer_ || !gfx::Succeeded(buffer_->Unlock()))
        return false;
    filled_ = true;
    return true;
}

bool CVertexBuffer::SetStream()
{
    if (!filled_)
        return false;
    CGraphEngine::CImpl& state = engine_->Impl();
    // The declaration wins when there is one, since fvf_ is 0 then. If the layout cannot be set,
    // the stream is left as it was.
    const bool layout = declaration_ ? state.SetVertexDeclaration(declaration_.Get()) : state.SetFVF(fvf_);
    return layout && state.SetStreamSource(buffer_.Get(), static_cast<std::uint32_t>(stride_));
}

// Needs SetStream first. The caller keeps the range inside the buffer: 2 triangles from vertex 6
// read vertices 6 to 11.
bool CVertexBuffer::DrawTriangles(int startVertex, int triangleCount)
{
    gfx::CDevice* device = engine_->Device();
    return device && startVertex >= 0 && triangleCount > 0 &&
        gfx::Succeeded(device->DrawPrimitive(gfx::PT_TRIANGLELIST, static_cast<std::uint32_t>(startVertex),
                                             static_cast<std::uint32_t>(triangleCount)));
}

// Needs both SetStream and the index buffer's SetIndices first. The device adds baseVertex to each
// index, so it may be negative; minIndex and vertexCount give the span of vertices used, counted
// before that addition. Three indices are read per triangle from startIndex on.
bool CVertexBuffer::DrawIndexedTriangles(int baseVertex, int minIndex, int vertexCount, int startIndex,
                                         int triangleCount)
{
    gfx::CDevice* device = engine_->Device();
    return device && minIndex >= 0 && vertexCount > 0 && startIndex >= 0 && triangleCount > 0 &&
        gfx::Succeeded(device->DrawIndexedPrimitive(
            gfx::PT_TRIANGLELIST, baseVertex, static_cast<std::uint32_t>(minIndex),
            static_cast<std::uint32_t>(vertexCount), static_cast<std::uint32_t>(startIndex),
            static_cast<std::uint32_t>(triangleCount)));
}

// Draws the whole buffer from vertex 0 as one strip.
bool CVertexBuffer::DrawStrip()
{
    gfx::CDevice* device = engine_->Device();
    return device && stripCount_ > 0 &&
        gfx::Succeeded(device->DrawPrimitive(gfx::PT_TRIANGLESTRIP, 0, static_cast<std::uint32_t>(stripCount_)));
}

// Takes the vertices in pairs from vertex 0; with 5 vertices, 2 lines are drawn and the last
// vertex is left out.
bool CVertexBuffer::DrawLines()
{
    gfx::CDevice* device = engine_->Device();
    return device && lineCount_ > 0 &&
        gfx::Succeeded(device->DrawPrimitive(gfx::PT_LINELIST, 0, static_cast<std::uint32_t>(lineCount_)));
}

// ---------------------------------------------------------------------------

CIndexBuffer::~CIndexBuffer() { ReleaseBuffer(); }

void CIndexBuffer::OnLastOutsideReference() { engine_->IndexBuffers().AddCandidate(this); }

bool CIndexBuffer::Create(int indexCount, bool is32Bit)
{
    ReleaseBuffer();
    if (indexCount < 0)
        return false;
    if (indexCount > 0) {
        gfx::CDevice* device = engine_->Device();
        // Only 32-bit indices can pass the size limit: 2,147,483,647 two-byte indices still come
        // to 4,294,967,294 bytes.
        const std::uint64_t bytes = std::uint64_t(indexCount) * (is32Bit ? 4 : 2);
        gfx::CIndexBuffer* created = nullptr;
        if (!device || bytes > std::numeric_limits<std::uint32_t>::max() ||
            !gfx::Succeeded(device->CreateIndexBuffer(static_cast<std::uint32_t>(bytes), gfx::kUsageWriteOnly,
                                                      is32Bit ? gfx::Format::Index32 : gfx::Format::Index16,
                                                      gfx::Pool::Default, &created)))
            return false;
        buffer_.Reset(created);
    }
    indexCount_ = indexCount;
    is32Bit_ = is32Bit;
    filled_ = false;
    return true;
}

void CIndexBuffer::ReleaseDeviceObjects()
{
    buffer_.Reset();
    filled_ = false;
}

void CIndexBuffer::ReleaseBuffer()
{
    ReleaseDeviceObjects();
    indexCount_ = 0;
}

// Both arguments go by value, so Create may clear the members first without losing them.
bool CIndexBuffer::Restore() { return indexCount_ <= 0 || Create(indexCount_, is32Bit_); }

void* CIndexBuffer::Lock()
{
    void* data = nullptr;
    if (!buffer_ || !gfx::Succeeded(buffer_->Lock(0, 0, &data, 0)))
        return nullptr;
    return data;
}

bool CIndexBuffer::Unlock()
{
    if (!buffer_ || !gfx::Succeeded(buffer_->Unlock()))
        return false;
    filled_ = true;
    return true;
}

// Refuses a buffer that has not been unlocked since it was made or restored.
bool CIndexBuffer::SetIndices() { return filled_ && engine_->Impl().SetIndices(buffer_.Get()); }

// ---------------------------------------------------------------------------

CViewport::~CViewport() { Restore(); }

void CViewport::OnLastOutsideReference() { engine_->Viewports().AddCandidate(this); }

void CViewport::SetRect(int x, int y, int width, int height, float minZ, float maxZ)
{
    // Negative values wrap to huge unsigned ones: x = -1 becomes 4294967295, which Apply rejects
    // as outside the view, and a negative width is cut at the view's edge. The device is untouched
    // until the next Apply.
    rect_ = {static_cast<std::uint32_t>(x),
             static_cast<std::uint32_t>(y),
             static_cast<std::uint32_t>(width),
             static_cast<std::uint32_t>(height),
             minZ,
             maxZ};
}

bool CViewport::Apply()
{
    gfx::CDevice* device = engine_->Device();
    // A second Apply without Restore is refused, because it would overwrite saved_ with this
    // object's own rectangle.
    if (applied_ || !device)
        return false;
    const auto w = static_cast<std::uint32_t>(engine_->GetViewWidth());
    const auto h = static_cast<std::uint32_t>(engine_->GetViewHeight());
    // Also keeps the subtractions below from going under zero.
    if (rect_.x >= w || rect_.y >= h)
        return false;
    // Clipping works on a copy, so the getters still report the rectangle as set. In a view 800
    // wide, x 600 with width 400 is applied with width 200.
    gfx::Viewport clipped = rect_;
    clipped.width = std::min(clipped.width, w - clipped.x);
    clipped.height = std::min(clipped.height, h - clipped.y);
    device->GetViewport(saved_);
    if (!gfx::Succeeded(device->SetViewport(clipped)))
        return false;
    applied_ = true;
    return true;
}

bool CViewport::Restore()
{
    if (!applied_)
        return true;
    // Cleared before the device is asked, so a failure here does not block later calls to Apply.
    // The destructor also comes through here and puts back a viewport that is still applied.
    applied_ = false;
    gfx::CDevice* device = engine_->Device();
    return device && gfx::Succeeded(device->SetViewport(saved_));
}

} // namespace graphengine
