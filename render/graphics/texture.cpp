/*
 * Makes Direct3D textures with power-of-two sides from 32-bit surfaces and caches them by surface.
 * CTextureManager::Get hands out a proxy around a CEngineTexture, whose CreateFromSurface runs
 * Fill, row by row through ConvertRow, and then ColorMipmaps if mipmaps are wanted. The map holds
 * one reference to the proxy; when a Release leaves only that one, the proxy queues itself, and
 * the next Collect drops it unless it was taken again. A texture keeps its surface, so Restore can
 * build it anew after ReleaseDeviceObjects.
 */
#include "render/graphics/texture.h"

#include <cstring>
#include <utility>
#include <vector>

#include "render/graphics/graph_engine.h"
#include "render/graphics/graph_engine_impl.h"

namespace graphengine {

namespace gfx = platform::gfx;

int PowerOfTwo(int value)
{
    // Values of 1 or less give 1, 200 gives 256 and 256 stays 256; the second bound stops the
    // shift before it overflows an int.
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

void ConvertRow(const unsigned char* source, unsigned char* out, int width, bool color, bool alpha)
{
    if (!color && !alpha)
        return;
    for (int x = 0; x < width; ++x, source += 4, out += 4) {
        if (color && alpha) {
            std::memcpy(out, source, 4);
        } else if (color) {
            out[0] = source[0];
            out[1] = source[1];
            out[2] = source[2];
            out[3] = 255;
        } else {
            // The alpha byte becomes an opaque grey: alpha 128 is written as 128, 128, 128, 255.
            out[0] = out[1] = out[2] = source[3];
            out[3] = 255;
        }
    }
}

CEngineTexture::~CEngineTexture() { ReleaseTexture(); }

void CEngineTexture::OnLastOutsideReference() { engine_->Textures().AddCandidate(this); }

void CEngineTexture::ReleaseDeviceObjects() { texture_.Reset(); }

void CEngineTexture::ReleaseTexture()
{
    ReleaseDeviceObjects();
    surface_.Reset();
    created_ = false;
    memorySize_ = 0;
}

bool CEngineTexture::Restore()
{
    if (!surface_)
        return true;
    // The kept surface is let go while it is made again.
    const auto surface = RefPtr<ISurface>::Share(surface_.Get());
    return CreateFromSurface(surface.Get(), mipmaps_);
}

bool CEngineTexture::CreateFromSurface(ISurface* surface, bool mipmaps)
{
    auto kept = RefPtr<ISurface>::Share(surface); // the surface may be the one kept now
    ReleaseTexture();
    gfx::CDevice* device = engine_->Device();
    if (!surface || !device)
        return false;
    width_ = surface->GetWidth();
    height_ = surface->GetHeight();
    textureWidth_ = PowerOfTwo(width_);
    textureHeight_ = PowerOfTwo(height_);
    // Mip-level colouring fills the levels itself, so the chain is not generated then.
    const bool generate = mipmaps && !engine_->IsMipmapColoring();
    gfx::CTexture* created = nullptr;
    // Sides below 1 are refused, because Fill reads column width_ - 1 and row height_ - 1.
    if (width_ <= 0 || height_ <= 0 ||
        !gfx::Succeeded(device->CreateTexture(textureWidth_, textureHeight_, mipmaps ? 0 : 1,
                                              generate ? gfx::kUsageAutoGenMipmap : 0, gfx::Format::A8R8G8B8,
                                              gfx::Pool::Managed, &created)))
        return false;
    texture_.Reset(created);
    hasColor_ = surface->HasPixel();
    hasAlpha_ = surface->HasAlpha();
    mipmaps_ = mipmaps;
    created_ = true;
    // Four bytes a texel, or six as an estimate with mipmaps: 256 by 128 counts 131072 or 196608.
    memorySize_ = textureWidth_ * textureHeight_ * (mipmaps ? 6 : 4);
    surface_ = std::move(kept);
    borderCleared_ = false;
    if (!Fill(true))
        return false;
    return !mipmaps || ColorMipmaps();
}

bool CEngineTexture::UpdateFromSurface()
{
    if (!texture_ || !surface_)
        return true;
    if (!Fill(false))
        return false;
    // Set only after a successful Fill, so a failed first update clears the border at its next
    // try.
    borderCleared_ = true;
    return !mipmaps_ || ColorMipmaps();
}

// Converts the surface into level 0: on creation the edges are stretched to the texture's
// size so that filtering at the border sees the border colour; the first update clears them
// to transparent black; later updates write the image area only.
bool CEngineTexture::Fill(bool creation)
{
    if (surface_->GetBitsPerPixel() != 32 || surface_->GetWidth() != width_ || surface_->GetHeight() != height_)
        return false;
    gfx::LockedRect locked;
    if (!gfx::Succeeded(texture_->LockRect(0, locked, nullptr, 0)))
        return false;
    auto* bits = static_cast<unsigned char*>(locked.bits);
    const bool clearOutside = !creation && !borderCleared_;
    const bool color = hasColor_, alpha = hasAlpha_;
    for (int y = 0; y < textureHeight_; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * locked.pitch);
        if (y >= height_) {
            // Rows run from top to bottom, so row height_ - 1 is already converted and widened by
            // now. A 200 by 100 picture in 256 by 128 texels repeats column 199 into columns 200
            // to 255 and row 99 into rows 100 to 127.
            if (creation)
                std::memcpy(row, bits + static_cast<std::size_t>(height_ - 1) * locked.pitch,
                            static_cast<std::size_t>(textureWidth_) * 4);
            else if (clearOutside)
                std::memset(row, 0, static_cast<std::size_t>(textureWidth_) * 4);
            continue;
        }
        ConvertRow(surface_->GetPixelAddress(0, y), reinterpret_cast<unsigned char*>(row), width_, color, alpha);
        for (int x = width_; x < textureWidth_; ++x)
            if (creation)
                row[x] = row[width_ - 1];
            else if (clearOutside)
                row[x] = 0;
    }
    texture_->UnlockRect(0);
    return true;
}

bool CEngineTexture::ColorMipmaps()
{
    if (!engine_->IsMipmapColoring())
        return true;
    static constexpr unsigned char kColors[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}}; // B, G, R
    for (int level = 0; level < texture_->LevelCount(); ++level) {
        gfx::LockedRect locked;
        if (!gfx::Succeeded(texture_->LockRect(level, locked, nullptr, 0)))
            return false;
        // Level 0 is red, 1 green, 2 blue, 3 and up yellow; three bytes a texel are copied, so
        // alpha keeps its value.
        const unsigned char* c = kColors[level < 3 ? level : 3];
        for (int y = 0; y < texture_->Height(level); ++y) {
            auto* p = static_cast<unsigned char*>(locked.bits) + static_cast<std::size_t>(y) * locked.pitch;
            for (int x = 0; x < texture_->Width(level); ++x, p += 4)
                std::memcpy(p, c, 3);
        }
        texture_->UnlockRect(level);
    }
    return true;
}

