/*
 * Allocates surfaces on GL renderbuffers and defines how a surface locks and cleans up, whether it
 * owns such a buffer or stands for one texture level. The two creation calls check their
 * arguments, then share a helper that tests the sample count, allocates storage and builds the
 * object. Locking is passed on to the texture, so a renderbuffer surface refuses it.
 */
#include "platform/gfx/device_impl.h"

// Surfaces: render targets and depth surfaces of their own, or a level of a texture.
namespace platform::gfx {

namespace detail {

// Returns 0 when GL reports an error, with the name already deleted, so the caller has nothing to
// clean up.
GLuint NewRenderbuffer(GLenum internal, int width, int height, int samples)
{
    // Drains errors left by earlier calls; otherwise the check below would blame this allocation
    // for them.
    while (glGetError() != GL_NO_ERROR) {}
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &name);
        return 0;
    }
    return name;
}

GLuint TextureNameOf(const CSurface* s) { return s->texture_ ? s->texture_->name_ : 0; }

// A null rect means the whole surface. Right and bottom are exclusive: on 64x64, {0, 0, 64, 64}
// passes, while {10, 0, 10, 5} is empty and fails. The out value is written even when the answer
// is false.
bool InsideOrWhole(const Rect* rect, const SurfaceDesc& desc, Rect& out)
{
    if (!rect) {
        out = {0, 0, desc.width, desc.height};
        return true;
    }
    out = *rect;
    return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom && out.right <= desc.width &&
        out.bottom <= desc.height;
}

} // namespace detail

namespace {

// A surface on a renderbuffer of its own, in a sample count the adapter takes.
Result NewSurface(CDevice* device, GLenum internal, const SurfaceDesc& desc, CSurface** out)
{
    CDirect3D* d3d = CDirect3D::Create();
    const bool sampleOk = !d3d || d3d->CheckDeviceMultiSampleType(desc.samples) == Result::Ok;
    if (d3d)
        d3d->Release();
    if (!sampleOk)
        return Result::InvalidCall;
    const GLuint name = detail::NewRenderbuffer(internal, desc.width, desc.height, desc.samples);
    if (!name)
        return Result::OutOfMemory;
    auto* surface = new CSurface(device, desc);
    surface->renderbuffer_ = name;
    *out = surface;
    return Result::Ok;
}

} // namespace

Result CDevice::CreateRenderTarget(int width, int height, Format format, int samples, CSurface** out)
{
    *out = nullptr;
    detail::GlFormat gl;
    // Samples are 0 for none, or 2 to 16; a count of 1 is refused. D16 has its own creation call
    // below.
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        !detail::ToGl(format, gl) || format == Format::D16 || samples < 0 || samples == 1 || samples > 16)
        return Result::InvalidCall;
    return NewSurface(this, gl.internal, {format, width, height, samples}, out);
}

Result CDevice::CreateDepthStencilSurface(int width, int height, Format format, int samples, CSurface** out)
{
    *out = nullptr;
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight ||
        format != Format::D16 || samples < 0 || samples == 1 || samples > 16)
        return Result::InvalidCall;
    return NewSurface(this, GL_DEPTH_COMPONENT16, {format, width, height, samples}, out);
}

CSurface::CSurface(CDevice* device, const SurfaceDesc& desc) : CDeviceChild(device), desc_(desc) {}

CSurface::~CSurface()
{
    // With device_ null no GL call is made, but the texture reference taken in GetSurfaceLevel is
    // still given back.
    if (device_)
        FreeGl();
    if (texture_)
        texture_->Release();
}

void CSurface::FreeGl()
{
    // GL ignores name 0, so a second call after the reset does nothing.
    glDeleteRenderbuffers(1, &renderbuffer_);
    renderbuffer_ = 0;
}

Result CSurface::LockRect(LockedRect& locked, const Rect* rect, std::uint32_t flags)
{
    if (!texture_)
        return Result::InvalidCall;
    return texture_->LockRect(level_, locked, rect, flags);
}

Result CSurface::UnlockRect()
{
    if (!texture_)
        return Result::InvalidCall;
    return texture_->UnlockRect(level_);
}

} // namespace platform::gfx
