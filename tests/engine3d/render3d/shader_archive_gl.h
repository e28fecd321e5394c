#pragma once
// A GL test whose shader manager reads an archive of the engine's own GLSL.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine3d/foundation/device_thread.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/render/graphics/engine_fixture.h"
#include "tests/support/seal_error_capture.h"

namespace shaderarchive {

class ShaderArchiveGLTest : public enginetest::EngineTest {
protected:
    // A loaded manager over the shadow map's and the post effects' shaders,
    // or over the entries given.
    std::unique_ptr<sealengine::CShaderManager>
    Manager(const std::vector<slkpack::Entry>& entries = Joined({ShadowEntries(), PostEffectEntries()}))
    {
        sealengine::SetSealEngineMainThread(std::this_thread::get_id());
        auto manager = shaderarchive::Manager(engine_, tmp_, "base", entries);
        EXPECT_TRUE(manager->LoadArchive());
        return manager;
    }

    // A square target of the background colour with a block of another
    // colour drawn over it in the vertex colour.
    IRenderTexture* Block(int side, std::uint32_t background, float x0, float y0, float x1, float y1,
                          std::uint32_t colour)
    {
        IRenderTexture* rt = Target(side, side, background);
        IVertexBuffer* quad = ScreenQuad(x0, y0, x1, y1, 1, 1, colour);
        EXPECT_TRUE(rt->BeginRender());
        EXPECT_TRUE(engine_->BeginScene());
        engine_->ResetStates();
        engine_->SetZEnable(false);
        engine_->SetFixedFunctionSprite(false, false, false);
        engine_->SetColorOperation(0, 0); // the vertex colour
        EXPECT_TRUE(quad->SetStream());
        EXPECT_TRUE(quad->DrawStrip());
        EXPECT_TRUE(engine_->EndScene());
        EXPECT_TRUE(rt->EndRender());
        quad->Release();
        return rt;
    }

    testsupport::TempFolder tmp_;
    testsupport::SealErrorCapture errors_;
};

} // namespace shaderarchive
