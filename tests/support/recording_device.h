/*
 * Stands in for a graphics engine and the device objects it makes, and draws nothing. The engine
 * holds the one DeviceLog and gives a reference to it to each buffer, shader and texture, so calls
 * on different objects land in a single sequence. Drawing code works through the interfaces; a
 * test then reads the log, the buffers' bytes and the public fields, or sets some of those fields
 * beforehand to make a step fail. The engine keeps its objects until it is destroyed itself, and
 * the reference counts are only numbers to check.
 */
#pragma once
// A graphics engine whose buffers, shaders and textures write every call the
// 3D drawing makes into one ordered log, so that a test can read a frame as
// the device saw it: "vs 00000093", "vs c0-c11", "texture 1 stage 0",
// "draw 0 4 5 30 2", "colour write 0". Buffers keep their bytes and can lose
// them as after a device reset.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "render/graphics/graph_engine_impl.h"
#include "tests/support/fake_graph_engine.h"
#include "tests/support/stub_texture.h"

namespace testsupport {

struct DeviceLog {
    std::vector<std::string> events;

    void Add(std::string event) { events.push_back(std::move(event)); }
    // Only the events go; buffers keep their bytes and flags. A test can clear after set-up and
    // read just the calls that follow.
    void Clear() { events.clear(); }
    // The events that start with the prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        // Matching is by plain text, so "texture 1" also finds "texture 10 stage 0"; "texture 1 "
        // with the space does not. The result is a copy and outlives a Clear.
        std::vector<std::string> out;
        for (const std::string& event : events)
            if (event.starts_with(prefix))
                out.push_back(event);
        return out;
    }
};

// Both ends are inclusive: first 4 and count 8 give "c4-c11", while a count of 1 gives just "c4".
inline std::string RegisterRange(int first, int count)
{
    if (count == 1)
        return "c" + std::to_string(first);
    return "c" + std::to_string(first) + "-c" + std::to_string(first + count - 1);
}

// Create sizes the memory, Lock hands it out to be written and Unlock marks it filled. Binding and
// indexed drawing leave a log line and do not look at the bytes or the flags.
class RecordingVertexBuffer final : public IVertexBuffer {
public:
    explicit RecordingVertexBuffer(DeviceLog& log) : log_(log) {}
    int AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, since the engine owns the object. A test can still read the
    // buffer and its count after the last release.
    int Release() override { return --refs; }
    bool Create(int count, const std::int32_t* list, int kindCount, bool isDynamic) override
    {
        kinds.assign(list, list + kindCount);
        // The stride is the sum of the element sizes: kinds of 12 and 8 bytes make 20, and 4 such
        // vertices take 80 bytes.
        stride = 0;
        for (std::int32_t kind : kinds)
            stride += graphengine::ElementKindSize(kind);
        vertexCount = count;
        dynamic = isDynamic;
        // The factors are widened before the multiplication so that the product is not formed in
        // int. Assigning also zeroes what an earlier Create left, and happens even when canCreate
        // makes the call fail.
        memory.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(stride), 0);
        created = canCreate;
        return created;
    }
    // Only the flags drop. The bytes stay readable for a test until the next Create overwrites
    // them with zeros.
    void ReleaseBuffer() override { created = filled = false; }
    bool IsCreated() override { return created; }
    // The pointer holds until the next Create, which may move the memory. Neither created nor
    // filled is checked here.
    void* Lock() override { return failLock ? nullptr : memory.data(); }
    bool Unlock() override
    {
        filled = true;
        log_.Add("vertices filled");
        return true;
    }
    int GetVertexCount() override { return vertexCount; }
    bool SetStream() override
    {
        // Logged before the result is decided, so a refused binding shows in the log too.
        log_.Add("vertex stream");
        return bindable;
    }
    // The draw calls other than the indexed one report failure and log nothing.
    bool DrawTriangles(int, int) override { return false; }
    bool DrawIndexedTriangles(int base, int minIndex, int count, int start, int triangles) override
    {
        // Five ints of at most 11 characters, four spaces and "draw " come to 64 characters, so 96
        // is enough. In "draw 0 4 5 30 2" the base is 0, the lowest index 4, the vertex count 5,
        // the start 30 and the triangle count 2.
        char text[96];
        std::snprintf(text, sizeof text, "draw %d %d %d %d %d", base, minIndex, count, start, triangles);
        log_.Add(text);
        return true;
    }
    bool DrawStrip() override { return false; }
    bool DrawLines() override { return false; }
    bool IsFilled() override { return filled; }

    // Starts at one for the creator's reference, so code that balances its calls ends at zero.
    int refs = 1;
    std::vector<std::int32_t> kinds;
    int stride = 0, vertexCount = 0;
    bool dynamic = false, created = false, filled = false;
    // Switches for a test: canCreate decides what Create returns, failLock makes Lock give null,
    // and bindable is the result of SetStream.
    bool canCreate = true, failLock = false, bindable = true;
    std::vector<std::uint8_t> memory;

