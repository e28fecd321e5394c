#include "render/surface_factory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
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
} // namespace

void SurfaceBytesFree::operator()(unsigned char* p) const
{
    if (mapped)
        platform::process::FreeLargePages(p, mapped);
    else
        std::free(p);
}

std::unique_ptr<unsigned char, SurfaceBytesFree> CSurface::Allocate(std::size_t bytes)
{
    // Large surfaces on large pages: their first writes fault far less.
    if (bytes >= platform::process::kLargePageSize) {
        std::size_t length = 0;
        if (unsigned char* p = platform::process::AllocateLargePages(bytes, length))
            return {p, SurfaceBytesFree{length}};
    }
    return {static_cast<unsigned char*>(std::calloc(bytes, 1)), SurfaceBytesFree{}};
}

CSurface* CSurface::Create(int width, int height, bool hasPixel, bool hasAlpha)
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
    surface->buffer_ = Allocate(static_cast<std::size_t>(bytes));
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
