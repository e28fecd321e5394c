/*
 * Turns one draw into two current shaders, filled registers and bound textures. Apply forms the
 * vertex and pixel keys from the draw and the frame, and ApplyKeys then selects the shaders,
 * writes their constants and binds the textures, stopping at the first failure. The shader maps
 * own what the manager returned, while the current pointers only refer into them. Two register
 * records let a draw skip runs that the current shader already holds, and they are forgotten
 * whenever a shader changes or ends.
 */
#include "engine3d/render3d/renderer_shader.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/interfaces/i_graph_engine.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/text/sjis.h"

using platform::text::Sjis;

namespace sealengine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Bone pairs start at c32; the vertex registers end at c255.
constexpr int kBoneRegister = 32;
// A bone takes two registers, so c32 to c255 hold 224 / 2 = 112 bones.
constexpr int kMaxBonePairs = (256 - kBoneRegister) / 2;

// The arguments stand in the order they apply: world, then view, then projection.
math::Matrix4 Product(const math::Matrix4& first, const math::Matrix4& then)
{
    math::Matrix4 out = first;
    math::MultiplyMatrix4(out, then);
    return out;
}

// A missing light list reads as zeros, so a zero divisor is an ordinary case here; it gives 0
// instead of putting an infinity or NaN into a register.
float Reciprocal(float value) { return value != 0 ? 1 / value : 0; }
float Ratio(float a, float b) { return b != 0 ? a / b : 0; }

// A run of registers filled four values at a time, on the stack.
template <int Registers>
struct RegisterBlock {
    // Not initialised: only the first count registers hold values, and only those may be compared
    // or sent. Append does no bounds check, so the template argument must cover the longest run a
    // caller builds.
    float values[Registers * 4];
    int count = 0; // registers filled
    void Append(float x, float y, float z, float w)
    {
        float* at = values + 4 * count++;
        at[0] = x, at[1] = y, at[2] = z, at[3] = w;
    }
};

// "シェーダ【 %s 】の開始に失敗しました" with the key, the engine giving no name of its own.
bool ReportStartFailure(const char* stage, std::uint32_t key)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s 0x%08x", stage, key);
    return ReportSealEngineError(Sjis("シェーダ【 %s 】\nの開始に失敗しました"), name);
}

} // namespace

CShader::CShader(IGraphEngine* engine, CShaderManager* manager)
    : engine_(engine),
      shaderModel3_(engine && engine->SupportsShaderModel3()),
      manager_(manager)
{}

CShader::~CShader() { Reset(); }

void CShader::Reset()
{
    vertexRegisters_.Forget();
    pixelRegisters_.Forget();
    // The table goes as well, which is why CRenderer::Init builds it only after calling Reset.
    specularTable_.Release();
    // The current pointers own nothing, so they are cleared before the maps below drop the
    // references that keep the shaders alive.
    currentPixel_ = nullptr;
    currentPixelKey_ = 0;
    currentVertex_ = nullptr;
    currentVertexKey_ = 0;
    for (auto& [key, shader] : vertexShaders_)
        shader.Reset(); // in key order, the vertex shaders first
    for (auto& [key, shader] : pixelShaders_)
        shader.Reset();
    vertexShaders_.clear();
    pixelShaders_.clear();
}

bool CShader::EndShaders()
{
    vertexRegisters_.Forget();
    pixelRegisters_.Forget();
    bool ok = true;
    if (currentPixel_) {
        ok = currentPixel_->ClearConstantCache();
        currentPixel_ = nullptr;
        currentPixelKey_ = 0;
    }
    if (currentVertex_) {
        // The call stands before "&& ok" so that the vertex shader is ended even when ending the
        // pixel shader failed. The maps keep both shaders, and a later draw can select them again
        // without asking the manager.
        ok = currentVertex_->ClearConstantCache() && ok;
        currentVertex_ = nullptr;
        currentVertexKey_ = 0;
    }
    return ok;
}

