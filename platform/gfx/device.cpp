/*
 * Carries a device from its first scene to its teardown on top of OpenGL. Clears and draws check
 * their arguments, bring GL into line with the state in Impl through PrepareTarget or Prepare, and
 * then issue the GL call. Copies and presents go through separate read and draw framebuffers, bind
 * fbo again, and either mark disturbed state dirty or restore it. Draws are accepted only between
 * BeginScene and EndScene. While lostPolls is zero or more, valid clears, draws and stretches do
 * nothing yet return Ok, whereas GetRenderTargetData and Present return DeviceLost.
 */
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "platform/gfx/device_impl.h"
#include "platform/window/gl_window.h"

// The device itself: its life, the bookkeeping of its objects, and the calls
// of a frame (scenes, clears, draws, copies between surfaces, presents).
namespace platform::gfx {

// The object deletes itself when the count reaches zero, so a caller must not touch it after a
// return of 0.
int CUnknown::Release()
{
    const int left = --refs_;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

// The device is held as a plain pointer without a reference, so a child does not keep its device
// alive. The entry in children is how the device finds it at teardown.
CDeviceChild::CDeviceChild(CDevice* device) : device_(device) { device_->impl_->children.insert(this); }

CDeviceChild::~CDeviceChild()
{
    // A null device_ means the device went first and took its Impl, and the set of children, with
    // it.
    if (device_)
        device_->impl_->children.erase(this);
}

CDevice::CDevice() : impl_(new Impl) {}

// The order matters: the context comes first because the GL deletions need it, then the device's
// own references, then the children that survive, and Impl last.
CDevice::~CDevice()
{
    Impl& d = *impl_;
    detail::MakeContextCurrent(d.window, d.offscreen);
    for (CTexture*& t : d.textures)
        if (t)
            t->Release();
    // Dropping these references before the walk over children lets objects that die here erase
    // themselves from the set. Done during the walk, those erasures would invalidate its iterator.
    for (CUnknown* o : std::initializer_list<CUnknown*>{d.stream, d.indices, d.declaration, d.vs, d.ps, d.target,
                                                        d.depth, d.backBuffer, d.autoDepth})
        if (o)
            o->Release();
    // Objects their users still hold lose their GL objects now.
    for (CDeviceChild* child : d.children) {
        child->FreeGl();
        // With the pointer cleared, the child's destructor, which may run much later, stays away
        // from the deleted Impl.
        child->device_ = nullptr;
    }
    for (auto& [key, program] : d.programs)
        glDeleteProgram(program.name);
    d.programs.clear();
    // GL ignores the name 0 in these deletions, so objects that were never made, such as an unused
    // resolve buffer, need no test.
    glDeleteFramebuffers(1, &d.fbo);
    glDeleteFramebuffers(1, &d.readFbo);
    glDeleteFramebuffers(1, &d.drawFbo);
    glDeleteRenderbuffers(1, &d.resolveBuffer);
    glDeleteVertexArrays(1, &d.vao);
    glDeleteSamplers(kMaxSamplers, d.samplers);
    detail::g_devices.erase(this);
    delete impl_;
}

bool CDevice::MakeCurrent() { return detail::MakeContextCurrent(impl_->window, impl_->offscreen); }

int CDevice::BackBufferWidth() const { return impl_->width; }
int CDevice::BackBufferHeight() const { return impl_->height; }

CDirect3D* CDevice::GetDirect3D()
{
    CDirect3D* d3d = CDirect3D::Create();
    return d3d;
}

// Each poll uses up one step of a simulated loss. Starting from lostPolls = 2, the answers are
// Lost, Lost, then NotReset on every later poll, since the count rests at 0 and only a negative
// value reads as Ok.
CooperativeLevel CDevice::TestCooperativeLevel()
{
    if (impl_->lostPolls < 0)
        return CooperativeLevel::Ok;
    if (impl_->lostPolls > 0) {
        --impl_->lostPolls;
        return CooperativeLevel::Lost;
    }
    detail::g_lossPolls = -1; // the display is back: devices made from now on are sound
    return CooperativeLevel::NotReset;
}

Result CDevice::BeginScene()
{
    // Scenes do not nest: a second begin without an end is refused and leaves the open scene as it
    // was.
    if (impl_->inScene)
        return Result::InvalidCall;
    impl_->inScene = true;
    return Result::Ok;
}

Result CDevice::EndScene()
{
    if (!impl_->inScene)
        return Result::InvalidCall;
    impl_->inScene = false;
    // Hands the queued commands to the driver without waiting for them to finish.
    glFlush();
    return Result::Ok;
}

// Works outside a scene too, and touches only the viewport's part of the target.
Result CDevice::Clear(std::uint32_t flags, std::uint32_t color, float z)
{
    Impl& d = *impl_;
    if (d.lostPolls >= 0)
        return Result::Ok;
    if ((flags & kClearZBuffer) && !d.depth)
        return Result::InvalidCall;
    detail::PrepareTarget(d);
    const Viewport& v = d.viewport;
    // glClear ignores the GL viewport but obeys the scissor box, so the box confines the clear.
    // The viewport's y goes in unflipped because surfaces keep their top row first; rows are
    // turned over only in Present.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
              static_cast<GLsizei>(v.height));
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        float c[4];
        detail::ColorToFloats(color, c);
        // glClear obeys the write masks, so a mask left by an earlier draw would hold back
        // channels. The depth mask below is opened for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
    d.statesDirty = true; // colour and depth masks
    return Result::Ok;
}

namespace {

// Turns a primitive count into the GL mode and the number of vertices or indices read: 10
// triangles take 30 as a list but 12 as a strip or fan. An unknown type gives false and leaves
// both outputs alone.
bool PrimitiveMode(PrimitiveType type, std::uint32_t count, GLenum& mode, std::uint32_t& vertices)
{
    switch (type) {
    case PT_POINTLIST:
        mode = GL_POINTS;
        vertices = count;
        return true;
    case PT_LINELIST:
        mode = GL_LINES;
        vertices = count * 2;
        return true;
    case PT_LINESTRIP:
        mode = GL_LINE_STRIP;
        vertices = count + 1;
        return true;
    case PT_TRIANGLELIST:
        mode = GL_TRIANGLES;
        vertices = count * 3;
        return true;
    case PT_TRIANGLESTRIP:
        mode = GL_TRIANGLE_STRIP;
        vertices = count + 2;
        return true;
    case PT_TRIANGLEFAN:
        mode = GL_TRIANGLE_FAN;
        vertices = count + 2;
        return true;
    }
    return false;
}

} // namespace

Result CDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    // Counted before any check, so refused draws and draws on a lost device are included.
    ++calls_.draws;
    Impl& d = *impl_;
    GLenum mode = 0;
    std::uint32_t vertices = 0;
    // The count is tested before PrimitiveMode multiplies it. At the default limit of 0xFFFFFF, a
    // triangle list needs 50331645 vertices, which still fits in 32 bits.
    if (!d.inScene || primitiveCount == 0 || primitiveCount > caps_.maxPrimitiveCount ||
        !PrimitiveMode(type, primitiveCount, mode, vertices))
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::Ok;
    // Reads stay inside the bound buffer.
    if (!d.stream || d.streamStride == 0 ||
        d.streamOffset + (std::uint64_t{startVertex} + vertices) * d.streamStride > d.stream->size_)
        return Result::InvalidCall;
    // Comes after the range checks, so a refused draw costs no state changes.
    if (!detail::Prepare(d, caps_))
        return Result::InvalidCall;
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    return Result::Ok;
}

