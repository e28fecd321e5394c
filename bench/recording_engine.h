/*
 * Implements the graphics engine interface with objects that keep each call's effect in memory.
 * RecordingEngine makes buffers, shaders, textures and viewports, and hands all but the viewports
 * a reference to its one Recorded, so counts from every object land in the same place. Textures
 * also share the engine's stage table, while state setters write their value to a numbered slot of
 * the state table. The engine must therefore stay at one address for as long as its objects are
 * used. Clearing the counts leaves registers, states and stage bindings as they were, as on a
 * device between frames.
 */
#pragma once
// A graphics engine that records what the 3D engine sends it and draws
// nothing: states into tables, registers into register files, stage
// bindings, draws counted. It stands where the driver would, so a frame
// benchmark on it times the engine's own processor work. Recording costs a
// store per call and allocates nothing per frame, unlike the tests' device
// log, whose formatted events would outweigh the draws being timed.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/fake_graph_engine.h"
#include "tests/support/stub_texture.h"

namespace sceneframe {

// What reached the device, reset by the caller between frames.
struct Recorded {
    // shaderSets adds vertex and pixel shaders together, and streamBinds adds vertex streams and
    // index buffers. registers counts four-float registers, so one matrix adds 1 to registerCalls
    // and 4 to registers.
    long draws = 0, triangles = 0, shaderSets = 0, registerCalls = 0, registers = 0, textureBinds = 0, stateCalls = 0,
         streamBinds = 0;
    void Clear() { *this = Recorded(); }
};

class RecordedVertexBuffer final : public IVertexBuffer {
public:
    explicit RecordedVertexBuffer(Recorded& r) : r_(r) {}
    int AddRef() override { return ++refs_; }
    // Reaching zero frees nothing, because the engine holds the object; the count serves only as
    // the return value.
    int Release() override { return --refs_; }
    bool Create(int count, const std::int32_t*, int, bool) override
    {
        count_ = count;
        // The vertex format arguments are ignored, so room is made for the largest case: 100
        // vertices take 8800 bytes. Creating again zeroes the bytes, and the pointer from an
        // earlier Lock may no longer be valid.
        memory_.assign(std::size_t(count) * 88, 0); // the widest vertex
        return created_ = true;
    }
    // Only the flags drop; the bytes and the count stay until the next Create.
    void ReleaseBuffer() override { created_ = filled_ = false; }
    bool IsCreated() override { return created_; }
    void* Lock() override { return memory_.data(); }
    bool Unlock() override { return filled_ = true; }
    int GetVertexCount() override { return count_; }
    // The comma drops the counter's value, so the call reports success whatever the count is.
    bool SetStream() override { return ++r_.streamBinds, true; }
    bool DrawTriangles(int, int triangles) override { return Draw(triangles); }
    bool DrawIndexedTriangles(int, int, int, int, int triangles) override { return Draw(triangles); }
    // A strip is taken as one quad, two triangles; lines below count as a draw with no triangles.
    bool DrawStrip() override { return Draw(2); }
    bool DrawLines() override { return Draw(0); }
    bool IsFilled() override { return filled_; }

private:
    bool Draw(int triangles)
    {
        ++r_.draws;
        r_.triangles += triangles;
        return true;
    }
    Recorded& r_;
    int refs_ = 1, count_ = 0;
    bool created_ = false, filled_ = false;
    std::vector<std::uint8_t> memory_;
};

class RecordedIndexBuffer final : public IIndexBuffer {
public:
    explicit RecordedIndexBuffer(Recorded& r) : r_(r) {}
    int AddRef() override { return ++refs_; }
    int Release() override { return --refs_; }
    bool Create(int count, bool wide) override
    {
        count_ = count;
        wide_ = wide;
        // 300 indices take 600 bytes when narrow and 1200 when wide.
        memory_.assign(std::size_t(count) * (wide ? 4 : 2), 0);
        return created_ = true;
    }
    void ReleaseBuffer() override { created_ = filled_ = false; }
    bool IsFilled() override { return filled_; }
    void* Lock() override { return memory_.data(); }
    bool Unlock() override { return filled_ = true; }
    bool IsCreated() override { return created_; }
    int GetIndexCount() override { return count_; }
    bool Is16Bit() override { return !wide_; }
    bool SetIndices() override { return ++r_.streamBinds, true; }

private:
    Recorded& r_;
    int refs_ = 1, count_ = 0;
    bool wide_ = false, created_ = false, filled_ = false;
    std::vector<std::uint8_t> memory_;
};

// A shader's register file, written as a device keeps it.
template <class Interface>
class RecordedShaderBase : public Interface {
public:
    explicit RecordedShaderBase(Recorded& r) : r_(r) {}
    int AddRef() override { return ++refs_; }
    int Release() override { return --refs_; }
    // The code is neither read nor kept, so every shader is accepted and differs from another only
    // in its registers.
    bool Create(const void*, int) override { return true; }
    void ReleaseShader() override {}
    bool SetShader() override { return ++r_.shaderSets, true; }
    // Registers stay as they are, and the call is not counted.
    bool ClearConstantCache() override { return true; }
    bool SetFloat(int reg, float x) override
    {
        // A lone float still fills a whole register, with y, z and w set to zero, since Write
        // copies four floats per register.
        const float v[4] = {x, 0, 0, 0};
        return Write(reg, v, 1);
    }
    bool SetVector(int reg, float x, float y, float z, float w) override
    {
        const float v[4] = {x, y, z, w};
        return Write(reg, v, 1);
    }
    bool SetFloatArray(int reg, const float* floats, int count) override { return Write(reg, floats, count); }
    bool SetMatrix(int reg, const float* matrix) override { return Write(reg, matrix, 4); }

protected:
    // count is in registers, so values must hold 4 * count floats. A matrix at register 252 fits,
    // as 252 + 4 is 256; at 253 it is refused before any counter or register changes.
    bool Write(int reg, const float* values, int count)
    {
        if (reg < 0 || count < 0 || reg + count > 256)
            return false;
        ++r_.registerCalls;
        r_.registers += count;
        std::memcpy(registers_[std::size_t(reg)].data(), values, sizeof(float) * 4 * std::size_t(count));
        return true;
    }
    Recorded& r_;

private:
    int refs_ = 1;
    std::array<std::array<float, 4>, 256> registers_{};
};

class RecordedVertexShader final : public RecordedShaderBase<IVertexShader> {
public:
    using RecordedShaderBase::RecordedShaderBase;
    // Each matrix takes four registers, so 60 of them from register 0 fill registers 0 to 239.
    bool SetMatrixArray(int reg, const float* matrices, int count) override { return Write(reg, matrices, 4 * count); }
};

class RecordedPixelShader final : public RecordedShaderBase<IPixelShader> {
public:
    using RecordedShaderBase::RecordedShaderBase;
    bool HasCode() override { return true; }
};

class RecordedTexture final : public testsupport::StubTexture {
public:
    RecordedTexture(Recorded& r, ITexture** stages) : r_(r), stages_(stages) {}
    int AddRef() override { return ++refs_; }
    int Release() override { return --refs_; }
    bool SetToStage(int stage) override
    {
        if (stage < 0 || stage >= 8)
            return false;
        ++r_.textureBinds;
        // The stage table holds a plain pointer and takes no reference; the engine's ownership
        // keeps it valid.
        stages_[stage] = this;
        return true;
    }

private:
    Recorded& r_;
    ITexture** stages_;
    int refs_ = 1;
};

class RecordedViewport final : public IViewport {
public:
    int AddRef() override { return ++refs_; }
    int Release() override { return --refs_; }
    bool Apply() override { return true; }
    bool Restore() override { return true; }
    int GetX() override { return x_; }
    int GetY() override { return y_; }
    int GetWidth() override { return w_; }
    int GetHeight() override { return h_; }
    float GetMinZ() override { return 0; }
    float GetMaxZ() override { return 1; }
    // The depth range is dropped, and the getters above report 0 to 1 whatever is set.
    void SetRect(int x, int y, int w, int h, float, float) override { x_ = x, y_ = y, w_ = w, h_ = h; }

private:
    int refs_ = 1, x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// Owns every object it makes, so they outlive whatever still holds them.
class RecordingEngine final : public testsupport::FakeGraphEngine {
public:
    IVertexBuffer* CreateVertexBuffer() override { return Keep<RecordedVertexBuffer>(record); }
    IIndexBuffer* CreateIndexBuffer() override { return Keep<RecordedIndexBuffer>(record); }
    IVertexShader* CreateVertexShader() override { return Keep<RecordedVertexShader>(record); }
    IPixelShader* CreatePixelShader() override { return Keep<RecordedPixelShader>(record); }
    ITexture* CreateTexture() override { return Keep<RecordedTexture>(record, stages); }
    IViewport* CreateViewport() override { return Keep<RecordedViewport>(); }
    // Nothing is cached, and the two size outputs are left unwritten.
    ITexture* GetCachedTexture(ISurface*, bool, int, int*, int*) override { return nullptr; }
    int GetViewWidth() override { return 1024; }
    int GetViewHeight() override { return 768; }
    bool ClearTargetAndDepth(std::uint32_t, float) override { return true; }
    // Touches the state table only: stage bindings stay, and the reset is not counted as a state
    // call.
    void ResetStates() override { states.fill(0); }
    bool SetFixedFunctionSprite(bool, bool, bool) override { return State(0, 1); }
    bool SetTextureFilter(int stage, int kind, bool mipmaps) override
    {
        // The mask wraps the stage into slots 16 to 23, so stage 9 shares slot 17 with stage 1.
        // The low bit holds the mipmap flag: kind 2 with mipmaps is stored as 5.
        return State(16 + (stage & 7), std::uint32_t(kind) << 1 | mipmaps);
    }
    bool SetTextureClamp(int stage, bool clamp) override { return State(24 + (stage & 7), clamp); }
    bool SetBlendMode(int mode) override { return State(1, std::uint32_t(mode)); }
    // Both arguments share one word: reference 128 with the test on is stored as 257.
    bool SetAlphaTest(bool on, int reference) override { return State(2, std::uint32_t(reference) << 1 | on); }
    bool SetColorOperation(int stage, int kind) override { return State(3 + (stage & 1), std::uint32_t(kind)); }
    bool SetAlphaOperation(int stage, int kind) override { return State(5 + (stage & 1), std::uint32_t(kind)); }
    bool SetZEnable(bool on) override { return State(7, on); }
    bool SetZWriteEnable(bool on) override { return State(8, on); }
    bool SetColorWriteEnable(bool on) override { return State(9, on); }
    bool SetLighting(bool on) override { return State(10, on); }
    bool SetWireframe(bool on) override { return State(11, on); }
    bool SetTextureFactor(std::uint32_t colour) override { return State(12, colour); }
    bool SetCullMode(int mode) override { return State(13, std::uint32_t(mode)); }

    Recorded record;
    // Slots 0 to 13 hold single states and the two-stage operations, 16 to 23 the filters and 24
    // to 31 the clamps. A new state needs a slot outside these, or it overwrites another.
    std::array<std::uint32_t, 32> states{};
    ITexture* stages[8] = {};

private:
    // Setting the same value again still counts. The slot is not checked, so callers must keep it
    // below 32.
    bool State(int slot, std::uint32_t value)
    {
        ++record.stateCalls;
        states[std::size_t(slot)] = value;
        return true;
    }
    // Arguments are taken by reference so that the new object binds to the engine's own record and
    // not to a copy that dies on return. The stage array decays to a pointer at the constructor.
    template <class T, class... Args>
    T* Keep(Args&... args)
    {
        auto object = std::make_unique<T>(args...);
        T* raw = object.get();
        objects_.push_back(std::move(object));
        return raw;
    }
    // Each shared_ptr remembers how to delete its real type, so unrelated classes can share one
    // list. Objects stay here until the engine is destroyed, even when their reference count
    // reaches zero.
    std::vector<std::shared_ptr<void>> objects_;
};

} // namespace sceneframe