bool CShader::CreateSpecularTable(CResourceManager* resources)
{
    // SetPixelConstants divides by this same maximum, so the table and the constant in c10 must
    // keep using one value.
    return specularTable_.Create(resources, maxSpecularPower_, engine_);
}

// Reduces the draw to what can decide a shader key. Matrices, colours and scroll values are left
// out because they reach the shaders as registers and need no shader of their own.
ShaderDrawState ShaderDrawStateOf(const CDrawParam& draw)
{
    ShaderDrawState state;
    state.vertexOperation = draw.vertexOperation != 0;
    state.lighting = draw.lighting != 0;
    state.shadowReceive = draw.shadowReceive != 0;
    state.zOutput = draw.zOutput != 0;
    state.skyDome = draw.skyDome != 0;
    state.texture = draw.texture != nullptr;
    state.secondLayerTexture = draw.secondLayerTexture != nullptr;
    state.normalMapTexture = draw.normalMapTexture;
    state.secondLayerNormalMap = draw.secondLayerNormalMap != nullptr;
    state.lightMapTexture = draw.lightMapTexture != nullptr;
    state.normalMap = draw.normalMap != 0;
    state.envMapping = draw.environmentMapping != 0;
    state.softFogEdge = draw.softFogEdge != 0;
    state.zOffset = draw.zOffset != 0;
    state.edge = draw.edge != 0;
    state.specularPower = draw.specularPower;
    state.grayscale = draw.grayscale;
    return state;
}

bool CShader::Apply(const CDrawParam& draw, const ShaderFrameInputs& frame)
{
    CShaderParam param;
    if (!param.Set(ShaderDrawStateOf(draw), frame.state, frame.config, shaderModel3_))
        return false;
    return ApplyKeys(draw, frame, param.VertexKey(), param.PixelKey());
}

bool CShader::ApplyKeys(const CDrawParam& draw, const ShaderFrameInputs& frame, ShaderKey vertexKey, ShaderKey pixelKey)
{
    // The order matters: the constant setters write to the current shaders, and selecting a
    // different shader forgets its register record. After a failure, whatever was set before it
    // stays set, so the caller must not draw on false.
    if (!SelectVertexShader(vertexKey) || !SelectPixelShader(pixelKey) || !SetVertexConstants(draw, frame, vertexKey) ||
        !SetPixelConstants(draw, frame, pixelKey) || !SetTextures(draw))
        return false;
    if (CShaderParam::FromKey(vertexKey).nSoftFogEdge) {
        // Stage 6 is free for the Z map, as SetTextures binds nothing there. AddTextureFilters
        // does not cover this sampler either, so its filter and clamping are sent here.
        if (!frame.zMap || !frame.zMap->SetToStage(6) || !engine_ ||
            !ApplyRenderState(*engine_, CRenderState().Filter(6, 0, false).Clamp(6, true)))
            return false;
    }
    return true;
}

bool CShader::SelectVertexShader(ShaderKey key)
{
    // The pointer is tested too, because the stored key is also 0 when no shader is current.
    if (key == currentVertexKey_ && currentVertex_)
        return true;
    // Cleared before the new shader is tried, so a failure leaves none current and the next call
    // cannot mistake the old one for it.
    currentVertex_ = nullptr;
    currentVertexKey_ = 0;
    vertexRegisters_.Forget();
    // Indexing inserts an empty entry for a new key. It is filled from the manager or erased again
    // below, so a key the manager could not serve is asked for anew next time.
    RefPtr<IVertexShader>& shader = vertexShaders_[key];
    if (!shader && manager_)
        shader = manager_->GetVertexShader(key);
    if (!shader) {
        vertexShaders_.erase(key);
        return false;
    }
    // A shader that will not start stays in the map without becoming current; the next draw with
    // its key tries to start it again.
    if (!shader->SetShader())
        return ReportStartFailure("vertex", key);
    currentVertex_ = shader.Get();
    currentVertexKey_ = key;
    return true;
}