private:
    DeviceLog& log_;
};

class RecordingIndexBuffer final : public IIndexBuffer {
public:
    explicit RecordingIndexBuffer(DeviceLog& log) : log_(log) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(int count, bool wide) override
    {
        indexCount = count;
        is32 = wide;
        // Six indices take 24 bytes when wide and 12 otherwise. There is no switch to refuse
        // creation as the vertex buffer has.
        memory.assign(static_cast<std::size_t>(count) * (wide ? 4u : 2u), 0);
        return created = true;
    }
    void ReleaseBuffer() override { created = filled = false; }
    bool IsFilled() override { return filled; }
    void* Lock() override { return failLock ? nullptr : memory.data(); }
    bool Unlock() override
    {
        filled = true;
        log_.Add("indices filled");
        return true;
    }
    bool IsCreated() override { return created; }
    int GetIndexCount() override { return indexCount; }
    bool Is16Bit() override { return !is32; }
    bool SetIndices() override
    {
        log_.Add("index stream");
        return bindable;
    }

    // Index i as written, whatever the width.
    std::uint32_t At(std::size_t i) const
    {
        // Indices are put together from bytes, lowest first: 0x34, 0x12 reads as 0x1234. The top
        // byte is made unsigned before its shift, because a byte of 0x80 or more would otherwise
        // reach the sign bit of an int. The caller keeps i below the index count; nothing checks
        // it.
        if (is32)
            return static_cast<std::uint32_t>(memory[4 * i] | memory[4 * i + 1] << 8 | memory[4 * i + 2] << 16 |
                                              static_cast<std::uint32_t>(memory[4 * i + 3]) << 24);
        return static_cast<std::uint32_t>(memory[2 * i] | memory[2 * i + 1] << 8);
    }

    int refs = 1;
    int indexCount = 0;
    bool is32 = false, created = false, filled = false;
    bool failLock = false, bindable = true;
    std::vector<std::uint8_t> memory;

private:
    DeviceLog& log_;
};

// A shader object named by the key its program text carries ("key
// 00000093\n", as the test's archive writes it); it logs being made current
// and each register range written.
template <class Interface>
class RecordingShaderBase : public Interface {
public:
    RecordingShaderBase(DeviceLog& log, const char* stage) : log_(log), stage_(stage) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool Create(const void* code, int size) override
    {
        // The size is passed along, so the program text needs no terminating zero.
        const std::string text(static_cast<const char*>(code), static_cast<std::size_t>(size));
        const std::size_t at = text.find("key ");
        // The key is the eight characters after the first "key ", or fewer if the text ends
        // sooner. A text without one gets "?", so its calls can still be told apart in the log.
        key = at != std::string::npos ? text.substr(at + 4, 8) : "?";
        return true;
    }
    void ReleaseShader() override {}
    // Gives lines such as "vs 00000093". Before Create the key is empty and only the stage is
    // logged.
    bool SetShader() override { return Log(key); }
    bool ClearConstantCache() override { return true; }
    bool SetFloat(int reg, float) override { return Log(RegisterRange(reg, 1)); }
    bool SetVector(int reg, float, float, float, float) override { return Log(RegisterRange(reg, 1)); }
    // The count is taken as registers, not single floats: register 8 with a count of 3 logs
    // "c8-c10". The values themselves are not kept.
    bool SetFloatArray(int reg, const float*, int count) override { return Log(RegisterRange(reg, count)); }
    // A matrix of 4 x 4 floats fills four registers, so one at register 0 logs "c0-c3".
    bool SetMatrix(int reg, const float*) override { return Log(RegisterRange(reg, 4)); }

