/*
 * Creates textures as a chain of levels and moves pixels from their system copy to GL. Pools other
 * than Default keep the bytes of each level in memory, and pools other than SystemMem have a GL
 * texture. A lock hands out a pointer into the system copy and remembers the rectangle; the
 * matching unlock uploads that rectangle unless the lock was read-only. Uploads bind and then
 * clear the active texture unit, so they mark unit 0 dirty for the device to bind again.
 */
#include <algorithm>

#include "platform/gfx/device_impl.h"

// Textures: a chain of levels, with a system copy for those that lock.
namespace platform::gfx {

namespace {

// Counts levels down to 1x1, halving each side and holding it at 1: 8x2 gives 4x1, 2x1 and 1x1, so
// 4 levels.
int LevelCountFor(int width, int height)
{
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

} // namespace

Result CDevice::CreateTexture(int width, int height, int levels, std::uint32_t usage, Format format, Pool pool,
                              CTexture** out)
{
    *out = nullptr;
    detail::GlFormat gl;
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth || height > caps_.maxTextureHeight || levels < 0 ||
        !detail::ToGl(format, gl) || format == Format::D16)
        return Result::InvalidCall;
    if ((usage & kUsageRenderTarget) && pool != Pool::Default)
        return Result::InvalidCall;
    if ((usage & kUsageRenderTarget) && TestOverrides().refusedTargetFormats.count(format))
        return Result::NotAvailable;
    const int chain = LevelCountFor(width, height);
    // Zero asks for the full chain, and a count beyond it becomes -1 and is refused below. For
    // 8x2, 0 becomes 4 and 5 fails.
    if (levels == 0 || levels > chain)
        levels = levels == 0 ? chain : -1;
    if (levels < 0)
        return Result::InvalidCall;
    // Generated mipmaps need the whole chain, so a smaller valid count is overridden.
    if (usage & kUsageAutoGenMipmap)
        levels = chain;

    auto* texture = new CTexture(this);
    texture->format_ = format;
    texture->pool_ = pool;
    texture->usage_ = usage;
    texture->levels_.resize(static_cast<std::size_t>(levels));
    const int bpp = BytesPerPixel(format);
    int w = width, h = height;
    // Rows are packed without padding and start zeroed. An 8x2 texture at 4 bytes per pixel gets
    // levels of 64, 16, 8 and 4 bytes.
    for (auto& level : texture->levels_) {
        level.width = w;
        level.height = h;
        if (pool != Pool::Default)
            level.bytes.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bpp, 0);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    if (pool != Pool::SystemMem) {
        glGenTextures(1, &texture->name_);
        glBindTexture(GL_TEXTURE_2D, texture->name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL treats a texture as incomplete if levels up to the maximum are absent, so a short
        // chain must name its last level.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
        // Colour channels missing from the format would read as zero in shaders; the swizzle makes
        // them one. R32F lacks green as well as blue.
        if (gl.fillBlueAlphaWithOne) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            if (format == Format::R32F)
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        }
        // Clears older errors so that the check after the loop reports these uploads alone.
        while (glGetError() != GL_NO_ERROR) {}
        for (int i = 0; i < levels; ++i) {
            const auto& level = texture->levels_[static_cast<std::size_t>(i)];
            // Default pool levels have no bytes, and the null pointer makes GL allocate storage
            // without filling it.
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(gl.internal), level.width, level.height, 0, gl.format,
                         gl.type, level.bytes.empty() ? nullptr : level.bytes.data());
        }
        const bool failed = glGetError() != GL_NO_ERROR;
        glBindTexture(GL_TEXTURE_2D, 0);
        impl_->texturesDirty |= 1; // unit 0 (the active one) was taken for the upload
        // The release gives up the half-made texture, and the caller's pointer stays null.
        if (failed) {
            texture->Release();
            return Result::OutOfMemory;
        }
    }
    *out = texture;
    return Result::Ok;
}

CTexture::~CTexture()
{
    if (device_)
        FreeGl();
}

void CTexture::FreeGl()
{
    glDeleteTextures(1, &name_);
    name_ = 0;
}

