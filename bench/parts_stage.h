#pragma once
// The stage of the parts benchmarks that draw: the real sprite engine on
// the graphics engine, for the whole run.
#include <dlfcn.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/mainsystem/main_system_registry.h"
#include "platform/fs/native_path.h"
#include "platform/process/memory_usage.h"
#include "platform/window/window.h"
#include "render/graphics/graph_engine.h"
#include "render/sact_engine.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fixed_font.h"
#include "tests/support/sprite_engine_fixture.h"

namespace benchbits {

// The sprite engine over an archive of CGs "cg0" ... named by CGName, from 16
// pixels a side up to 16 + maxExtra, with the fixed-width font pack, drawing
// in draw mode 1 on the graphics engine of a w x h window.
struct PartsStage {
    static std::string CGName(int i, int count) { return "cg" + std::to_string(i % count); }

    PartsStage(int width, int height, int cgs, int maxExtra)
    {
        // Freed memory stays with the process, as in a game that has run a
        // while: a build reuses it rather than faulting in fresh pages.
        platform::process::KeepFreedMemory();
        main.codeName = "game.dat";
        main.viewWidth = main.clientWidth = width;
        main.viewHeight = main.clientHeight = height;
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&main);
        platform::window::CreateParams p;
        p.clientWidth = width;
        p.clientHeight = height;
        p.procedure = platform::window::DefaultProcedure;
        window = platform::window::Create(p);
        graphics = new graphengine::CGraphEngine(width, height);
        graphics->SetWindow(window);
        main.graphEngine = graphics;
        void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        using GetProc = void* (*)(const char*);
        auto get = egl ? reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress")) : nullptr;
        finish = get ? reinterpret_cast<void (*)()>(get("glFinish")) : nullptr;
        sprites = std::make_unique<testsupport::SpriteEngineFixture>(main);
        for (int i = 0; i < cgs; ++i)
            sprites->AddCG({CGName(i, cgs), 16 + (i * 37) % maxExtra, 16 + (i * 53) % maxExtra});
        if (!sprites->Start())
            std::abort();
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(sprites->UserDataFolder()), main.codeName);
        drawing = window && finish && sprites->Engine().SetDrawMode(1);
    }

    // The frame as the game's loop has it: the sprite engine builds its
    // view, then the window draws the graphics engine's listeners.
    // The calling thread's processor time in the build and the draw is
    // added to threadSeconds. Pinned to one processor, the software
    // rasteriser draws in that thread too, so this holds the drawing;
    // SecondsWithoutDriver leaves the driver out.
    bool DrawFrame()
    {
        const double start = ThreadSeconds();
        if (!sprites->Engine().UpdateWithSkip() || !graphics->BuildListeners())
            return false;
        graphics->ResetStates();
        if (!graphics->BeginScene())
            return false;
        const bool drawn = graphics->DrawListeners();
        threadSeconds += ThreadSeconds() - start;
        const bool ended = graphics->EndScene();
        const bool presented = graphics->Present();
        finish();
        return drawn && ended && presented;
    }

    // The processor time of `frames` frames built and drawn while the device
    // reads lost, so that no call reaches the GL driver (nor the device's
    // flush of its states to it): the sprite engine's and the graphics
    // engine's own work. `step` moves the screen before each frame. The
    // device is made again afterwards, as after a real loss.
    template <class Step>
    double SecondsWithoutDriver(int frames, Step step)
    {
        platform::gfx::SimulateDeviceLoss(0);
        double spent = 0;
        for (int i = 0; i < frames; ++i) {
            step();
            const double start = ThreadSeconds();
            sprites->Engine().UpdateWithSkip();
            graphics->BuildListeners();
            graphics->ResetStates();
            graphics->BeginScene();
            graphics->DrawListeners();
            spent += ThreadSeconds() - start;
            graphics->EndScene();
        }
        platform::gfx::ResetTestOverrides();
        if (!graphics->WaitDeviceReset() || !graphics->ReleaseResources() || !graphics->RestoreResources())
            std::abort();
        return spent / frames;
    }

    static double ThreadSeconds()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    double threadSeconds = 0;
    testsupport::FakeMainSystem main{testsupport::FakeMainSystem::EngineServices()};
    platform::window::Handle window = nullptr;
    graphengine::CGraphEngine* graphics = nullptr;
    void (*finish)() = nullptr;
    std::unique_ptr<testsupport::SpriteEngineFixture> sprites;
    bool drawing = false;
};

} // namespace benchbits