namespace {

// Whether every vertex the indices name, moved by the base vertex, lies inside the bound buffer.
bool IndicesInside(const CIndexBuffer& indices, std::uint32_t start, std::uint32_t count, int baseVertex,
                   std::uint32_t offset, std::uint32_t stride, std::uint32_t size)
{
    // A vertex counts only if its last byte fits. With offset 0, stride 32 and size 320, vertices
    // 0 to 9 pass; index 7 with base 3 gives vertex 10, which would end at byte 352 and fails.
    // Negative vertices are rejected before the unsigned cast could turn them into huge ones.
    const auto inside = [&](std::int64_t index) {
        const std::int64_t vertex = index + baseVertex;
        return vertex >= 0 && offset + (std::uint64_t(vertex) + 1) * stride <= size;
    };
    // The buffer's largest index answers for most draws without a scan.
    if (baseVertex >= 0 && inside(indices.maxIndex_))
        return true;
    // Failing the shortcut does not yet refuse the draw: the largest index may lie outside the
    // range drawn, and with a negative base it is the small indices that could fall below vertex
    // 0. Only a scan of the range settles it.
    const std::size_t step = indices.format_ == Format::Index32 ? 4 : 2;
    // The caller has already checked this range against the index buffer's size, which also keeps
    // start + count from wrapping.
    for (std::uint32_t i = start; i < start + count; ++i) {
        // Must start at zero, since a 16-bit index fills only the low two bytes.
        std::uint32_t index = 0;
        std::memcpy(&index, indices.shadow_.data() + i * step, step); // little-endian, as stored
        if (!inside(index))
            return false;
    }
    return true;
}

} // namespace

