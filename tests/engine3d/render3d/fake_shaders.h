/*
 * Stands in for shaders and textures so that a test can read back what rendering code sent to the
 * device. The setters turn their arguments into a Write and pass it to Record, which appends it to
 * the object's own log in call order. ShaderStore makes the shaders and owns them, handing out raw
 * pointers, so it must outlive the code under test.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "tests/support/stub_texture.h"

namespace shadertest {

// One register write: the first register, how many, the floats as given.
struct Write {
    int reg;
    int count;
    // Four floats per register: SetMatrix logs count 4 with 16 floats, and SetFloat pads its one
    // value with three zeros.
    std::vector<float> values;
};

// What a fake shader object saw.
struct ShaderLog {
    std::vector<unsigned char> code;
    std::vector<Write> writes;
    int sets = 0;
    int refs = 1;
    bool refuseCode = false;
    bool failSet = false;
};

template <class Interface>
class FakeShaderBase : public Interface {
public:
    int AddRef() override { return ++log.refs; }
    // Reaching 0 deletes nothing; a shader made by ShaderStore lives until the store goes, so its
    // log stays readable after the last release.
    int Release() override { return --log.refs; }
    bool Create(const void* code, int size) override
    {
        const auto* bytes = static_cast<const unsigned char*>(code);
        // The bytes are kept before the answer is chosen, so refused code can still be inspected
        // and makes HasCode true.
        log.code.assign(bytes, bytes + size);
        return !log.refuseCode;
    }
    void ReleaseShader() override {}
    bool SetShader() override { return ++log.sets, !log.failSet; }
    bool ClearConstantCache() override { return true; }
    bool SetFloat(int reg, float x) override { return Record(reg, 1, {x, 0, 0, 0}); }
    bool SetVector(int reg, float x, float y, float z, float w) override { return Record(reg, 1, {x, y, z, w}); }
    bool SetFloatArray(int reg, const float* floats, int count) override
    {
        return Record(reg, count, std::vector<float>(floats, floats + 4 * count));
    }
    bool SetMatrix(int reg, const float* m) override { return Record(reg, 4, std::vector<float>(m, m + 16)); }

    bool Record(int reg, int count, std::vector<float> values)
    {
        log.writes.push_back({reg, count, std::move(values)});
        return true;
    }
    ShaderLog log;
};

class FakeVertexShader final : public FakeShaderBase<IVertexShader> {
public:
    bool SetMatrixArray(int reg, const float* m, int count) override
    {
        return Record(reg, 4 * count, std::vector<float>(m, m + 16 * count));
    }
};

class FakePixelShader final : public FakeShaderBase<IPixelShader> {
public:
    bool HasCode() override { return !log.code.empty(); }
};

// A device texture that records the stages it is bound to; owned by the test.
class FakeTexture final : public testsupport::StubTexture {
public:
    int AddRef() override { return 2; }
    int Release() override { return 1; }
    // The stage is logged even when the call is told to fail.
    bool SetToStage(int stage) override { return stages.push_back(stage), !fail; }
    std::vector<int> stages;
    bool fail = false;
};

// Keeps every shader the engine was asked for, for the test to inspect.
struct ShaderStore {
    std::vector<std::unique_ptr<FakeVertexShader>> vertex;
    std::vector<std::unique_ptr<FakePixelShader>> pixel;
    bool refusePixelCode = false;

    IVertexShader* NewVertex()
    {
        vertex.push_back(std::make_unique<FakeVertexShader>());
        return vertex.back().get();
    }
    IPixelShader* NewPixel()
    {
        pixel.push_back(std::make_unique<FakePixelShader>());
        // The flag is copied at creation, so changing it later affects just the pixel shaders made
        // afterwards.
        pixel.back()->log.refuseCode = refusePixelCode;
        return pixel.back().get();
    }
};

} // namespace shadertest
