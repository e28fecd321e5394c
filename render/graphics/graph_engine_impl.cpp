/*
 * Filters state changes on their way to the device and builds the vertex declarations that draws
 * share. A setter compares the new value with its record, calls the device only on a difference
 * and records the value only once the device accepts it, so a failed call is tried again next
 * time. ResetStates brings the device to a known base and then empties the records, and Reset runs
 * it while the device is still held. Declarations have a longer life: they survive ResetStates and
 * go only in SweepDeclarations or Reset.
 */
#include "render/graphics/graph_engine_impl.h"

namespace graphengine {

namespace gfx = platform::gfx;

namespace {

// One vertex element: its size in bytes, its type and its usage; the index tells apart elements of
// the same usage, such as the two colours.
struct KindInfo {
    int size;
    gfx::DeclType type;
    gfx::DeclUsage usage;
    std::uint8_t index;
};
// The position in the table is the kind number: kind 0 is the 16-byte transformed position, kind 6
// the first texture coordinate. Callers pass these numbers, so rows must not be reordered, and a
// new row also needs the limit of 10 raised in ElementKindSize and GetDeclaration.
constexpr KindInfo kKinds[] = {
    {16, gfx::DT_FLOAT4, gfx::DU_POSITIONT, 0},   {12, gfx::DT_FLOAT3, gfx::DU_POSITION, 0},
    {12, gfx::DT_FLOAT3, gfx::DU_NORMAL, 0},      {12, gfx::DT_FLOAT3, gfx::DU_TANGENT, 0},
    {4, gfx::DT_D3DCOLOR, gfx::DU_COLOR, 0},      {4, gfx::DT_D3DCOLOR, gfx::DU_COLOR, 1},
    {8, gfx::DT_FLOAT2, gfx::DU_TEXCOORD, 0},     {8, gfx::DT_FLOAT2, gfx::DU_TEXCOORD, 1},
    {8, gfx::DT_FLOAT2, gfx::DU_TEXCOORD, 2},     {4, gfx::DT_UBYTE4, gfx::DU_BLENDINDICES, 0},
    {16, gfx::DT_FLOAT4, gfx::DU_BLENDWEIGHT, 0},
};

} // namespace

int ElementKindSize(std::int32_t kind) { return kind >= 0 && kind <= 10 ? kKinds[kind].size : 0; }

CGraphEngine::CImpl::~CImpl() { Reset(); }

// Swaps only the reference and leaves the records alone. Call Reset before giving a different
// device, or values recorded for the old one would be taken as set on the new one.
void CGraphEngine::CImpl::SetDevice(gfx::CDevice* device) { device_ = RefPtr<gfx::CDevice>::Share(device); }

void CGraphEngine::CImpl::Reset()
{
    // Has to come first: unbinding buffers, textures and shaders needs the device that is released
    // below.
    ResetStates();
    for (auto& [kinds, declaration] : declarations_)
        declaration.Reset(); // in key order, before the device
    declarations_.clear();
    device_.Reset();
    declaration_ = nullptr;
    // ResetStates leaves these set when there is no device or an unbind fails, so they are cleared
    // here regardless.
    vertexShader_ = pixelShader_ = nullptr;
    indices_ = nullptr;
}

bool CGraphEngine::CImpl::SetRenderState(std::uint32_t state, std::uint32_t value)
{
    if (!device_)
        return false;
    // A state without a record is sent whatever its value, even 0, since what the device holds is
    // not known.
    const auto found = renderStates_.find(state);
    if (found != renderStates_.end() && found->second == value)
        return true;
    if (!gfx::Succeeded(device_->SetRenderState(state, value)))
        return false;
    renderStates_[state] = value;
    return true;
}

bool CGraphEngine::CImpl::SetSamplerState(int stage, std::uint32_t state, std::uint32_t value)
{
    if (!device_)
        return false;
    // Creates an empty record for a new stage, which still counts as nothing known, so the first
    // value goes out.
    auto& states = samplerStates_[stage];
    const auto found = states.find(state);
    if (found != states.end() && found->second == value)
        return true;
    if (!gfx::Succeeded(device_->SetSamplerState(stage, state, value)))
        return false;
    states[state] = value;
    return true;
}

// Reads the device rather than the records, which may have no entry for the source stage; the
// writes go through the cache as usual.
bool CGraphEngine::CImpl::CopySamplerAddressing(int from, int to)
{
    if (!device_)
        return false;
    bool ok = true;
    // The setter stands left of && so that the remaining states are still copied after one fails.
    for (std::uint32_t state : {gfx::SAMP_ADDRESSU, gfx::SAMP_ADDRESSV, gfx::SAMP_ADDRESSW, gfx::SAMP_BORDERCOLOR})
        ok = SetSamplerState(to, state, device_->GetSamplerState(from, state)) && ok;
    return ok;
}

bool CGraphEngine::CImpl::SetTextureStageState(int stage, std::uint32_t state, std::uint32_t value)
{
    if (!device_)
        return false;
    // Kept apart from the sampler records because the numbers overlap: in Direct3D 9, 1 is both
    // the first sampler state and the first stage state.
    auto& states = stageStates_[stage];
    const auto found = states.find(state);
    if (found != states.end() && found->second == value)
        return true;
    if (!gfx::Succeeded(device_->SetTextureStageState(stage, state, value)))
        return false;
    states[state] = value;
    return true;
}

bool CGraphEngine::CImpl::SetTexture(int stage, gfx::CTexture* texture)
{
    if (!device_)
        return false;
    const auto found = textures_.find(stage);
    if (found != textures_.end() ? found->second == texture : texture == nullptr)
        return true; // a null texture on a stage never set is not sent
    if (!gfx::Succeeded(device_->SetTexture(stage, texture)))
        return false;
    // Only the address is recorded; no reference is taken.
    textures_[stage] = texture;
    return true;
}

gfx::CTexture* CGraphEngine::CImpl::GetTexture(int stage) const
{
    const auto found = textures_.find(stage);
    return found != textures_.end() ? found->second : nullptr;
}

bool CGraphEngine::CImpl::SetStreamSource(gfx::CVertexBuffer* buffer, std::uint32_t stride)
{
    if (!device_)
        return false;
    // The flag separates "never set" from a null buffer with stride 0, which equals the initial
    // fields. The stride counts too: the same buffer going from 20 to 24 bytes is sent again.
    if (streamSet_ && stream_ == buffer && stride_ == stride)
        return true;
    if (!gfx::Succeeded(device_->SetStreamSource(0, buffer, 0, stride)))
        return false;
    stream_ = buffer;
    stride_ = stride;
    streamSet_ = true;
    return true;
}

bool CGraphEngine::CImpl::SetFVF(std::uint32_t fvf)
{
    if (!device_)
        return false;
    if (fvfSet_ && fvf_ == fvf)
        return true;
    if (!gfx::Succeeded(device_->SetFVF(fvf)))
        return false;
    fvf_ = fvf;
    fvfSet_ = true;
    // FVF and declaration replace each other on the device, so the old declaration must be sent
    // again even if it is the next one asked for.
    declaration_ = nullptr;
    return true;
}

bool CGraphEngine::CImpl::SetVertexDeclaration(gfx::CVertexDeclaration* declaration)
{
    if (!device_)
        return false;
    // Null here means "not known", as after SetFVF or ResetStates, so a null declaration is always
    // sent.
    if (declaration_ && declaration_ == declaration)
        return true;
    if (!gfx::Succeeded(device_->SetVertexDeclaration(declaration)))
        return false;
    declaration_ = declaration;
    fvf_ = 0;
    fvfSet_ = false;
    return true;
}

bool CGraphEngine::CImpl::SetIndices(gfx::CIndexBuffer* buffer)
{
    if (!device_)
        return false;
    // Here null means that nothing is bound, so no flag is needed; ResetStates unbinds the buffer
    // to keep that true.
    if (indices_ == buffer)
        return true;
    if (!gfx::Succeeded(device_->SetIndices(buffer)))
        return false;
    indices_ = buffer;
    return true;
}

bool CGraphEngine::CImpl::SetVertexShader(gfx::CShader* shader)
{
    if (!device_)
        return false;
    // Null stands for no shader, the fixed-function pipeline, and is not sent when it is already
    // the record.
    if (vertexShader_ == shader)
        return true;
    if (!gfx::Succeeded(device_->SetVertexShader(shader)))
        return false;
    vertexShader_ = shader;
    return true;
}

bool CGraphEngine::CImpl::SetPixelShader(gfx::CShader* shader)
{
    if (!device_)
        return false;
    if (pixelShader_ == shader)
        return true;
    if (!gfx::Succeeded(device_->SetPixelShader(shader)))
        return false;
    pixelShader_ = shader;
    return true;
}

void CGraphEngine::CImpl::ResetStates()
{
    // Declaration and FVF are only forgotten, not unbound; the next one set is sent whatever it
    // is.
    declaration_ = nullptr;
    fvf_ = 0;
    fvfSet_ = false;
    if (streamSet_ && device_)
        device_->SetStreamSource(0, nullptr, 0, 0);
    stream_ = nullptr;
    stride_ = 0;
    streamSet_ = false;
    if (indices_ && device_)
        device_->SetIndices(nullptr);
    indices_ = nullptr;
    if (device_) {
        SetRenderState(gfx::RS_ALPHABLENDENABLE, 0);
        SetRenderState(gfx::RS_SRCBLEND, gfx::BLEND_ONE);
        SetRenderState(gfx::RS_DESTBLEND, gfx::BLEND_ZERO);
        // Disabling stage 0 already stops the later ones, but each is disabled so that turning
        // stage 0 on again does not bring back an old stage 1 or 2.
        for (int stage = 0; stage < 3; ++stage) {
            SetTextureStageState(stage, gfx::TSS_COLOROP, gfx::TOP_DISABLE);
            SetTextureStageState(stage, gfx::TSS_COLORARG1, gfx::TA_TEXTURE);
            SetTextureStageState(stage, gfx::TSS_COLORARG2, gfx::TA_CURRENT);
            SetTextureStageState(stage, gfx::TSS_ALPHAOP, gfx::TOP_DISABLE);
            SetTextureStageState(stage, gfx::TSS_ALPHAARG1, gfx::TA_TEXTURE);
            SetTextureStageState(stage, gfx::TSS_ALPHAARG2, gfx::TA_CURRENT);
        }
        // Opaque white: modulating with it leaves a colour unchanged.
        SetRenderState(gfx::RS_TEXTUREFACTOR, 0xFFFFFFFFu);
    }
    for (int stage = 0; stage < gfx::kMaxSamplers; ++stage)
        if (GetTexture(stage))
            SetTexture(stage, nullptr);
    if (device_) {
        SetSamplerState(0, gfx::SAMP_ADDRESSU, gfx::ADDRESS_CLAMP);
        SetSamplerState(0, gfx::SAMP_ADDRESSV, gfx::ADDRESS_CLAMP);
    }
    if (pixelShader_)
        SetPixelShader(nullptr);
    if (vertexShader_)
        SetVertexShader(nullptr);
    // Emptied only after the defaults went through the setters, which compare against these
    // records. From here the first use of each state is sent even if it equals its default, which
    // also corrects values changed past the cache.
    renderStates_.clear();
    samplerStates_.clear();
    stageStates_.clear();
    textures_.clear();
    if (device_) {
        // Sent straight to the device and left unrecorded, so the next SetRenderState for either
        // state is sent as well.
        device_->SetRenderState(gfx::RS_ZENABLE, 0);
        device_->SetRenderState(gfx::RS_ZWRITEENABLE, 0);
    }
}

gfx::CVertexDeclaration* CGraphEngine::CImpl::GetDeclaration(const std::vector<std::int32_t>& kinds, int& stride)
{
    stride = 0;
    for (std::int32_t kind : kinds) {
        if (kind < 0 || kind > 10)
            return nullptr;
        // Summed before the lookup so that a cached list gets its stride too: kinds {1, 4, 6} give
        // 12 + 4 + 8 = 24. When a bad kind ends the loop, a partial sum is left, so use the stride
        // only with a non-null result.
        stride += kKinds[kind].size;
    }
    // The key is the ordered list: {1, 4, 6} and {1, 6, 4} are different layouts and get separate
    // declarations.
    const auto found = declarations_.find(kinds);
    if (found != declarations_.end()) {
        found->second->AddRef(); // the caller's
        return found->second.Get();
    }
    if (!device_)
        return nullptr;
    std::vector<gfx::VertexElement> elements;
    std::uint16_t offset = 0;
    for (std::int32_t kind : kinds) {
        const KindInfo& k = kKinds[kind];
        elements.push_back({0, offset, k.type, k.usage, k.index});
        // Elements are packed without gaps; for {1, 4, 6} the offsets are 0, 12 and 16.
        offset = static_cast<std::uint16_t>(offset + k.size);
    }
    gfx::CVertexDeclaration* declaration = nullptr;
    if (!gfx::Succeeded(device_->CreateVertexDeclaration(elements, &declaration)))
        return nullptr;
    // Share adds the cache's reference to the creation reference, making 2; the caller's Release
    // later brings it down to the 1 that SweepDeclarations looks for.
    declarations_[kinds] = RefPtr<gfx::CVertexDeclaration>::Share(declaration);
    return declaration; // with the creation reference
}

void CGraphEngine::CImpl::SweepDeclarations()
{
    for (auto it = declarations_.begin(); it != declarations_.end();) {
        // A probe of the count: 1 is the cache's own reference.
        it->second->AddRef();
        // With one outside holder the count goes 2, 3, 2 and the entry stays; with none it goes 1,
        // 2, 1 and is erased. Erase returns the next entry, so the loop steps forward only in the
        // other branch.
        if (it->second->Release() == 1)
            it = declarations_.erase(it);
        else
            ++it;
    }
}

} // namespace graphengine
