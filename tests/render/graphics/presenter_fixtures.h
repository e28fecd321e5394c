/*
 * Supplies a known two-colour picture and the means to read it back from the device. The listener
 * registers itself on construction, makes its viewports at the first draw, and drops them together
 * with its engine pointer when detached. The reader copies the current render target into system
 * memory and removes the alpha, so its pixels compare directly with the two colour constants.
 */
#pragma once
// A draw listener for the presenter's tests: it paints the view's left half
// red and its right half blue by clearing through two viewports.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"
#include "render/graphics/graph_engine.h"
#include "render/graphics/view_fit.h"

namespace presentertest {

// Without an alpha byte, as the reader returns its pixels; the draw adds 0xFF000000 for the clear.
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kBlue = 0x0000FF;

class PatternListener final : public IDXPlugin {
public:
    // The engine keeps this address, so the object must stay where it was built. The engine
    // pointer is used at once and can't be null.
    PatternListener(IGraphEngine* engine, kelp0::PixelSize view) : engine_(engine), view_(view)
    {
        engine_->AddListener(this);
    }
    ~PatternListener() override { Unregister(); }
    void Unregister()
    {
        // The pointer doubles as the "still attached" mark. Removal comes before Detach, which
        // clears it, and a second call, such as the destructor's after an explicit one, does
        // nothing.
        if (engine_) {
            engine_->RemoveListener(this);
            Detach();
        }
    }

    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override
    {
        ++builds;
        return buildWorks;
    }
    bool Draw() override
    {
        ++draws;
        // Made once and reused until Detach. Draw relies on the engine pointer and so must not
        // follow a Detach.
        if (!left_) {
            left_ = engine_->CreateViewport();
            right_ = engine_->CreateViewport();
            left_->SetRect(0, 0, view_.width / 2, view_.height, 0.0f, 1.0f);
            // The right part takes the remainder, so an odd width leaves no gap: with 7 columns
            // the left gets 0 to 2 and the right 3 to 6.
            right_->SetRect(view_.width / 2, 0, view_.width - view_.width / 2, view_.height, 0.0f, 1.0f);
        }
        if (beforeDraw)
            beforeDraw();
        bool ok = left_->Apply() && engine_->ClearTarget(0xFF000000u | kRed);
        // Restore stands before the && so that it runs even after a failed clear; the other way
        // round it would be skipped and the viewport would stay in force.
        ok = left_->Restore() && ok;
        ok = ok && right_->Apply() && engine_->ClearTarget(0xFF000000u | kBlue);
        ok = right_->Restore() && ok;
        // Tested last, so a draw that is told to fail has still painted the whole picture.
        return ok && drawWorks;
    }
    void Detach() override
    {
        ++detaches;
        // Goes through the addresses of the members so that each is set to null after its release,
        // and a repeated Detach releases nothing twice.
        for (IViewport** v : {&left_, &right_})
            if (*v) {
                (*v)->Release();
                *v = nullptr;
            }
        engine_ = nullptr;
    }
    bool NeedsDirect3D() override { return true; }

    int builds = 0, draws = 0, detaches = 0;
    bool buildWorks = true, drawWorks = true;
    std::function<void()> beforeDraw;

private:
    IGraphEngine* engine_;
    kelp0::PixelSize view_;
    IViewport* left_ = nullptr;
    IViewport* right_ = nullptr;
};

// The device's back buffer, top row first, as 0xRRGGBB.
inline std::vector<std::uint32_t> ReadBackBuffer(graphengine::CGraphEngine* engine, int& width, int& height)
{
    namespace gfx = platform::gfx;
    // Stays empty on failure. Without a device the two sizes are left as the caller had them.
    std::vector<std::uint32_t> pixels;
    gfx::CDevice* device = engine->Device();
    if (!device)
        return pixels;
    width = device->BackBufferWidth();
    height = device->BackBufferHeight();
    gfx::CSurface* target = nullptr;
    gfx::CTexture* copy = nullptr;
    gfx::CSurface* level = nullptr;
    gfx::LockedRect locked;
    // Whatever is bound as target 0 gets read, while the size comes from the back buffer, so the
    // back buffer must be the bound target.
    if (!gfx::Succeeded(device->GetRenderTarget(0, &target)))
        return pixels;
    // The copy has the target's format and size and lies in system memory, as GetRenderTargetData
    // requires; the processor can then lock it.
    if (gfx::Succeeded(
            device->CreateTexture(width, height, 1, 0, target->Desc().format, gfx::Pool::SystemMem, &copy)) &&
        gfx::Succeeded(copy->GetSurfaceLevel(0, &level)) &&
        gfx::Succeeded(device->GetRenderTargetData(target, level)) &&
        gfx::Succeeded(level->LockRect(locked, nullptr, gfx::kLockReadOnly))) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t v;
                // Rows start at multiples of the pitch, which may be larger than width × 4.
                std::memcpy(&v, static_cast<const unsigned char*>(locked.bits) + y * locked.pitch + x * 4, 4);
                pixels.push_back(v & 0xFFFFFF);
            }
        level->UnlockRect();
    }
    // Either pointer may still be null when the chain above stopped early.
    if (level)
        level->Release();
    if (copy)
        copy->Release();
    target->Release();
    return pixels;
}

} // namespace presentertest
