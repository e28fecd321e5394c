#include "render/surface_factory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "base/component/component_slot.h"
#include "base/component/ref_ptr.h"
#include "platform/process/large_pages.h"

namespace surfacefactory {
namespace {
constexpr int kBitsPerPixel = 32;
constexpr std::int64_t kPitchAlign = 16;
constexpr std::int64_t kSlack = 40;
constexpr std::uintptr_t kFirstPixelAlign = 8;

CComponentSlot<CSurfaceFactory, SlotRelease::Release> g_slot("SurfaceFactory");

// Mappings let go, for surfaces of the same length made next: a picture
// loaded after another of its size (screens of one size) reuses the pages.
// Few and bounded, so that what stays mapped is at most a screen or two.
class CKeptMappings {
public:
    unsigned char* Take(std::size_t length)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < count_; ++i)
            if (kept_[i].length == length) {
                unsigned char* p = kept_[i].memory;
                kept_[i] = kept_[--count_];
                return p;
            }
        return nullptr;
    }
    void Give(unsigned char* memory, std::size_t length)
    {
        if (length <= kMostLength) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (count_ == kMost) {
                // The oldest goes.
                platform::process::FreeLargePages(kept_[0].memory, kept_[0].length);
                for (int i = 1; i < count_; ++i)
                    kept_[i - 1] = kept_[i];
                --count_;
            }
            kept_[count_++] = {memory, length};
            return;
        }
        platform::process::FreeLargePages(memory, length);
    }

private:
    static constexpr int kMost = 2;
    static constexpr std::size_t kMostLength = std::size_t{16} << 20;
    struct Kept {
        unsigned char* memory = nullptr;
        std::size_t length = 0;
    };
    std::mutex mutex_;
    Kept kept_[kMost];
    int count_ = 0;
};

// Never destroyed: surfaces may be let go during static destruction.
CKeptMappings& KeptMappings()
{
    static auto* kept = new CKeptMappings;
    return *kept;
}
} // namespace

void SurfaceBytesFree::operator()(unsigned char* p) const
{
    if (mapped)
        KeptMappings().Give(p, mapped);
    else
        std::free(p);
}

std::unique_ptr<unsigned char, SurfaceBytesFree> CSurface::Allocate(std::size_t bytes, bool zeroed)
{
    // Large surfaces on large pages: their first writes fault far less.
    if (bytes >= platform::process::kLargePageSize) {
        const std::size_t length = (bytes + platform::process::kLargePageSize - 1) / platform::process::kLargePageSize *
            platform::process::kLargePageSize;
        if (unsigned char* p = KeptMappings().Take(length)) {
            if (zeroed)
                std::memset(p, 0, bytes);
            return {p, SurfaceBytesFree{length}};
        }
        std::size_t mapped = 0;
        if (unsigned char* p = platform::process::AllocateLargePages(bytes, mapped))
            return {p, SurfaceBytesFree{mapped}};
    }
    return {static_cast<unsigned char*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes)), SurfaceBytesFree{}};
}

CSurface* CSurface::Create(int width, int height, bool hasPixel, bool hasAlpha)
{
    return Make(width, height, hasPixel, hasAlpha, true);
}

CSurface* CSurface::CreateForOverwrite(int width, int height, bool hasPixel, bool hasAlpha)
{
    return Make(width, height, hasPixel, hasAlpha, false);
}

CSurface* CSurface::Make(int width, int height, bool hasPixel, bool hasAlpha, bool zeroed)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::int64_t pitch = (std::int64_t{width} * 4 + kPitchAlign - 1) / kPitchAlign * kPitchAlign;
    const std::int64_t bytes = pitch * height + kSlack;
    // Every offset a caller computes (y × pitch + x × 4) then stays inside an int.
    if (bytes > INT_MAX)
        return nullptr;
    auto surface = RefPtr<CSurface>::Adopt(new (std::nothrow) CSurface);
    if (!surface)
        return nullptr;
    surface->buffer_ = Allocate(static_cast<std::size_t>(bytes), zeroed);
    if (!surface->buffer_)
        return nullptr;
    surface->width_ = width;
    surface->height_ = height;
    surface->pitch_ = static_cast<int>(pitch);
    surface->hasPixel_ = hasPixel;
    surface->hasAlpha_ = hasAlpha;
    const auto start = reinterpret_cast<std::uintptr_t>(surface->buffer_.get());
    const std::uintptr_t aligned = (start + kFirstPixelAlign - 1) & ~(kFirstPixelAlign - 1);
    surface->first_ = surface->buffer_.get() + (aligned - start);
    if (!zeroed) {
        // Bytes beyond the pixels (row ends, alignment, slack) stay zero as on any surface.
        unsigned char* end = surface->buffer_.get() + bytes;
        std::memset(surface->buffer_.get(), 0, std::size_t(surface->first_ - surface->buffer_.get()));
        // A row end is at most 12 bytes (the pitch rounds to 16): one 16-byte
        // store zeroes it, and what it spills over is the next row's pixels,
        // the caller's to write, or the slack, zeroed below. (A memset call
        // per row cost narrow pictures more than the rest of their making.)
        static_assert(kPitchAlign == 16 && kSlack >= 16 + std::int64_t(kFirstPixelAlign));
        static constexpr unsigned char kZeros[16] = {};
        const std::size_t rowBytes = std::size_t(width) * 4;
        if (rowBytes < std::size_t(pitch))
            for (int y = 0; y < height; ++y)
                std::memcpy(surface->first_ + std::size_t(y) * std::size_t(pitch) + rowBytes, kZeros, sizeof kZeros);
        unsigned char* after = surface->first_ + std::size_t(pitch) * std::size_t(height);
        std::memset(after, 0, std::size_t(end - after));
    }
    return surface.Release();
}

ISurface* CSurfaceFactory::CreateSurfaceWithAlpha(int width, int height, int bitsPerPixel)
{
    return bitsPerPixel == kBitsPerPixel ? CSurface::Create(width, height, true, true) : nullptr;
}

ISurface* CSurfaceFactory::CreateSurface(int width, int height, int bitsPerPixel)
{
    return bitsPerPixel == kBitsPerPixel ? CSurface::Create(width, height, true, false) : nullptr;
}

ISurface* CSurfaceFactory::CreateAlphaSurface(int width, int height)
{
    return CSurface::Create(width, height, false, true);
}

ISurface* CSurfaceFactory::CreateForOverwrite(int width, int height, int bitsPerPixel, bool hasAlpha)
{
    return bitsPerPixel == kBitsPerPixel ? CSurface::CreateForOverwrite(width, height, true, hasAlpha) : nullptr;
}

} // namespace surfacefactory

const ComponentDescriptor kSurfaceFactoryComponent{"SurfaceFactory", CreateSlotObject<surfacefactory::g_slot>,
                                                   ReleaseSlotObject<surfacefactory::g_slot>, nullptr};

surfacefactory::CSurfaceFactory* GetSurfaceFactoryComponent() { return surfacefactory::g_slot.Get(); }

surfacefactory::CSurfaceFactory* GetSurfaceFactory()
{
    surfacefactory::CSurfaceFactory* factory = surfacefactory::g_slot.Get();
    if (factory)
        factory->AddRef();
    return factory;
}
