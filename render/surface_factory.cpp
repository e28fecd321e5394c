#include "render/surface_factory.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include "base/component/component_slot.h"
#include "base/component/ref_ptr.h"

namespace surfacefactory {
namespace {
constexpr int kBitsPerPixel = 32;
constexpr std::int64_t kPitchAlign = 16;
constexpr std::int64_t kSlack = 40;
constexpr std::uintptr_t kFirstPixelAlign = 8;
constexpr std::size_t kLargePage = std::size_t{2} << 20;

CComponentSlot<CSurfaceFactory, SlotRelease::Release> g_slot("SurfaceFactory");
} // namespace

void SurfaceBytesFree::operator()(unsigned char* p) const
{
    if (mapped)
        munmap(p, mapped);
    else
        std::free(p);
}

std::unique_ptr<unsigned char, SurfaceBytesFree> CSurface::Allocate(std::size_t bytes)
{
    if (bytes >= kLargePage) {
        const std::size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        // One large page more than needed, so that the kept part can start
        // on a large-page boundary; the rest goes back at once.
        void* p = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            auto* base = static_cast<unsigned char*>(p);
            const std::size_t head = (kLargePage - reinterpret_cast<std::uintptr_t>(base) % kLargePage) % kLargePage;
            if (head)
                munmap(base, head);
            if (kLargePage - head)
                munmap(base + head + length, kLargePage - head);
            madvise(base + head, length, MADV_HUGEPAGE); // a hint: small pages serve as well
            return {base + head, SurfaceBytesFree{length}};
        }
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
