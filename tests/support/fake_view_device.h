#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/surface.h"
#include "tests/support/fake_graph_engine.h"

namespace testsupport {

// A render target of the fake engine: logs its passes into the engine's
// events and reads back what `paint` gives each pixel (black by default).
class FakeRenderTarget final : public IRenderTexture {
public:
    explicit FakeRenderTarget(FakeGraphEngine& engine) : engine_(engine) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int w, int h, int, int format, int, bool) override
    {
        width = w, height = h, formatKind = format;
        return true;
    }
    void ReleaseTexture() override {}
    bool IsCreated() override { return true; }
    bool BeginRender() override { return engine_.Record("begin " + std::to_string(formatKind)), true; }
    bool EndRender() override { return engine_.Record("end " + std::to_string(formatKind)), true; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    bool SetToStage(int) override { return true; }
    bool RemoveFromStage(int) override { return true; }
    bool ReadBack(ISurface* surface) override
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char* pixel = surface->GetPixelAddress(x, y);
                pixel[0] = pixel[1] = pixel[2] = 0;
                if (paint)
                    paint(x, y, pixel);
            }
        return readable;
    }

    int refs = 1;
    int width = 0, height = 0, formatKind = 0;
    bool readable = true;
    std::function<void(int x, int y, unsigned char* pixel)> paint;

private:
    FakeGraphEngine& engine_;
};

// A viewport that logs when it is applied and restored.
class FakeViewport final : public IViewport {
public:
    explicit FakeViewport(FakeGraphEngine& engine) : engine_(engine) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Apply() override { return engine_.Record("viewport"), true; }
    bool Restore() override { return engine_.Record("restore viewport"), true; }
    int GetX() override { return 0; }
    int GetY() override { return 0; }
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    float GetMinZ() override { return 0; }
    float GetMaxZ() override { return 1; }
    void SetRect(int, int, int, int, float, float) override {}

    int refs = 1;

private:
    FakeGraphEngine& engine_;
};

// Enough of a device for a scene view: once equipped, the engine hands out
// targets and viewports kept here (declare it before whatever releases them).
// The test still supplies the textures it needs.
struct FakeViewDevice {
    FakeViewDevice() = default;
    void Equip(FakeGraphEngine& engine)
    {
        engine.makeRenderTexture = [this, &engine] {
            targets.push_back(std::make_unique<FakeRenderTarget>(engine));
            if (onTarget)
                onTarget(*targets.back());
            return targets.back().get();
        };
        engine.makeViewport = [this, &engine] {
            viewports.push_back(std::make_unique<FakeViewport>(engine));
            return viewports.back().get();
        };
    }
    FakeViewDevice(const FakeViewDevice&) = delete;
    FakeViewDevice& operator=(const FakeViewDevice&) = delete;

    std::vector<std::unique_ptr<FakeRenderTarget>> targets;
    std::vector<std::unique_ptr<FakeViewport>> viewports;
    // Called for every new target, to set how it reads back.
    std::function<void(FakeRenderTarget&)> onTarget;
};

} // namespace testsupport
