#pragma once
// A GL test whose shader manager reads an archive of the engine's own GLSL.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine3d/core/device_thread.h"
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

    testsupport::TempFolder tmp_;
    testsupport::SealErrorCapture errors_;
};

} // namespace shaderarchive