// Works as SelectVertexShader does, on the pixel stage's own map, key and record; a change here
// leaves the vertex registers known.
bool CShader::SelectPixelShader(ShaderKey key)
{
    if (key == currentPixelKey_ && currentPixel_)
        return true;
    currentPixel_ = nullptr;
    currentPixelKey_ = 0;
    pixelRegisters_.Forget();
    RefPtr<IPixelShader>& shader = pixelShaders_[key];
    if (!shader && manager_)
        shader = manager_->GetPixelShader(key);
    if (!shader) {
        pixelShaders_.erase(key);
        return false;
    }
    if (!shader->SetShader())
        return ReportStartFailure("pixel", key);
    currentPixel_ = shader.Get();
    currentPixelKey_ = key;
    return true;
}

bool CShader::SetVertexConstants(const CDrawParam& draw, const ShaderFrameInputs& frame, ShaderKey key)
{
    IVertexShader* vs = currentVertex_;
    if (!vs)
        return false;
    const CShaderParam p = CShaderParam::FromKey(key);
    // An index past the end of the list reads as 0, as does a missing list, so a short list is no
    // error.
    const auto light = [&frame](int i) { return frame.lights && i < frame.lightCount ? frame.lights[i] : 0.0f; };

    const math::Matrix4& w = draw.worldMatrix;
    const math::Matrix4 wv = Product(w, frame.view);
    const math::Matrix4 wvp = Product(wv, frame.projection);
    // Four registers each: world in c0-c3, world-view in c4-c7, world-view-projection in c8-c11
    // and the shadow texture matrix in c12-c15. The optional one comes last so that a draw without
    // shadows sends one shorter run of 12 registers.
    math::Matrix4 matrices[4] = {w, wv, wvp, {}};
    int matrixCount = 3;
    if (p.nShadowMode) {
        if (!frame.shadowTextureMatrix)
            return false;
        matrices[3] = Product(w, *frame.shadowTextureMatrix);
        matrixCount = 4;
    }
    if (!vertexRegisters_.Holds(0, matrices[0].m, 4 * matrixCount)) {
        if (!vs->SetMatrixArray(0, matrices[0].m, matrixCount))
            return false;
        // Recorded only after the device took the run, so a refused run is sent again by the next
        // draw.
        vertexRegisters_.Keep(0, matrices[0].m, 4 * matrixCount);
    }

    // c16 onward, one contiguous block as far as the rows that apply reach.
    RegisterBlock<9> block;
    // A row's register follows from its place in the block, so rows can only be added in this
    // order. The block has 2 rows for a plain draw, 3 for a sky dome that is not both lit and
    // fogged, and 9 for a lit and fogged draw, ending at c24.
    block.Append(draw.multiplyColour[0], draw.multiplyColour[1], draw.multiplyColour[2], draw.factor);
    block.Append(draw.addColour[0], draw.addColour[1], draw.addColour[2], draw.addColour[3]);
    const bool litAndFogged = p.nLighting && p.nFog;
    if (litAndFogged || p.SkyDome)
        block.Append(frame.camera.x, frame.camera.y, frame.camera.z, 0); // c18
    if (litAndFogged) {
        math::Vector3 direction{light(24), light(25), light(26)};
        math::NormalizeVector3(direction);
        const float sum = light(20) + light(21);
        const float g = light(22);
        block.Append(light(27), light(28), light(29), 0);                                                   // c19
        block.Append(light(30), light(31), light(32), 0);                                                   // c20
        block.Append(light(20), light(21), light(22), Reciprocal(light(23)));                               // c21
        block.Append(direction.x, direction.y, direction.z, 0);                                             // c22
        // With g = 0.5 the middle values are -1 and 1.25, and the last is light(21) times pi / 16,
        // since (1 - g) squared is 0.25.
        block.Append(light(20) * 3 * kPi / 16, -2 * g, 1 + g * g, light(21) * kPi / 4 * (1 - g) * (1 - g)); // c23
        // With 0.002 and 0.003 in entries 20 and 21, the sum 0.005 gives 200 and -0.005.
        block.Append(Reciprocal(sum), -sum, 0, 0);                                                          // c24
    }
    // The length of this run depends only on the key, and a new key empties the record, so a
    // shorter run never has to match a longer one.
    if (!vertexRegisters_.Holds(16, block.values, block.count)) {
        if (!vs->SetFloatArray(16, block.values, block.count))
            return false;
        vertexRegisters_.Keep(16, block.values, block.count);
    }

    // Scrolling gets a run of its own, so a moving texture does not cause the larger block to be
    // sent again.
    if (p.nTexture && !p.nEnvMapping) {
        const float scroll[4] = {draw.uvScroll[0], draw.uvScroll[1], 0, 0};
        if (!vertexRegisters_.Holds(25, scroll, 1)) {
            if (!vs->SetVector(25, scroll[0], scroll[1], 0, 0))
                return false;
            vertexRegisters_.Keep(25, scroll, 1);
        }
    }
    if (p.nSoftFogEdge) {
        // Clip space to the Z map's texels; a size of 0 leaves its half-texel term out.
        math::Matrix4 t{};
        // After the division by w, x from -1 to 1 becomes 0 to 1 and y is flipped, each moved by
        // half a texel. For a map 640 wide the shift is 0.5 / 640, about 0.00078, so the left edge
        // lands at 0.00078.
        t(0, 0) = 0.5f;
        t(1, 1) = -0.5f;
        t(2, 2) = 1;
        t(3, 0) = 0.5f + (frame.zMapWidth ? 0.5f / static_cast<float>(frame.zMapWidth) : 0);
        t(3, 1) = 0.5f + (frame.zMapHeight ? 0.5f / static_cast<float>(frame.zMapHeight) : 0);
        t(3, 3) = 1;
        const math::Matrix4 toZMap = Product(wvp, t);
        // Fills c26 to c29 without entering them in the record, so these registers must not be
        // looked up there.
        if (!vs->SetMatrix(26, toZMap.m))
            return false;
    }
    if (p.Edge && !vs->SetVector(30, frame.sceneFloat1, frame.farClip, frame.sceneFloat2, 0))
        return false;
    if (p.nVertexOperation)
        return SetBoneConstants(draw);
    return true;
}

