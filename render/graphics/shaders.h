/*
 * Gives vertex and pixel shaders one implementation, chosen by a stage value. CShaderObject
 * forwards the interface calls to a CShaderCore, which holds the device shader, its byte code and
 * the constant cache. Callers create, then call SetShader, then send constants; each setter packs
 * its values into whole four-float registers and passes them to Send.
 */
#pragma once
#include <map>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_graph_engine.h"
#include "platform/gfx/gfx.h"
#include "render/graphics/graphics_object.h"

namespace graphengine {

// What vertex and pixel shaders share: the device's shader, the byte code kept
// for re-creation, and the constants last sent from each first register.
class CShaderCore {
public:
    explicit CShaderCore(platform::gfx::ShaderStage stage) : stage_(stage) {}
    ~CShaderCore() { Release(); }

    bool Create(CGraphEngine* engine, const void* code, int size);
    void Release();
    bool Restore(CGraphEngine* engine);
    // Drops the device's shader but keeps the byte code, which is what lets Restore work; Release
    // drops both.
    void ReleaseDeviceObject();
    bool SetShader(CGraphEngine* engine);
    // Makes the next Send go to the device even for unchanged values.
    void ClearConstants() { constants_.clear(); }
    bool Send(CGraphEngine* engine, int reg, std::vector<float> values);
    bool HasCode() const { return !code_.empty(); }
    int CodeSize() const { return static_cast<int>(code_.size()); }

private:
    // Picks the vertex or pixel variant of each device call and must match the kind of byte code
    // given to Create.
    platform::gfx::ShaderStage stage_;
    RefPtr<platform::gfx::CShader> shader_;
    std::vector<unsigned char> code_;
    // Keyed by the first register of a send, with the whole run of floats as the value. A send is
    // skipped when both the register and the full run are equal.
    std::map<int, std::vector<float>> constants_;
};

std::vector<float> Transposed(const float* matrices, int count);

// What the two shader objects share: creation from byte code, the lost-device
// cycle and the constant setters through the constant cache.
template <class Interface, platform::gfx::ShaderStage kStage>
class CShaderObject : public CGraphicsObject<Interface> {
public:
    explicit CShaderObject(CGraphEngine* engine) : CGraphicsObject<Interface>(engine), core_(kStage) {}

    bool Create(const void* code, int size) override { return core_.Create(this->engine_, code, size); }
    void ReleaseShader() override { core_.Release(); }
    bool SetShader() override { return core_.SetShader(this->engine_); }
    bool ClearConstantCache() override
    {
        core_.ClearConstants();
        return true;
    }
    // A register is always four floats wide, so the other three are sent as zero.
    bool SetFloat(int reg, float x) override { return core_.Send(this->engine_, reg, {x, 0, 0, 0}); }
    bool SetVector(int reg, float x, float y, float z, float w) override
    {
        return core_.Send(this->engine_, reg, {x, y, z, w});
    }
    // The count is in registers, not floats: `floats` must hold four times registerCount values,
    // so 8 for a count of 2.
    bool SetFloatArray(int reg, const float* floats, int registerCount) override
    {
        if (registerCount < 1 || !floats)
            return false;
        return core_.Send(this->engine_, reg, std::vector<float>(floats, floats + registerCount * 4));
    }
    // Takes the matrix row by row and sends it transposed, filling four registers from `reg` on.
    bool SetMatrix(int reg, const float* matrix) override
    {
        return matrix && core_.Send(this->engine_, reg, Transposed(matrix, 1));
    }

    void ReleaseDeviceObjects() { core_.ReleaseDeviceObject(); }
    bool Restore() { return core_.Restore(this->engine_); }
    // The size of the byte code, so it stays the same while the device's shader is released and
    // falls to zero after ReleaseShader.
    int MemorySize() const { return core_.CodeSize(); }

protected:
    // Protected, so outside code cannot delete a shader directly and has to go through its
    // references.
    ~CShaderObject() override = default;
    CShaderCore core_;
};

class CVertexShader : public CShaderObject<IVertexShader, platform::gfx::ShaderStage::Vertex> {
public:
    using CShaderObject::CShaderObject;
    bool SetMatrixArray(int reg, const float* matrices, int matrixCount) override;

protected:
    void OnLastOutsideReference() override;
};

class CPixelShader : public CShaderObject<IPixelShader, platform::gfx::ShaderStage::Pixel> {
public:
    using CShaderObject::CShaderObject;
    bool HasCode() override { return core_.HasCode(); }

protected:
    void OnLastOutsideReference() override;
};

} // namespace graphengine
