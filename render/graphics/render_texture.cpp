/*
 * Wraps two kinds of device object: a depth surface, and a render target that can be sampled as a
 * texture. Create makes the device objects and keeps its arguments, so that Restore can make them
 * again after ReleaseDeviceObjects has let them go for a lost device. ReleaseTexture and
 * ReleaseSurface also forget that the object was created, which turns Restore into a no-op.
 * Drawing into the texture goes between BeginRender and EndRender, which save and give back the
 * target, the viewport and the depth surface. A multisampled texture gets its picture when
 * EndRender copies it out of a separate target.
 */
#include "render/graphics/render_texture.h"

#include "render/graphics/graph_engine.h"
#include "render/graphics/graph_engine_impl.h"
#include "render/graphics/texture.h"

namespace graphengine {

namespace gfx = platform::gfx;

// An unknown kind returns false and leaves `format` unwritten, so the caller must check the result
// before using it.
bool FormatOfKind(int kind, gfx::Format& format)
{
    switch (kind) {
    case 1: format = gfx::Format::A8R8G8B8; return true;
    case 2: format = gfx::Format::A16B16G16R16F; return true;
    case 3: format = gfx::Format::G16R16F; return true;
    case 4: format = gfx::Format::R32F; return true;
    default: return false;
    }
}

bool SamplesOfKind(int kind, int& samples)
{
    if (kind < 0 || kind > 4)
        return false;
    // Kind 0 means no multisampling and must not go through the shift, which would give 1. Kinds 1
    // to 4 give 2, 4, 8 and 16; kind 3, for example, is 1 << 3 = 8 samples.
    samples = kind == 0 ? 0 : 1 << kind;
    return true;
}

// ---------------------------------------------------------------------------

CDepthSurface::~CDepthSurface() { ReleaseSurface(); }

void CDepthSurface::OnLastOutsideReference() { engine_->DepthSurfaces().AddCandidate(this); }

bool CDepthSurface::Create(int width, int height, int multisampleKind)
{
    // The old surface goes first, even when the new one then fails; after a failure created_ is
    // false and Restore has nothing to do.
    ReleaseSurface();
    int samples = 0;
    gfx::CDevice* device = engine_->Device();
    gfx::CSurface* surface = nullptr;
    if (!device || !SamplesOfKind(multisampleKind, samples) ||
        !gfx::Succeeded(device->CreateDepthStencilSurface(width, height, gfx::Format::D16, samples, &surface)))
        return false;
    surface_.Reset(surface);
    width_ = width;
    height_ = height;
    multisampleKind_ = multisampleKind;
    created_ = true;
    // Two bytes for each D16 pixel; the sample count is not part of the estimate.
    memorySize_ = PowerOfTwo(width) * PowerOfTwo(height) * 2;
    return true;
}

// Keeps created_, the size and the multisample kind, which Restore needs to call Create again.
void CDepthSurface::ReleaseDeviceObjects()
{
    // Must come before the two resets: EndDepth gives saved_ back to the device, so our surface is
    // no longer bound when its reference is dropped.
    EndDepth();
    saved_.Reset();
    surface_.Reset();
}

void CDepthSurface::ReleaseSurface()
{
    ReleaseDeviceObjects();
    created_ = false;
    memorySize_ = 0;
}

bool CDepthSurface::Restore() { return !created_ || Create(width_, height_, multisampleKind_); }

bool CDepthSurface::BeginDepth()
{
    gfx::CDevice* device = engine_->Device();
    // A second BeginDepth without EndDepth is refused; it would save our own surface as the one to
    // give back.
    if (bound_ || !device || !surface_)
        return false;
    gfx::CSurface* saved = nullptr;
    device->GetDepthStencilSurface(&saved); // none set counts as found
    saved_.Reset(saved);
    if (!gfx::Succeeded(device->SetDepthStencilSurface(surface_.Get()))) {
        saved_.Reset();
        return false;
    }
    bound_ = true;
    return true;
}

bool CDepthSurface::EndDepth()
{
    if (!bound_)
        return true;
    // When no depth surface was set at BeginDepth, saved_ is null and the device goes back to
    // having none. Without a device the saved reference is just dropped.
    if (gfx::CDevice* device = engine_->Device())
        device->SetDepthStencilSurface(saved_.Get());
    saved_.Reset();
    bound_ = false;
    return true;
}

// ---------------------------------------------------------------------------

CRenderTexture::~CRenderTexture() { ReleaseTexture(); }

void CRenderTexture::OnLastOutsideReference() { engine_->RenderTextures().AddCandidate(this); }

// Builds the objects one by one and stores the arguments once all of them exist. A failure on the
// way releases what was already made, so no half-built texture stays behind.
bool CRenderTexture::Create(int width, int height, int levels, int formatKind, int multisampleKind, bool withDepth)
{
    ReleaseTexture();
    gfx::Format format;
    int samples = 0;
    gfx::CDevice* device = engine_->Device();
    if (!device || !FormatOfKind(formatKind, format) || !SamplesOfKind(multisampleKind, samples))
        return false;
    auto fail = [this] {
        ReleaseTexture();
        return false;
    };
    // A texture cannot be multisampled itself, so drawing goes to this separate target and
    // EndRender resolves it into level 0 of the texture.
    if (samples) {
        gfx::CSurface* target = nullptr;
        if (!gfx::Succeeded(device->CreateRenderTarget(width, height, format, samples, &target)))
            return fail();
        multisampleTarget_.Reset(target);
    }
    gfx::CTexture* texture = nullptr;
    if (!gfx::Succeeded(device->CreateTexture(width, height, levels, gfx::kUsageRenderTarget, format,
                                              gfx::Pool::Default, &texture)))
        return fail();
    texture_.Reset(texture);
    gfx::CSurface* level0 = nullptr;
    if (!gfx::Succeeded(texture_->GetSurfaceLevel(0, &level0)))
        return fail();
    level0_.Reset(level0);
    if (withDepth) {
        depth_.Reset(static_cast<CDepthSurface*>(engine_->CreateDepthSurface()));
        // The depth surface takes the same multisample kind as the colour target, because the two
        // must agree in sample count to be used together.
        if (!depth_ || !depth_->Create(width, height, multisampleKind))
            return fail();
    }
    width_ = width;
    height_ = height;
    levels_ = levels;
    formatKind_ = formatKind;
    multisampleKind_ = multisampleKind;
    withDepth_ = withDepth;
    created_ = true;
    // Format kind 2 has four 16-bit channels, so 8 bytes a pixel; the other kinds take 4.
    // Multisampling counts as a flat factor of 4 whatever the number of samples, and further mip
    // levels are not counted.
    memorySize_ = PowerOfTwo(width) * PowerOfTwo(height) * (formatKind == 2 ? 8 : 4) * (samples ? 4 : 1);
    return true;
}

void CRenderTexture::ReleaseDeviceObjects()
{
    // A saved target means that BeginRender is still open. Ending it here puts the device's former
    // target and depth surface back while level0_ and multisampleTarget_ still exist for the
    // resolve.
    if (savedTarget_)
        EndRender();
    depth_.Reset();
    multisampleTarget_.Reset();
    level0_.Reset();
    savedTarget_.Reset();
    saver_ = {};
    texture_.Reset();
}

void CRenderTexture::ReleaseTexture()
{
    ReleaseDeviceObjects();
    created_ = false;
    memorySize_ = 0;
}

bool CRenderTexture::Restore()
{
    return !created_ || Create(width_, height_, levels_, formatKind_, multisampleKind_, withDepth_);
}

// Saves the current target, viewport and depth surface, then binds ours. A false return after the
// target has been saved leaves that state in place, so the caller must still call EndRender, as
// CSurfaceD3DUpdater::DrawScaled does.
bool CRenderTexture::BeginRender()
{
    gfx::CDevice* device = engine_->Device();
    // savedTarget_ doubles as the mark of an open BeginRender, so nested calls fail here.
    if (savedTarget_ || !device || !level0_ || saver_.viewportSaved)
        return false;
    gfx::CSurface* target = nullptr;
    if (!gfx::Succeeded(device->GetRenderTarget(0, &target)))
        return false;
    savedTarget_.Reset(target);
    // Read before the target changes, because setting a render target resets the viewport to the
    // whole of that target.
    device->GetViewport(saver_.viewport);
    saver_.viewportSaved = true;
    if (!gfx::Succeeded(device->SetRenderTarget(0, multisampleTarget_ ? multisampleTarget_.Get() : level0_.Get())))
        return false;
    if (depth_)
        return depth_->BeginDepth();
    if (saver_.depthSaved)
        return false;
    gfx::CSurface* depth = nullptr;
    device->GetDepthStencilSurface(&depth); // none set counts as found
    saver_.depth.Reset(depth);
    saver_.depthSaved = true;
    // Without a depth surface of its own the texture is drawn with none bound; the one in use
    // belongs to the former target and need not match this one in size or samples.
    return gfx::Succeeded(device->SetDepthStencilSurface(nullptr));
}

// Undoes BeginRender: depth first, then target, resolve and viewport. The depth part runs before
// the savedTarget_ check, so it is undone even if no target was saved.
bool CRenderTexture::EndRender()
{
    gfx::CDevice* device = engine_->Device();
    if (depth_) {
        depth_->EndDepth();
    } else if (saver_.depthSaved) {
        if (device)
            device->SetDepthStencilSurface(saver_.depth.Get());
        saver_.depth.Reset();
        saver_.depthSaved = false;
    }
    if (!savedTarget_)
        return false;
    bool ok = device && gfx::Succeeded(device->SetRenderTarget(0, savedTarget_.Get()));
    savedTarget_.Reset();
    if (ok && multisampleTarget_)
        ok = gfx::Succeeded(
            device->StretchRect(multisampleTarget_.Get(), nullptr, level0_.Get(), nullptr, gfx::FILTER_POINT));
    if (!saver_.viewportSaved)
        return false;
    saver_.viewportSaved = false;
    // The viewport comes last, since SetRenderTarget above has just reset it.
    return ok && gfx::Succeeded(device->SetViewport(saver_.viewport));
}

bool CRenderTexture::SetToStage(int stage) { return engine_->Impl().SetTexture(stage, texture_.Get()); }

bool CRenderTexture::RemoveFromStage(int stage)
{
    // Looks at whether the stage holds a texture, not at which one; an empty stage needs no call
    // and counts as success.
    if (!engine_->Impl().GetTexture(stage))
        return true;
    return engine_->Impl().SetTexture(stage, nullptr);
}

// Copies level 0 through a system-memory texture, since a render target in the default pool is not
// read directly. The surface must have exactly the texture's size.
bool CRenderTexture::ReadBack(ISurface* surface)
{
    gfx::CDevice* device = engine_->Device();
    if (!surface || !device || !level0_ || surface->GetWidth() != width_ || surface->GetHeight() != height_)
        return false;
    const int step = surface->GetBitsPerPixel() / 8;
    // Pixels of 3 or more bytes are accepted: 24 bits give a step of 3 and 32 bits a step of 4,
    // while 16 bits give 2 and are refused.
    if (step < 3)
        return false;
    gfx::CTexture* created = nullptr;
    if (!gfx::Succeeded(
            device->CreateTexture(width_, height_, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::SystemMem, &created)))
        return false;
    // Declared after the copy, so that the level goes first.
    auto copy = RefPtr<gfx::CTexture>::Adopt(created);
    gfx::CSurface* levelOut = nullptr;
    const bool leveled = gfx::Succeeded(copy->GetSurfaceLevel(0, &levelOut));
    auto level = RefPtr<gfx::CSurface>::Adopt(levelOut);
    gfx::LockedRect locked;
    bool ok = leveled && gfx::Succeeded(device->GetRenderTargetData(level0_.Get(), level.Get())) &&
        gfx::Succeeded(level->LockRect(locked, nullptr, gfx::kLockReadOnly));
    if (ok) {
        for (int y = 0; y < height_; ++y) {
            // Rows are found by the pitch, which may be larger than width * 4.
            const auto* from =
                static_cast<const unsigned char*>(locked.bits) + static_cast<std::size_t>(y) * locked.pitch;
            unsigned char* to = surface->GetPixelAddress(0, y);
            for (int x = 0; x < width_; ++x, from += 4, to += step) {
                // A8R8G8B8 lies in memory as blue, green, red, alpha. The first three are copied;
                // a fourth byte in the destination keeps its value.
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
        level->UnlockRect();
    }
    return ok;
}

} // namespace graphengine
