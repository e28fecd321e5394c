/*
 * Keeps the device's bindings and states between draws. A setter checks its arguments before it
 * changes anything, so a refused call leaves the state as it was, though it still counts in calls_
 * where the method counts. Changes are marked in two ways: dirty flags for work to redo, and
 * generation numbers that step up when shader constants or other uniform values change. Slots hold
 * a reference to their object through Rebind. SetRenderTarget resets the viewport, so a viewport
 * of one's own must be set after it.
 */
#include <algorithm>
#include <cstring>

#include "platform/gfx/device_impl.h"

// The device's states: a call only records its value and marks what the next
// draw must send again (pipeline.cpp). The graphics engine's filter of repeated
// settings above the device is render/graphics/graph_engine_impl.*.
namespace platform::gfx {

namespace {

// Moves a slot's reference to another object; null empties the slot. The new object is retained
// before the old one is released, since both may be the same: releasing first could destroy an
// object held only by this slot.
template <class T>
void Rebind(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

} // namespace

Result CDevice::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    ++calls_.renderState;
    // state is unsigned, so the upper bound alone covers bad values.
    if (state >= kRenderStateCount)
        return Result::InvalidCall;
    impl_->rs[state] = value;
    impl_->statesDirty = true;
    // These are the states whose values shaders read as uniforms: the texture factor, and the
    // function and reference of the alpha test.
    if (state == RS_TEXTUREFACTOR || state == RS_ALPHATESTENABLE || state == RS_ALPHAFUNC || state == RS_ALPHAREF)
        ++impl_->uniformGeneration;
    // The reference is missing here on purpose: it changes a uniform value, while these two decide
    // which program ProgramKey names.
    if (state == RS_ALPHATESTENABLE || state == RS_ALPHAFUNC)
        impl_->programDirty = true; // the alpha test is a variant of the pixel stage
    return Result::Ok;
}

std::uint32_t CDevice::GetRenderState(std::uint32_t state) const
{
    // An unknown state reads as 0, which cannot be told from a stored 0.
    return state < kRenderStateCount ? impl_->rs[state] : 0;
}

Result CDevice::SetSamplerState(int sampler, std::uint32_t state, std::uint32_t value)
{
    ++calls_.samplerState;
    if (sampler < 0 || sampler >= kMaxSamplers || state >= kSamplerStateCount)
        return Result::InvalidCall;
    impl_->ss[sampler][state] = value;
    // Marked for each sampler apart, so a change to one does not touch the others.
    impl_->samplerDirty[sampler] = true;
    return Result::Ok;
}

std::uint32_t CDevice::GetSamplerState(int sampler, std::uint32_t state) const
{
    return sampler >= 0 && sampler < kMaxSamplers && state < kSamplerStateCount ? impl_->ss[sampler][state] : 0;
}

Result CDevice::SetTextureStageState(int stage, std::uint32_t state, std::uint32_t value)
{
    ++calls_.textureStageState;
    if (stage < 0 || stage >= kMaxStages || state >= kTextureStageStateCount)
        return Result::InvalidCall;
    impl_->tss[stage][state] = value;
    // Stage states are written into the fixed-function pixel shader and its key, so a change can
    // call for another program.
    impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetTexture(int stage, CTexture* texture)
{
    ++calls_.texture;
    // The limit is the number of samplers, not of fixed-function stages, as a pixel shader can
    // sample beyond those.
    if (stage < 0 || stage >= kMaxSamplers)
        return Result::InvalidCall;
    if (texture && texture->pool_ == Pool::SystemMem)
        return Result::InvalidCall;
    Rebind(impl_->textures[static_cast<std::size_t>(stage)], texture);
    // One bit for each sampler: stage 3 sets bit value 8.
    impl_->texturesDirty |= 1u << stage;
    return Result::Ok;
}

Result CDevice::SetStreamSource(int stream, CVertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    ++calls_.streamSource;
    // A single vertex stream is supported. A null buffer is accepted and empties the slot.
    if (stream != 0)
        return Result::InvalidCall;
    Rebind(impl_->stream, buffer);
    impl_->streamOffset = offset;
    impl_->streamStride = stride;
    impl_->inputDirty = true;
    return Result::Ok;
}

Result CDevice::SetIndices(CIndexBuffer* buffer)
{
    ++calls_.indices;
    Rebind(impl_->indices, buffer);
    return Result::Ok;
}

Result CDevice::SetFVF(std::uint32_t fvf)
{
    ++calls_.fvf;
    impl_->fvf = fvf;
    // The vertex layout comes from either the FVF code or a declaration; setting one clears the
    // other, so the two cannot disagree. The type is spelled out because it cannot be deduced from
    // nullptr.
    Rebind<CVertexDeclaration>(impl_->declaration, nullptr);
    impl_->inputDirty = impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetVertexDeclaration(CVertexDeclaration* declaration)
{
    ++calls_.declaration;
    Rebind(impl_->declaration, declaration);
    impl_->fvf = 0;
    impl_->inputDirty = impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetVertexShader(CShader* shader)
{
    ++calls_.vertexShader;
    // Null is allowed and brings back the fixed-function stage; a shader of the other stage is
    // refused, as Link would attach it in the wrong role.
    if (shader && shader->stage_ != ShaderStage::Vertex)
        return Result::InvalidCall;
    Rebind(impl_->vs, shader);
    impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetPixelShader(CShader* shader)
{
    ++calls_.pixelShader;
    if (shader && shader->stage_ != ShaderStage::Pixel)
        return Result::InvalidCall;
    Rebind(impl_->ps, shader);
    impl_->programDirty = true;
    return Result::Ok;
}

Result CDevice::SetVertexShaderConstantF(int reg, const float* data, int count)
{
    ++calls_.vertexConstants;
    // The whole range must fit, with no partial write. Null data is accepted only with a count of
    // 0.
    if (reg < 0 || count < 0 || reg + count > kVertexRegisters || (!data && count))
        return Result::InvalidCall;
    std::memcpy(impl_->vc[reg], data, sizeof(float) * 4 * static_cast<std::size_t>(count));
    // Registers written together share one new stamp: with the generation at 7, setting 3
    // registers from 4 gives 4, 5 and 6 the stamp 8 and leaves the rest older. Comparing stamps
    // with an earlier generation thus shows what has changed since.
    std::fill_n(impl_->vcStamp + reg, count, ++impl_->vcGeneration);
    return Result::Ok;
}

Result CDevice::SetPixelShaderConstantF(int reg, const float* data, int count)
{
    ++calls_.pixelConstants;
    if (reg < 0 || count < 0 || reg + count > kPixelRegisters || (!data && count))
        return Result::InvalidCall;
    std::memcpy(impl_->pc[reg], data, sizeof(float) * 4 * static_cast<std::size_t>(count));
    // The pixel registers have their own generation, so vertex constants do not make them look
    // changed.
    std::fill_n(impl_->pcStamp + reg, count, ++impl_->pcGeneration);
    return Result::Ok;
}

Result CDevice::SetTransform(std::uint32_t kind, const float matrix[16])
{
    ++calls_.transform;
    float* target = kind == TS_WORLD ? impl_->world
        : kind == TS_VIEW            ? impl_->view
        : kind == TS_PROJECTION      ? impl_->projection
                                     : nullptr;
    // Only the world, view and projection matrices are kept; another kind has no target and is
    // refused.
    if (!target || !matrix)
        return Result::InvalidCall;
    std::memcpy(target, matrix, sizeof(float) * 16);
    ++impl_->uniformGeneration;
    return Result::Ok;
}

Result CDevice::SetViewport(const Viewport& viewport)
{
    const CSurface* t = impl_->target;
    // Summed in 64 bits, as 32 could wrap: x 4294967295 with width 2 gives 4294967297 here, not 1,
    // and so fails the bounds check.
    const std::uint64_t right = std::uint64_t{viewport.x} + viewport.width;
    const std::uint64_t bottom = std::uint64_t{viewport.y} + viewport.height;
    if (!t || viewport.width == 0 || viewport.height == 0 || right > static_cast<std::uint64_t>(t->desc_.width) ||
        bottom > static_cast<std::uint64_t>(t->desc_.height))
        return Result::InvalidCall;
    impl_->viewport = viewport;
    // The shader for pre-transformed vertices reads the viewport as a uniform.
    ++impl_->uniformGeneration;
    impl_->statesDirty = true;
    return Result::Ok;
}

Result CDevice::GetViewport(Viewport& viewport) const
{
    viewport = impl_->viewport;
    return Result::Ok;
}

Result CDevice::SetRenderTarget(int index, CSurface* surface)
{
    // Null is refused, so this method can replace a target but not remove it. Depth surfaces go to
    // SetDepthStencilSurface.
    if (index != 0 || !surface || surface->desc_.format == Format::D16)
        return Result::InvalidCall;
    // A surface that belongs to a texture qualifies only if the texture was made with
    // render-target usage.
    if (surface->texture_ && !(surface->texture_->usage_ & kUsageRenderTarget))
        return Result::InvalidCall;
    Rebind(impl_->target, surface);
    // A new target starts with a viewport over its whole area and the full depth range, so the old
    // one cannot reach outside it.
    impl_->viewport = {
        0,    0,   static_cast<std::uint32_t>(surface->desc_.width), static_cast<std::uint32_t>(surface->desc_.height),
        0.0f, 1.0f};
    ++impl_->uniformGeneration;
    impl_->targetDirty = impl_->statesDirty = true;
    return Result::Ok;
}

Result CDevice::GetRenderTarget(int index, CSurface** surface)
{
    *surface = nullptr;
    if (index != 0 || !impl_->target)
        return Result::NotAvailable;
    // The caller gets a reference of its own and must release it.
    impl_->target->AddRef();
    *surface = impl_->target;
    return Result::Ok;
}

Result CDevice::SetDepthStencilSurface(CSurface* surface)
{
    // Unlike the colour target, null is valid here and leaves drawing without a depth surface.
    if (surface && surface->desc_.format != Format::D16)
        return Result::InvalidCall;
    Rebind(impl_->depth, surface);
    impl_->targetDirty = true;
    return Result::Ok;
}

Result CDevice::GetDepthStencilSurface(CSurface** surface)
{
    *surface = nullptr;
    if (!impl_->depth)
        return Result::NotAvailable;
    // As with the render target, the caller must release this reference.
    impl_->depth->AddRef();
    *surface = impl_->depth;
    return Result::Ok;
}

} // namespace platform::gfx
