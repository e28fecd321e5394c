#pragma once
// The graphics engine's implementation, CGraphEngine::CImpl: the device it
// draws on, the states last set on it, and the vertex declarations shared by
// lists of element kinds. Not the device's own state record, which the next
// draw sends to GL: that is platform/gfx/state_cache.cpp.
#include <cstdint>
#include <map>
#include <vector>

#include "base/component/ref_ptr.h"
#include "platform/gfx/gfx.h"
#include "render/graphics/graph_engine.h"

namespace graphengine {

// Remembers what was last set on the device and sends only real changes.
// Every setter answers true when the value is in place afterwards; without a
// device it answers false and records nothing. The device groups what it is
// sent for the next draw; this cache keeps a setting that changes nothing
// from marking a group (docs/notes/rendering.md, "Graphics engine").
class CGraphEngine::CImpl {
public:
    CImpl() = default;
    virtual ~CImpl();

    void SetDevice(platform::gfx::CDevice* device); // takes a reference of its own
    // ResetStates, then releases the declarations and the device reference.
    void Reset();
    platform::gfx::CDevice* Device() const { return device_.Get(); }

    bool SetRenderState(std::uint32_t state, std::uint32_t value);
    bool SetSamplerState(int stage, std::uint32_t state, std::uint32_t value);
    // Gives stage `to` the addressing (modes and border colour) that stage `from` has on the device.
    bool CopySamplerAddressing(int from, int to);
    bool SetTextureStageState(int stage, std::uint32_t state, std::uint32_t value);
    bool SetTexture(int stage, platform::gfx::CTexture* texture);
    platform::gfx::CTexture* GetTexture(int stage) const;
    bool SetStreamSource(platform::gfx::CVertexBuffer* buffer, std::uint32_t stride);
    bool SetFVF(std::uint32_t fvf);
    bool SetVertexDeclaration(platform::gfx::CVertexDeclaration* declaration);
    bool SetIndices(platform::gfx::CIndexBuffer* buffer);
    bool SetVertexShader(platform::gfx::CShader* shader);
    bool SetPixelShader(platform::gfx::CShader* shader);
    platform::gfx::CShader* VertexShader() const { return vertexShader_; }
    platform::gfx::CShader* PixelShader() const { return pixelShader_; }
    void ResetStates();

    // The shared declaration of a list of element kinds, with a reference for the caller, and its
    // stride; null for a kind above 10 or when the device refuses it.
    platform::gfx::CVertexDeclaration* GetDeclaration(const std::vector<std::int32_t>& kinds, int& stride);
    // Releases the declarations that only the cache still holds.
    void SweepDeclarations();

private:
    RefPtr<platform::gfx::CDevice> device_;
    std::map<std::uint32_t, std::uint32_t> renderStates_;
    std::map<int, std::map<std::uint32_t, std::uint32_t>> samplerStates_;
    std::map<int, std::map<std::uint32_t, std::uint32_t>> stageStates_;
    std::map<int, platform::gfx::CTexture*> textures_;
    platform::gfx::CVertexBuffer* stream_ = nullptr;
    std::uint32_t stride_ = 0;
    bool streamSet_ = false;
    std::uint32_t fvf_ = 0;
    bool fvfSet_ = false;
    platform::gfx::CVertexDeclaration* declaration_ = nullptr;
    std::map<std::vector<std::int32_t>, RefPtr<platform::gfx::CVertexDeclaration>> declarations_;
    platform::gfx::CIndexBuffer* indices_ = nullptr;
    platform::gfx::CShader* vertexShader_ = nullptr;
    platform::gfx::CShader* pixelShader_ = nullptr;
};

// Sizes of the vertex element kinds 0–10; 0 for others.
int ElementKindSize(std::int32_t kind);

} // namespace graphengine
