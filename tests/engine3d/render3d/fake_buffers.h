/*
 * Stands in for the graphics engine and renderer in tests, keeping buffers in ordinary memory and
 * recording calls. BufferEngine owns one vertex and one index buffer and hands out those same two
 * on each request, so a test can inspect them directly after the code under test has filled them.
 * Flags such as hasBuffers, canCreate and canLock make a step fail on demand. The buffers count
 * references but do not delete themselves, as they are members of the engine.
 */
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/renderer.h"
#include "tests/support/fake_graph_engine.h"

namespace buffertest {

// A vertex buffer in memory that records what is asked of it. Every
// Create makes a new generation of the memory, so a test can tell a buffer
// that was made again from one that was only refilled.
class FakeVertexBuffer final : public IVertexBuffer {
public:
    // The stride is the size of one vertex in bytes and must match the type later read through At.
    explicit FakeVertexBuffer(int stride) : stride(stride) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, const std::int32_t* k, int kindCount, bool isDynamic) override
    {
        // Counted even when canCreate makes the call fail, and the memory is sized and zeroed in
        // that case too.
        ++creations;
        kinds.assign(k, k + kindCount);
        dynamic = isDynamic;
        vertexCount = count;
        memory.assign(std::size_t(count) * std::size_t(stride), 0);
        // New memory holds no geometry yet. Unlock sets the flag again once a writer is done.
        filled = false;
        return (created = canCreate);
    }
    // Changes the flags alone; the bytes and the vertex count stay readable.
    void ReleaseBuffer() override { created = filled = false; }
    bool IsCreated() override { return created; }
    void* Lock() override { return canLock ? memory.data() : nullptr; }
    bool Unlock() override { return (filled = true); }
    int GetVertexCount() override { return vertexCount; }
    bool SetStream() override { return ++streams, true; }
    bool DrawTriangles(int first, int triangles) override
    {
        // Recorded before canDraw is consulted, so a refused draw shows up as well. canDraw starts
        // false, so a test that needs success must set it.
        triangleDraws.push_back({first, triangles});
        return canDraw;
    }
    bool DrawIndexedTriangles(int base, int minIndex, int count, int start, int triangles) override
    {
        indexedDraws.push_back({base, minIndex, count, start, triangles});
        return true;
    }
    bool DrawStrip() override { return false; }
    bool DrawLines() override { return ++lineDraws, true; }
    bool IsFilled() override { return filled; }

    template <class Vertex>
    Vertex At(int i) const
    {
        Vertex v;
        // Copies the bytes out, which avoids treating the byte array as Vertex objects. The caller
        // keeps i between 0 and vertexCount - 1.
        std::memcpy(&v, memory.data() + std::size_t(stride) * std::size_t(i), sizeof v);
        return v;
    }

    int stride;
    // The count starts at 1 for the engine's own hold, so a test expects 1 again after its objects
    // have let go.
    int refs = 1, creations = 0, vertexCount = 0, streams = 0, lineDraws = 0;
    bool canCreate = true, canLock = true, canDraw = false, created = false, filled = false, dynamic = false;
    std::vector<std::int32_t> kinds;
    std::vector<std::uint8_t> memory;
    std::vector<std::vector<int>> indexedDraws;
    std::vector<std::array<int, 2>> triangleDraws; // first vertex, triangle count
};

class FakeIndexBuffer final : public IIndexBuffer {
public:
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, bool is32Bit) override
    {
        wide = is32Bit;
        indices.assign(std::size_t(count), 0);
        filled = false;
        return (created = true);
    }
    void ReleaseBuffer() override { created = filled = false; }
    bool IsFilled() override { return filled; }
    void* Lock() override { return indices.data(); }
    bool Unlock() override { return (filled = true); }
    bool IsCreated() override { return created; }
    int GetIndexCount() override { return int(indices.size()); }
    bool Is16Bit() override { return !wide; }
    bool SetIndices() override { return ++binds, true; }

    int refs = 1, binds = 0;
    // Starts true, so finding it false proves that Create was called and asked for 16-bit indices.
    bool created = false, filled = false, wide = true;
    std::vector<std::uint16_t> indices;
};

// A graphics engine that hands out the two buffers above and records the
// depth and blend states set on it.
class BufferEngine : public testsupport::FakeGraphEngine {
public:
    explicit BufferEngine(int stride) : vertices(stride) {}
    IVertexBuffer* CreateVertexBuffer() override
    {
        // Counted before the outcome is known, so refused requests are included and 0 means that
        // none was made.
        ++vertexBufferRequests;
        // The reference is added before the pointer is handed out, and the receiver gives it back
        // with Release.
        return hasBuffers ? (vertices.AddRef(), &vertices) : nullptr;
    }
    IIndexBuffer* CreateIndexBuffer() override { return hasBuffers ? (indices.AddRef(), &indices) : nullptr; }
    bool SetZEnable(bool on) override { return depthTest = on, true; }
    bool SetZWriteEnable(bool on) override { return depthWrites = on, true; }
    bool SetBlendMode(int mode) override { return blendMode = mode, true; }

    FakeVertexBuffer vertices;
    FakeIndexBuffer indices;
    bool hasBuffers = true;
    int vertexBufferRequests = 0;
    // -1 marks that no blend mode has been set yet.
    int blendMode = -1;
    bool depthTest = false, depthWrites = false;
};

// A renderer that keeps the draw parameters of every draw instead of
// selecting a shader.
class RecordingRenderer final : public sealengine::CRenderer {
public:
    bool SetupShader(const sealengine::CDrawParam& draw) override
    {
        // Stores a copy, so a test can look at the parameters after the draw has returned.
        draws.push_back(draw);
        return true;
    }
    std::vector<sealengine::CDrawParam> draws;
};

} // namespace buffertest