int CTexture::Width(int level) const
{
    return level >= 0 && level < LevelCount() ? levels_[static_cast<std::size_t>(level)].width : 0;
}

int CTexture::Height(int level) const
{
    return level >= 0 && level < LevelCount() ? levels_[static_cast<std::size_t>(level)].height : 0;
}

// The surface holds a reference to this texture, so the texture outlives its level surfaces; the
// surface's destructor releases it.
Result CTexture::GetSurfaceLevel(int level, CSurface** out)
{
    *out = nullptr;
    if (!device_ || level < 0 || level >= LevelCount())
        return Result::InvalidCall;
    const Level& l = levels_[static_cast<std::size_t>(level)];
    auto* surface = new CSurface(device_, {format_, l.width, l.height, 0});
    surface->texture_ = this;
    AddRef();
    surface->level_ = level;
    *out = surface;
    return Result::Ok;
}

Result CTexture::LockRect(int level, LockedRect& locked, const Rect* rect, std::uint32_t flags)
{
    // Cleared before the checks, so a refused lock leaves no stale pointer or pitch behind.
    locked = {};
    // Default pool textures have no system copy to point into.
    if (level < 0 || level >= LevelCount() || pool_ == Pool::Default)
        return Result::InvalidCall;
    // Levels below the top are generated from level 0, so writing to them is refused.
    if ((usage_ & kUsageAutoGenMipmap) && level != 0)
        return Result::InvalidCall;
    Level& l = levels_[static_cast<std::size_t>(level)];
    // One lock per level at a time: the level stores a single rectangle and read-only flag for its
    // unlock.
    if (l.locked)
        return Result::InvalidCall;
    Rect r;
    if (!detail::InsideOrWhole(rect, {format_, l.width, l.height, 0}, r))
        return Result::InvalidCall;
    const int bpp = BytesPerPixel(format_);
    locked.pitch = l.width * bpp;
    // The pointer addresses the rectangle's first pixel, while the pitch spans the full level. At
    // width 64 and 4 bytes per pixel, left 2 and top 3 give 3 * 256 + 2 * 4 = 776.
    locked.bits = l.bytes.data() + static_cast<std::size_t>(r.top) * static_cast<std::size_t>(locked.pitch) +
        static_cast<std::size_t>(r.left) * static_cast<std::size_t>(bpp);
    l.locked = true;
    l.readOnly = (flags & kLockReadOnly) != 0;
    l.lockedRect = r;
    return Result::Ok;
}

Result CTexture::UnlockRect(int level)
{
    if (level < 0 || level >= LevelCount() || !levels_[static_cast<std::size_t>(level)].locked)
        return Result::InvalidCall;
    Level& l = levels_[static_cast<std::size_t>(level)];
    l.locked = false;
    // System memory textures have no GL name, and a texture without its device cannot upload; both
    // still unlock with Ok.
    if (!l.readOnly && name_ && device_)
        Upload(level);
    return Result::Ok;
}

void CTexture::Upload(int level)
{
    detail::GlFormat gl;
    detail::ToGl(format_, gl);
    const Level& l = levels_[static_cast<std::size_t>(level)];
    glBindTexture(GL_TEXTURE_2D, name_);
    // Only the locked rectangle: a shared texture's page takes one small picture at a time.
    const Rect& r = l.lockedRect;
    const std::size_t bpp = static_cast<std::size_t>(BytesPerPixel(format_));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The row length lets GL step over full level rows while copying a narrower rectangle out of
    // them.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, l.width);
    const std::size_t first =
        static_cast<std::size_t>(r.top) * static_cast<std::size_t>(l.width) + static_cast<std::size_t>(r.left);
    glTexSubImage2D(GL_TEXTURE_2D, level, r.left, r.top, r.right - r.left, r.bottom - r.top, gl.format, gl.type,
                    l.bytes.data() + first * bpp);
    // Back to tight rows; CreateTexture's uploads rely on this, since their levels differ in
    // width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if ((usage_ & kUsageAutoGenMipmap) && level == 0)
        glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    device_->impl_->texturesDirty |= 1; // unit 0 (the active one) was taken for the upload
}

} // namespace platform::gfx
