#pragma once
// What a fake graphics engine needs to make shadow maps: vertex and index
// buffers in memory, render targets that log, and a shader manager over an
// archive of the real shadow and blur sources whose shaders are recording
// fakes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/render3d/shader_manager.h"
#include "render/graphics/graph_engine_impl.h"
#include "tests/engine3d/render3d/fake_buffers.h"
#include "tests/engine3d/render3d/fake_shaders.h"
#include "tests/engine3d/render3d/shader_archive.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/test_support.h"

namespace shadowtest {

class FakeVertexBuffer final : public IVertexBuffer {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, const std::int32_t* k, int kindCount, bool isDynamic) override
    {
        kinds.assign(k, k + kindCount);
        dynamic = isDynamic;
        vertexCount = count;
        // Room for the widest vertex a test draws as well as the stated kinds.
        std::size_t stride = 0;
        for (std::int32_t kind : kinds)
            stride += static_cast<std::size_t>(graphengine::ElementKindSize(kind));
        memory.assign(static_cast<std::size_t>(count) * std::max<std::size_t>(stride, 32), 0);
        return true;
    }
    void ReleaseBuffer() override {}
    bool IsCreated() override { return true; }
    void* Lock() override { return memory.data(); }
    bool Unlock() override { return (filled = true); }
    int GetVertexCount() override { return vertexCount; }
    bool SetStream() override { return filled; }
    bool DrawTriangles(int, int) override { return true; }
    bool DrawIndexedTriangles(int, int, int vertices, int, int triangles) override
    {
        indexedDraws.push_back({vertices, triangles});
        return true;
    }
    bool DrawStrip() override { return ++strips, true; }
    bool DrawLines() override { return true; }
    bool IsFilled() override { return filled; }
    float Float(int i) const
    {
        float f;
        std::memcpy(&f, memory.data() + 4 * i, 4);
        return f;
    }

    int refs = 1;
    bool dynamic = false, filled = false;
    int vertexCount = 0, strips = 0;
    std::vector<std::int32_t> kinds;
    std::vector<unsigned char> memory;
    std::vector<std::pair<int, int>> indexedDraws; // vertex count, triangle count
};

using buffertest::FakeIndexBuffer;

// A render target that logs its passes and stages into the engine's events,
// under its number. It makes only single-level, single-sample targets, and
// none while the engine refuses a format.
class RecordingTarget final : public IRenderTexture {
public:
    RecordingTarget(testsupport::FakeGraphEngine& engine, int id) : engine_(engine), id_(id) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int w, int h, int levels, int format, int multisample, bool depth) override
    {
        width = w, height = h, formatKind = format, withDepth = depth;
        return levels == 1 && multisample == 0 && !engine_.refusedFormat;
    }
    void ReleaseTexture() override {}
    bool IsCreated() override { return true; }
    bool BeginRender() override { return Log("begin"), true; }
    bool EndRender() override { return Log("end"), true; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    bool SetToStage(int stage) override { return Log("stage " + std::to_string(stage)), true; }
    bool RemoveFromStage(int stage) override { return Log("unstage " + std::to_string(stage)), true; }
    bool ReadBack(ISurface*) override { return false; }

    int refs = 1;
    int width = 0, height = 0, formatKind = 0;
    bool withDepth = false;

private:
    void Log(const std::string& what) { engine_.Record("target " + std::to_string(id_) + " " + what); }
    testsupport::FakeGraphEngine& engine_;
    int id_;
};

// Gives the engine buffers and shaders and keeps them for the test.
struct ShadowRig {
    explicit ShadowRig(testsupport::FakeGraphEngine& engine)
    {
        engine.makeVertexShader = [this] { return store.NewVertex(); };
        engine.makePixelShader = [this] { return store.NewPixel(); };
        engine.makeVertexBuffer = [this] {
            vertexBuffers.push_back(std::make_unique<FakeVertexBuffer>());
            return vertexBuffers.back().get();
        };
        engine.makeIndexBuffer = [this] {
            indexBuffers.push_back(std::make_unique<FakeIndexBuffer>());
            return indexBuffers.back().get();
        };
        // The screen-space effects' shaders too, for views that make those frames.
        manager = shaderarchive::Manager(
            &engine, tmp, "base",
            shaderarchive::Joined({shaderarchive::ShadowEntries(), shaderarchive::PostEffectEntries()}));
        loaded = manager->LoadArchive();
    }

    testsupport::TempFolder tmp;
    shadertest::ShaderStore store;
    std::vector<std::unique_ptr<FakeVertexBuffer>> vertexBuffers;
    std::vector<std::unique_ptr<FakeIndexBuffer>> indexBuffers;
    std::unique_ptr<sealengine::CShaderManager> manager;
    bool loaded = false;
};

} // namespace shadowtest