bool CEngineTexture::SetToStage(int stage) { return engine_->Impl().SetTexture(stage, texture_.Get()); }

// ---------------------------------------------------------------------------

int CCachedTexture::Release()
{
    const int left = CRefCounted::Release();
    // At 0 the object is already gone, so only the local count may be read here; at 1 the map's
    // reference keeps it alive.
    if (left == 1)
        cache_->AddCandidate(this);
    return left;
}

CCachedTexture::~CCachedTexture() = default;

// Users keep their proxy pointer and get the new texture from their next SetToStage on.
void CCachedTexture::Replace(RefPtr<CEngineTexture> inner, bool mipmaps)
{
    inner_ = std::move(inner);
    mipmaps_ = mipmaps;
}

CTextureManager::~CTextureManager()
{
    // A proxy still held outside queues itself when its entry lets go, so the candidates are
    // cleared once more at the end.
    auto entries = std::move(entries_);
    candidates_.clear();
    for (auto& [key, entry] : entries) {
        entry.surface.Reset();
        entry.texture.Reset();
    }
    candidates_.clear();
}

ITexture* CTextureManager::Get(ISurface* surface, bool mipmaps)
{
    if (!surface)
        return nullptr;
    const auto found = entries_.find(surface);
    // A texture with mipmaps serves both kinds of request; one without is remade when mipmaps are
    // asked for.
    if (found != entries_.end() && (found->second.texture->Mipmaps() || found->second.texture->Mipmaps() == mipmaps)) {
        found->second.texture->AddRef(); // the caller's
        return found->second.texture.Get();
    }
    auto texture = RefPtr<CEngineTexture>::Adopt(static_cast<CEngineTexture*>(engine_->CreateTexture()));
    if (!texture || !texture->CreateFromSurface(surface, mipmaps))
        return nullptr;
    CCachedTexture* cached = nullptr;
    if (found == entries_.end()) {
        cached = new CCachedTexture(this, RefPtr<CEngineTexture>::Share(texture.Get()), mipmaps);
        entries_.emplace(surface, Entry{RefPtr<CCachedTexture>::Adopt(cached), RefPtr<ISurface>::Share(surface)});
    } else {
        cached = found->second.texture.Get();
        cached->Replace(RefPtr<CEngineTexture>::Share(texture.Get()), mipmaps);
    }
    cached->AddRef(); // the caller's
    return cached;
}

void CTextureManager::Collect()
{
    const std::vector<CCachedTexture*> candidates(candidates_.begin(), candidates_.end());
    for (CCachedTexture* candidate : candidates) {
        // The pair reads the count: Release gives 1 if only the map holds the proxy, and more if
        // someone took it again. It also calls AddCandidate, so the loop runs over a copy of the
        // set.
        candidate->AddRef();
        if (candidate->Release() != 1)
            continue;
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.texture.Get() == candidate) {
                // Out of the map first; then the surface goes, then the texture.
                Entry entry = std::move(it->second);
                entries_.erase(it);
                break;
            }
    }
    // Proxies still in use leave the list too; they queue again when their count falls back to 1.
    candidates_.clear();
}

} // namespace graphengine
