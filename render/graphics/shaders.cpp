/*
 * Creates, binds and restores vertex and pixel shaders and sends their constants. Create keeps a
 * copy of the byte code, so that Restore can rebuild the device's shader after
 * ReleaseDeviceObject. SetShader has to come before the constants, because it empties the cache
 * that Send uses to skip values already on the device.
 */
#include "render/graphics/shaders.h"

#include "render/graphics/graph_engine.h"
#include "render/graphics/graph_engine_impl.h"

namespace graphengine {

namespace gfx = platform::gfx;

// Release runs first, so `code` must not point into code_; that buffer would be emptied before it
// is read.
bool CShaderCore::Create(CGraphEngine* engine, const void* code, int size)
{
    Release();
    gfx::CDevice* device = engine->Device();
    if (size <= 0 || !code || !device)
        return false;
    gfx::CShader* shader = nullptr;
    const auto bytes = static_cast<std::size_t>(size);
    const gfx::Result r = stage_ == gfx::ShaderStage::Vertex ? device->CreateVertexShader(code, bytes, &shader)
                                                             : device->CreatePixelShader(code, bytes, &shader);
    if (!gfx::Succeeded(r))
        return false;
    shader_.Reset(shader);
    const auto* first = static_cast<const unsigned char*>(code);
    code_.assign(first, first + size);
    return true;
}

void CShaderCore::ReleaseDeviceObject() { shader_.Reset(); }

void CShaderCore::Release()
{
    ReleaseDeviceObject();
    code_.clear();
    constants_.clear();
}

// An object without byte code was never created or has been released, and that counts as success.
bool CShaderCore::Restore(CGraphEngine* engine)
{
    if (code_.empty())
        return true;
    // A copy, because Create begins by clearing code_.
    const std::vector<unsigned char> code = code_;
    return Create(engine, code.data(), static_cast<int>(code.size()));
}

bool CShaderCore::SetShader(CGraphEngine* engine)
{
    CGraphEngine::CImpl& state = engine->Impl();
    bool ok = true;
    if (stage_ == gfx::ShaderStage::Vertex) {
        if (state.VertexShader() != shader_.Get())
            ok = state.SetVertexShader(shader_.Get());
    } else if (state.PixelShader() != shader_.Get()) {
        ok = state.SetPixelShader(shader_.Get());
    }
    // The registers belong to the stage, not to the shader, so another shader may have overwritten
    // them since. Clearing makes the next Send of each register reach the device.
    constants_.clear();
    return ok;
}

bool CShaderCore::Send(CGraphEngine* engine, int reg, std::vector<float> values)
{
    const auto found = constants_.find(reg);
    if (found != constants_.end() && found->second == values)
        return true;
    gfx::CDevice* device = engine->Device();
    if (!device)
        return false;
    // The device counts in registers of four floats: a matrix of 16 floats fills 4.
    const int count = static_cast<int>(values.size() / 4);
    const gfx::Result r = stage_ == gfx::ShaderStage::Vertex
        ? device->SetVertexShaderConstantF(reg, values.data(), count)
        : device->SetPixelShaderConstantF(reg, values.data(), count);
    if (!gfx::Succeeded(r))
        return false;
    // Remembered after the device has accepted the values, so a failed send is tried again next
    // time.
    constants_[reg] = std::move(values);
    return true;
}

// Swaps rows and columns within each matrix: the element in row 0, column 3 moves from index 3 to
// index 12. Matrix m starts at m * 16 on both sides.
std::vector<float> Transposed(const float* matrices, int count)
{
    std::vector<float> out(static_cast<std::size_t>(count) * 16);
    for (int m = 0; m < count; ++m)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out[static_cast<std::size_t>(m * 16 + c * 4 + r)] = matrices[m * 16 + r * 4 + c];
    return out;
}

void CVertexShader::OnLastOutsideReference() { engine_->VertexShaders().AddCandidate(this); }

// Each matrix takes four registers from `reg` on, so two matrices starting at register 4 fill 4 to
// 11.
bool CVertexShader::SetMatrixArray(int reg, const float* matrices, int matrixCount)
{
    return matrices && matrixCount >= 1 && core_.Send(engine_, reg, Transposed(matrices, matrixCount));
}

void CPixelShader::OnLastOutsideReference() { engine_->PixelShaders().AddCandidate(this); }

} // namespace graphengine