    int refs = 1;
    std::string key;

protected:
    // Returns true so that the setters can log and report success in one statement.
    bool Log(const std::string& what)
    {
        log_.Add(stage_ + " " + what);
        return true;
    }

private:
    DeviceLog& log_;
    std::string stage_;
};

class RecordingVertexShader final : public RecordingShaderBase<IVertexShader> {
public:
    explicit RecordingVertexShader(DeviceLog& log) : RecordingShaderBase(log, "vs") {}
    // Each matrix takes four registers: 3 matrices from register 10 log "c10-c21".
    bool SetMatrixArray(int reg, const float*, int count) override { return Log(RegisterRange(reg, 4 * count)); }
};

class RecordingPixelShader final : public RecordingShaderBase<IPixelShader> {
public:
    explicit RecordingPixelShader(DeviceLog& log) : RecordingShaderBase(log, "ps") {}
    // The key is empty until Create has run; the "?" of a text without a key counts as code as
    // well.
    bool HasCode() override { return !key.empty(); }
};

// A device texture numbered in the order the engine made it.
class RecordingTexture final : public StubTexture {
public:
    RecordingTexture(DeviceLog& log, int number) : log_(log), number_(number) {}
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool SetToStage(int stage) override
    {
        log_.Add("texture " + std::to_string(number_) + " stage " + std::to_string(stage));
        return true;
    }
    int Number() const { return number_; }

    int refs = 1;

private:
    DeviceLog& log_;
    int number_;
};

// Owns every object it makes; they outlive whatever still holds them in a test.
class RecordingGraphEngine : public FakeGraphEngine {
public:
    IVertexBuffer* CreateVertexBuffer() override
    {
        // A refused buffer is not added to the vector either, so the vector's size counts the
        // buffers really made.
        if (!makeBuffers)
            return nullptr;
        vertexBuffers.push_back(std::make_unique<RecordingVertexBuffer>(log));
        return vertexBuffers.back().get();
    }
    IIndexBuffer* CreateIndexBuffer() override
    {
        if (!makeBuffers)
            return nullptr;
        indexBuffers.push_back(std::make_unique<RecordingIndexBuffer>(log));
        return indexBuffers.back().get();
    }
    IVertexShader* CreateVertexShader() override
    {
        vertexShaders.push_back(std::make_unique<RecordingVertexShader>(log));
        return vertexShaders.back().get();
    }
    IPixelShader* CreatePixelShader() override
    {
        pixelShaders.push_back(std::make_unique<RecordingPixelShader>(log));
        return pixelShaders.back().get();
    }
    ITexture* CreateTexture() override
    {
        // The size is read before the new texture is added, so the first one is number 1. Textures
        // are not removed here, so numbers are not used twice.
        textures.push_back(std::make_unique<RecordingTexture>(log, static_cast<int>(textures.size()) + 1));
        return textures.back().get();
    }
    bool SetColorWriteEnable(bool on) override { return Log("colour write", on); }
    bool SetBlendMode(int mode) override { return Log("blend", mode); }
    bool SetZEnable(bool on) override { return Log("depth test", on); }
    bool SetZWriteEnable(bool on) override { return Log("depth write", on); }
    bool SetAlphaOperation(int stage, int operation) override
    {
        log.Add("alpha op " + std::to_string(stage) + " " + std::to_string(operation));
        return true;
    }

    // Declared before the vectors, so it is destroyed after the objects that refer to it.
    DeviceLog log;
    // Covers vertex and index buffers only; shaders and textures are made regardless.
    bool makeBuffers = true;
    std::vector<std::unique_ptr<RecordingVertexBuffer>> vertexBuffers;
    std::vector<std::unique_ptr<RecordingIndexBuffer>> indexBuffers;
    std::vector<std::unique_ptr<RecordingVertexShader>> vertexShaders;
    std::vector<std::unique_ptr<RecordingPixelShader>> pixelShaders;
    std::vector<std::unique_ptr<RecordingTexture>> textures;

private:
    // Switches arrive here as bool and become 0 or 1, as in "depth test 1".
    bool Log(const char* what, int value)
    {
        log.Add(std::string(what) + " " + std::to_string(value));
        return true;
    }
};

} // namespace testsupport