bool CShader::SetBoneConstants(const CDrawParam& draw)
{
    if (!currentVertex_ || !draw.boneMatrices || !draw.bonePalette)
        return false;
    const std::vector<std::uint32_t>& palette = *draw.bonePalette;
    const std::vector<math::Matrix4>& bones = *draw.boneMatrices;
    // An empty palette succeeds without sending, so the bone registers keep their contents.
    if (palette.empty())
        return true;
    if (palette.size() > static_cast<std::size_t>(kMaxBonePairs))
        return false;
    RegisterBlock<2 * kMaxBonePairs> pairs;
    // The position in the palette, not the bone number, picks the registers: a palette of 7 and 3
    // puts bone 7 into c32-c33 and bone 3 into c34-c35.
    for (const std::uint32_t bone : palette) {
        const math::Matrix4* matrix = PaletteMatrix(bones, bone);
        if (!matrix)
            return false;
        const math::Matrix4& m = *matrix;
        const math::Quaternion q = math::QuaternionFromMatrix(m);
        const float tx = m(3, 0), ty = m(3, 1), tz = m(3, 2);
        pairs.Append(q.x, q.y, q.z, q.w);
        // The second register is half the product of the translation and q, which makes the pair a
        // dual quaternion. Without rotation q is (0, 0, 0, 1), and a translation of (2, 0, 0)
        // gives (1, 0, 0, 0). The pair can carry rotation and translation only, so scaling in a
        // bone matrix is not passed on.
        pairs.Append(0.5f * (q.w * tx + q.z * ty - q.y * tz), 0.5f * (q.w * ty - q.z * tx + q.x * tz),
                     0.5f * (q.w * tz + q.y * tx - q.x * ty), -0.5f * (q.x * tx + q.y * ty + q.z * tz));
    }
    // Sent for each skinned draw, because the register record ends at c31.
    return currentVertex_->SetFloatArray(kBoneRegister, pairs.values, pairs.count);
}