// The unnamed minimum index is ignored and numVertices is only tested for zero; the vertex range
// is checked from the indices themselves.
Result CDevice::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t, std::uint32_t numVertices,
                                     std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    ++calls_.draws;
    Impl& d = *impl_;
    GLenum mode = 0;
    std::uint32_t count = 0;
    if (!d.inScene || primitiveCount == 0 || primitiveCount > caps_.maxPrimitiveCount || numVertices == 0 ||
        !PrimitiveMode(type, primitiveCount, mode, count))
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::Ok;
    if (!d.indices || !d.stream || d.streamStride == 0)
        return Result::InvalidCall;
    const std::uint32_t indexSize = d.indices->format_ == Format::Index32 ? 4 : 2;
    // Computed in 64 bits, so a huge startIndex cannot wrap round and pass.
    if ((std::uint64_t{startIndex} + count) * indexSize > d.indices->size_)
        return Result::InvalidCall;
    if (!IndicesInside(*d.indices, startIndex, count, baseVertex, d.streamOffset, d.streamStride, d.stream->size_))
        return Result::InvalidCall;
    if (!detail::Prepare(d, caps_))
        return Result::InvalidCall;
    // The element array binding belongs to the bound vertex array object, so it is made for each
    // indexed draw, once Prepare is done.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices->name_);
    // With a buffer bound, the pointer argument is a byte offset: startIndex 100 with 16-bit
    // indices becomes 200. GL adds baseVertex to each index, the same sum IndicesInside checked.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * indexSize),
                             baseVertex);
    return Result::Ok;
}

// Copies colour only. The destination must be single-sampled, and a surface that belongs to a
// texture must have render-target usage, on either side.
Result CDevice::StretchRect(CSurface* source, const Rect* sourceRect, CSurface* dest, const Rect* destRect,
                            Filter filter)
{
    Impl& d = *impl_;
    Rect from, to;
    if (!source || !dest || source == dest || !detail::InsideOrWhole(sourceRect, source->desc_, from) ||
        !detail::InsideOrWhole(destRect, dest->desc_, to) || dest->desc_.samples != 0 ||
        (dest->texture_ && !(dest->texture_->usage_ & kUsageRenderTarget)) ||
        (source->texture_ && !(source->texture_->usage_ & kUsageRenderTarget)))
        return Result::InvalidCall;
    if (d.lostPolls >= 0)
        return Result::Ok;
    const bool sameSize = from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    // GL cannot scale while it resolves a multisampled source, so the two rectangles must match in
    // size.
    if (source->desc_.samples != 0 && !sameSize)
        return Result::InvalidCall;
    detail::AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, source->renderbuffer_, detail::TextureNameOf(source),
                        source->level_);
    detail::AttachColor(d.drawFbo, GL_DRAW_FRAMEBUFFER, dest->renderbuffer_, detail::TextureNameOf(dest), dest->level_);
    // A blit is clipped by the scissor box of the draw framebuffer.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Linear filtering applies only when the size changes, and anisotropic counts as linear; equal
    // sizes are copied texel for texel.
    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                      GL_COLOR_BUFFER_BIT, filter >= FILTER_LINEAR && !sameSize ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    // The framebuffer bindings and the colour mask were changed here, so the next draw has to set
    // them again.
    d.targetDirty = d.statesDirty = true;
    return Result::Ok;
}