bool CShader::SetPixelConstants(const CDrawParam& draw, const ShaderFrameInputs& frame, ShaderKey key)
{
    IPixelShader* ps = currentPixel_;
    if (!ps)
        return false;
    const CShaderParam p = CShaderParam::FromKey(key);
    const auto light = [&frame](int i) { return frame.lights && i < frame.lightCount ? frame.lights[i] : 0.0f; };
    math::Vector3 direction{light(8), light(9), light(10)};
    math::NormalizeVector3(direction);
    RegisterBlock<8> block;
    // Negated, so c0 points against the direction stored in entries 8 to 10.
    block.Append(-direction.x, -direction.y, -direction.z, 0);                                              // c0
    block.Append(light(11), light(12), light(13), 0);                                                       // c1
    block.Append(light(14), light(15), light(16), 0);                                                       // c2
    block.Append(light(17), light(18), light(19), 0);                                                       // c3
    block.Append(light(0), light(1), light(2), light(3));                                                   // c4
    // With entries 5, 6 and 7 at 3, 2 and 4, the last three values are 6, 12 and 0.5; an entry 7
    // of 0 makes the ratio 0.
    block.Append(light(3) * light(4), light(5) * light(6), light(5) * light(7), Ratio(light(6), light(7))); // c5
    block.Append(frame.camera.x, frame.camera.y, frame.camera.z, frame.farClip);                            // c6
    block.Append(draw.sevenFactors[0], draw.sevenFactors[1], draw.sevenFactors[2], draw.sevenFactors[3]);   // c7
    // Unlike the vertex block, this one has the same eight rows for any key. The registers from c8
    // on depend on the key and are sent without consulting the record.
    if (!pixelRegisters_.Holds(0, block.values, 8)) {
        if (!ps->SetFloatArray(0, block.values, 8))
            return false;
        pixelRegisters_.Keep(0, block.values, 8);
    }
    // Bump mapping and grayscale share c8, so either one is enough to send it.
    if ((p.nBumpMode > 0 || p.Grayscale) &&
        !ps->SetVector(8, draw.twoFactors[0], draw.twoFactors[1], draw.grayscale, 0))
        return false;
    if (p.nShadowMode && !ps->SetVector(9, frame.sceneFactor, 0, 0, 0))
        return false;
    // The last value scales the power to the table's maximum of 32: a power of 8 gives 0.25.
    if (p.nSpecularMode &&
        !ps->SetVector(10, draw.sevenFactors[4], draw.sevenFactors[5], draw.sevenFactors[6],
                       draw.specularPower / maxSpecularPower_))
        return false;
    const float width = frame.state.softFogEdgeWidth;
    // A width of 4 sends 4 and 0.25; a width of 0 sends two zeros.
    if (p.nSoftFogEdge && !ps->SetVector(11, width, Reciprocal(width), 0, 0))
        return false;
    if (p.Edge && !ps->SetVector(12, frame.sceneFloatPairs[0], frame.sceneFloatPairs[1], frame.sceneFloatPairs[2], 0))
        return false;
    return true;
}

bool CShader::SetTextures(const CDrawParam& draw)
{
    // The index is the stage, so the order is fixed by what the shaders sample. Stage 5 stays
    // unused here, and stage 6 is left to the Z map that ApplyKeys binds. A null entry is skipped,
    // which leaves the stage's earlier binding in place.
    ITexture* const stages[8] = {draw.texture,
                                 draw.lightMapTexture,
                                 draw.normalMapTexture,
                                 draw.secondLayerTexture,
                                 draw.secondLayerNormalMap,
                                 nullptr,
                                 nullptr,
                                 specularTable_.GetTexture()};
    for (int stage = 0; stage < 8; ++stage)
        if (stages[stage] && !stages[stage]->SetToStage(stage))
            return false;
    return true;
}

} // namespace sealengine