// The destination has to be a level of a system-memory texture, because the pixels land in that
// level's byte copy. Multisampled and depth surfaces are refused.
Result CDevice::GetRenderTargetData(CSurface* target, CSurface* dest)
{
    Impl& d = *impl_;
    if (!target || !dest || !dest->texture_ || dest->texture_->pool_ != Pool::SystemMem ||
        target->desc_.width != dest->desc_.width || target->desc_.height != dest->desc_.height ||
        target->desc_.format != dest->desc_.format || target->desc_.samples != 0 || target->desc_.format == Format::D16)
        return Result::InvalidCall;
    // Reported rather than passed over as in the draws, since the destination's bytes have not
    // been filled.
    if (d.lostPolls >= 0)
        return Result::DeviceLost;
    detail::GlFormat gl;
    detail::ToGl(target->desc_.format, gl);
    // Errors left by earlier calls are drained first, so that the check after the read speaks for
    // this copy alone.
    while (glGetError() != GL_NO_ERROR) {}
    detail::AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, target->renderbuffer_, detail::TextureNameOf(target),
                        target->level_);
    auto& level = dest->texture_->levels_[static_cast<std::size_t>(dest->level_)];
    // Rows are packed without padding between them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, target->desc_.width, target->desc_.height, gl.format, gl.type, level.bytes.data());
    // The fourth byte of this format carries no colour; bytes 3, 7, 11 and so on are set to 0xFF
    // so that it always reads as opaque.
    if (target->desc_.format == Format::X8R8G8B8)
        for (std::size_t i = 3; i < level.bytes.size(); i += 4)
            level.bytes[i] = 0xFF;
    const GLenum error = glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    return error == GL_NO_ERROR ? Result::Ok : Result::Fail;
}

Result CDevice::Present()
{
    Impl& d = *impl_;
    ++calls_.presents;
    if (d.lostPolls >= 0)
        return Result::DeviceLost;
    if (d.offscreen)
        return Result::Ok; // nothing shows a headless frame
    if (!detail::MakeContextCurrent(d.window, d.offscreen))
        return Result::Fail;
    // Resized since its last swap, the window may still have a drawable of its
    // old size: a black frame first lets the driver take the new one.
    if (!window::HasSwappedAtItsSize(d.window))
        window::PaintClientBlack(d.window);
    int clientW = 0, clientH = 0, drawableH = 0;
    detail::ClientArea(d.window, clientW, clientH, drawableH);
    GLuint source = d.backBuffer->renderbuffer_;
    if (d.backBuffer->desc_.samples != 0) {
        // A multisampled buffer resolves at its own size before it is turned over.
        if (!d.resolveBuffer || d.resolveWidth != d.width || d.resolveHeight != d.height) {
            // The resolve buffer is kept between frames and remade only when the back buffer's
            // size differs from the one it was made for.
            glDeleteRenderbuffers(1, &d.resolveBuffer);
            d.resolveBuffer = detail::NewRenderbuffer(GL_RGB8, d.width, d.height, 0);
            d.resolveWidth = d.width;
            d.resolveHeight = d.height;
        }
        detail::AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, d.backBuffer->renderbuffer_, 0, 0);
        detail::AttachColor(d.drawFbo, GL_DRAW_FRAMEBUFFER, d.resolveBuffer, 0, 0);
        glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = d.resolveBuffer;
        d.targetDirty = true;
    }
    detail::AttachColor(d.readFbo, GL_READ_FRAMEBUFFER, source, 0, 0);
    // Framebuffer 0 is the window's own drawable.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer shows at 1 : 1 from the client area's corner, never
    // squeezed: what lies beyond the client is cut, a client beyond it black.
    const int width = std::min(d.width, clientW), height = std::min(d.height, clientH);
    // For an 800 x 600 back buffer in a 1024 x 700 client, the blit below fills y from 700 down to
    // 100, leaving 224 columns on the right and 100 rows at the bottom. They are blackened first
    // because the blit never reaches them.
    if (width < clientW || height < clientH) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The client area is the bottom of the drawable (a menu strip may lie above); rows turn over here.
    glBlitFramebuffer(0, 0, width, height, 0, clientH, width, clientH - height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    (void)drawableH;
    detail::Swap(d.window);
    // Later GL calls would otherwise still be aimed at the window's drawable.
    glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    // The draws' own mask again; a menu strip drawn at the swap is caught by the next draw.
    detail::ApplyColorWrite(d.rs[RS_COLORWRITEENABLE]);
    return Result::Ok;
}

} // namespace platform::gfx
