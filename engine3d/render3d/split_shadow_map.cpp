/*
 * Draws shadow casters into a depth map seen from the light and derives the matrices with which
 * receivers look that map up. A frame calls SetShared, then Fit, then BeginPass, RenderCaster or
 * DrawCaster for the casters, and EndPass, which blurs the result. Both fits end in
 * SetLightMatrices, so the matrix the casters are drawn with and the one for sampling come from
 * the same fit. CShadowMap borrows the engine and the shader manager and holds its device objects
 * from Create to Release; CSplitShadowMap owns the maps and rebuilds them.
 */
#include "engine3d/render3d/split_shadow_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/interfaces/i_graph_engine.h"
#include "base/math/matrix_quaternion.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/camera.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/shader_key.h"
#include "engine3d/render3d/shader_manager.h"
#include "platform/text/sjis.h"

using platform::text::Sjis;

namespace sealengine {

namespace {

constexpr int kFormatG16R16F = 3;
constexpr int kBlurTaps = 5;
// 4096 >> 12 is 1, so a higher level could not make the map any smaller.
constexpr int kMaxSizeLevel = 12;

math::Matrix4 Identity()
{
    math::Matrix4 m{};
    // Steps of five land on the diagonal of the 4x4 matrix: 0, 5, 10 and 15.
    for (int i = 0; i < 16; i += 5)
        m.m[i] = 1.0f;
    return m;
}

// a·b: with row vectors, a applies first.
math::Matrix4 Product(const math::Matrix4& a, const math::Matrix4& b)
{
    math::Matrix4 out;
    math::MultiplyMatrix(b, a, out);
    return out;
}

math::Vector3 Cross(const math::Vector3& a, const math::Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

math::Vector3 Normalised(math::Vector3 v)
{
    math::NormalizeVector3(v);
    return v;
}

math::Vector3 Add(const math::Vector3& a, const math::Vector3& b, float scale = 1.0f)
{
    return {a.x + b.x * scale, a.y + b.y * scale, a.z + b.z * scale};
}

bool IsZero(const math::Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// A unit vector across v; the light and the camera may line up, and a look-at
// along a zero up vector has no basis.
math::Vector3 AnyPerpendicular(const math::Vector3& v)
{
    // The axis must not be nearly parallel to v, or the cross product would vanish. For v = (0,
    // -1, 0) the x axis is taken, and the two products give (0, 0, 1) and then (1, 0, 0).
    const math::Vector3 axis = std::fabs(v.y) < 0.9f ? math::Vector3{0, 1, 0} : math::Vector3{1, 0, 0};
    return Normalised(Cross(Cross(v, axis), v));
}

void AppendRegister(std::vector<float>& block, float x, float y, float z, float w)
{
    block.insert(block.end(), {x, y, z, w});
}

} // namespace

bool CShadowMap::Create(int sizeLevel)
{
    // Lets Create run again on a map that already has buffers, and puts the light matrices back to
    // identity for the SetLightMatrices call below.
    Release();
    // A level from a script or a saved scene may be anything; shifting by it
    // unclamped is undefined or gives an empty map.
    sizeLevel_ = std::clamp(sizeLevel, 0, kMaxSizeLevel);
    width_ = height_ = std::max(4096 >> sizeLevel_, 1);
    blur_.SetShaderManager(shaders_);
    if (!engine_ || !shadow_.Create(0, width_, height_, kFormatG16R16F, true, engine_) ||
        !blur_.Create(kFormatG16R16F, width_, height_, kBlurTaps, engine_, true, false)) {
        Release();
        return ReportSealEngineError("%s", Sjis("シャドウマップ用バッファの作成に失敗しました"));
    }
    if (shaders_) {
        plainCaster_ = shaders_->GetVertexShader(kShadowCasterVertexKey);
        blendedCaster_ = shaders_->GetVertexShader(kShadowCasterBlendVertexKey);
        shadowPixel_ = shaders_->GetPixelShader(kShadowPixelKey);
    }
    if (!plainCaster_ || !blendedCaster_ || !shadowPixel_) {
        Release();
        return ReportSealEngineError("%s", Sjis("シャドウマップ描画用シェーダの読み込みに失敗しました"));
    }
    // Takes clip space to texture space: x from -1..1 to 0..1, y flipped because texture rows run
    // downwards, and both moved by half a texel. At width 1024, x = -1 lands on 0.5 / 1024, the
    // centre of the first texel.
    textureBias_ = Identity();
    textureBias_(0, 0) = 0.5f;
    textureBias_(1, 1) = -0.5f;
    textureBias_(3, 0) = 0.5f + 0.5f / static_cast<float>(width_);
    textureBias_(3, 1) = 0.5f + 0.5f / static_cast<float>(height_);
    // Derives the combined matrices again with the new bias; with both inputs at identity,
    // lightTexture_ equals textureBias_ until the first Fit.
    SetLightMatrices(lightView_, lightProjection_);

    viewport_.Reset(engine_->CreateViewport());
    discVertices_.Reset(engine_->CreateVertexBuffer());
    discIndices_.Reset(engine_->CreateIndexBuffer());
    const std::int32_t position = 1;
    if (!viewport_ || !discVertices_ || !discIndices_ ||
        !discVertices_->Create(kDiscSegments + 1, &position, 1, true) ||
        !discIndices_->Create(kDiscSegments * 3, false) || !WriteDisc()) {
        Release();
        return false;
    }
    if (!debugSprite_.Create(engine_, 0, 0, kDebugSpriteSize, kDebugSpriteSize, 1, 1)) {
        Release();
        return ReportSealEngineError("%s", Sjis("シャドウマップデバッグ用スプライト等の作成に失敗しました"));
    }
    created_ = true;
    return true;
}

// Also runs from the destructor and after a failed step of Create, so it has to cope with a
// half-built map. An open pass is ended first, while its target still exists. The margin, the
// shared record and the size are kept.
void CShadowMap::Release()
{
    if (passActive_)
        shadow_.End();
    passActive_ = false;
    currentCaster_ = nullptr;
    plainCaster_.Reset();
    blendedCaster_.Reset();
    shadowPixel_.Reset();
    viewport_.Reset();
    discVertices_.Reset();
    discIndices_.Reset();
    debugSprite_.Release();
    blur_.Release();
    shadow_.Release();
    lightView_ = lightProjection_ = lightViewProjection_ = lightTexture_ = textureBias_ = Identity();
    created_ = false;
}

// Fills both buffers with a unit disc in the plane y = 0: 32 rim vertices of three floats each,
// then the centre as vertex 32. Vertex 8, for example, has the angle pi / 2 and lies at (1, 0, 0).
bool CShadowMap::WriteDisc()
{
    auto* vertices = static_cast<float*>(discVertices_->Lock());
    if (!vertices)
        return false;
    constexpr float kPi = 3.14159265358979f;
    for (int i = 0; i < kDiscSegments; ++i) {
        const float angle = static_cast<float>(i) * 2 * kPi / kDiscSegments;
        vertices[3 * i] = std::sin(angle);
        vertices[3 * i + 1] = 0;
        vertices[3 * i + 2] = std::cos(angle);
    }
    std::fill(vertices + 3 * kDiscSegments, vertices + 3 * kDiscSegments + 3, 0.0f);
    if (!discVertices_->Unlock())
        return false;
    auto* indices = static_cast<std::uint16_t*>(discIndices_->Lock());
    if (!indices)
        return false;
    for (int i = 0; i < kDiscSegments; ++i) {
        indices[3 * i] = static_cast<std::uint16_t>(i);
        // The modulo closes the fan: the last triangle is 31, 0, 32.
        indices[3 * i + 1] = static_cast<std::uint16_t>((i + 1) % kDiscSegments);
        indices[3 * i + 2] = kDiscSegments;
    }
    return discIndices_->Unlock();
}

bool CShadowMap::Refresh()
{
    if (!created_)
        return false;
    if (!debugSprite_.Refresh(engine_))
        return false;
    // One emptied buffer is enough to rewrite both, since WriteDisc always fills the pair.
    if ((!discVertices_->IsFilled() || !discIndices_->IsFilled()) && !WriteDisc())
        return false;
    return blur_.RefreshSprite(engine_);
}

// The light direction is normalised here because both fits use it as a step of length 1; the
// camera's forward vector is normalised where it is used. The projection is held only as a
// pointer, so it must still exist when a camera slice is fitted.
void CShadowMap::SetShared(const ShadowSharedRecord& shared)
{
    shared_ = shared;
    math::NormalizeVector3(shared_.lightDirection);
}

void CShadowMap::SetLightMatrices(const math::Matrix4& view, const math::Matrix4& projection)
{
    lightView_ = view;
    lightProjection_ = projection;
    lightViewProjection_ = Product(view, projection);
    lightTexture_ = Product(lightViewProjection_, textureBias_);
}

// An unknown kind returns before anything changes. The depths are recorded for both kinds, but
// only the camera slice is shaped by them.
bool CShadowMap::Fit(int fittingKind, const CSphereVolumeList& casters, float nearDepth, float farDepth)
{
    if (fittingKind != 0 && fittingKind != 1)
        return false;
    nearDepth_ = nearDepth;
    farDepth_ = farDepth;
    if (fittingKind == 0)
        FitSphere(casters);
    else
        FitCameraSlice(nearDepth, farDepth);
    return true;
}

// Builds an orthographic light view around the casters' bounding sphere. The camera's forward
// vector only turns the map about the light axis; when the two are parallel the cross products
// vanish and another up vector is needed.
void CShadowMap::FitSphere(const CSphereVolumeList& casters)
{
    const math::Vector3 forward = Normalised(shared_.cameraForward);
    const math::Vector3 light = IsZero(shared_.lightDirection) ? math::Vector3{0, -1, 0} : shared_.lightDirection;
    const math::Vector3 right = Normalised(Cross(forward, light));
    math::Vector3 up = Normalised(Cross(light, right));
    if (IsZero(up))
        up = AnyPerpendicular(light);

    const CSphereVolume bound = casters.GetBoundingSphere();
    // Three percent of slack keeps the outermost casters off the map's border, and the fallback of
    // 0.1 avoids dividing by zero below.
    const float radius = bound.radius * 1.03f > 0 ? bound.radius * 1.03f : 0.1f;
    const math::Matrix4 lookAt = math::MatrixLookAt(Add(bound.centre, light, -radius), bound.centre, up);

    // Depth is fitted to the casters themselves, which is often tighter than the bounding sphere;
    // starting from reversed extremes lets the first caster set both ends.
    float nearZ = std::numeric_limits<float>::max(), farZ = -std::numeric_limits<float>::max();
    for (const CSphereVolume& s : casters.Spheres()) {
        const float z = math::TransformCoord(lookAt, s.centre).z;
        nearZ = std::min(nearZ, z - s.radius);
        farZ = std::max(farZ, z + s.radius);
    }
    // Without casters, or with only points, the depth range would be empty:
    // take the bounding sphere's own.
    if (!(farZ > nearZ)) {
        nearZ = 0;
        farZ = 2 * radius;
    }
    // Moves the nearest caster to depth 0 and leaves a tenth spare behind the farthest. With
    // depths 2 to 12 the scale is 1 / 11, so the far end lands on 10 / 11, about 0.91.
    math::Matrix4 translate = Identity();
    translate(3, 2) = -nearZ;
    math::Matrix4 scale = Identity();
    scale(0, 0) = 1 / radius;
    scale(1, 1) = 1 / radius;
    scale(2, 2) = 1 / ((farZ - nearZ) * 1.1f);
    // The scaling goes into the view matrix and the projection stays identity, so LightView() is
    // not a pure rigid transform after this fit.
    SetLightMatrices(Product(Product(lookAt, translate), scale), Identity());
}

// Fits a perspective whose axis lies across the light, along the camera's view, so that parts of
// the slice near the camera get more of the map. In the light's frame y follows the up vector,
// which is the camera's forward direction made perpendicular to the light, and z follows the
// light.
void CShadowMap::FitCameraSlice(float nearDepth, float farDepth)
{
    const math::Vector3 light = IsZero(shared_.lightDirection) ? math::Vector3{0, -1, 0} : shared_.lightDirection;
    const math::Vector3 forward = Normalised(shared_.cameraForward);
    math::Vector3 up = Normalised(Cross(Cross(light, forward), light));
    if (IsZero(up))
        up = AnyPerpendicular(light);
    const math::Vector3& camera = shared_.cameraPosition;
    const math::Matrix4 firstLook = math::MatrixLookAt(camera, Add(camera, light), up);

    math::Matrix4 toWorld = Identity();
    const math::Matrix4 projection = shared_.projection ? shared_.projection->matrix : Identity();
    // The inverse of view times projection brings corners given in projected coordinates back to
    // world space.
    math::TryInvertMatrix4(toWorld, Product(shared_.view, projection));
    math::Vector3 corners[8];
    math::Vector3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max()};
    math::Vector3 high{-low.x, -low.y, -low.z};
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: i = 5 is binary 101, so x = 1, y = -1 and the far
        // depth.
        const math::Vector3 projected{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? farDepth : nearDepth};
        corners[i] = math::TransformCoord(toWorld, projected);
        const math::Vector3 p = math::TransformCoord(firstLook, corners[i]);
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const float margin = margin_;
    math::Matrix4 fromFirst = Identity();
    math::TryInvertMatrix4(fromFirst, firstLook);
    // Places the second eye in the middle of the slice in x and z, and the margin before its
    // lowest y. A larger margin moves the eye away and flattens the perspective.
    const math::Vector3 eye =
        math::TransformCoord(fromFirst, {(low.x + high.x) / 2, low.y - margin, (low.z + high.z) / 2});
    // Direction and up are unchanged, so only the origin moves: the slice's y now runs from the
    // margin to its extent plus the margin.
    const math::Matrix4 secondLook = math::MatrixLookAt(eye, Add(eye, light), up);
    const float n = margin;
    // A flat slice would divide by a zero depth range.
    const float f = std::max(high.y - low.y + margin, n + 1e-4f);

    float hx = 0, hz = 0;
    for (const math::Vector3& corner : corners) {
        const math::Vector3 p = math::TransformCoord(secondLook, corner);
        // A corner on the eye's plane (margin 0) bounds nothing.
        if (p.y <= 1e-6f)
            continue;
        // After the division by y the steepest corner must land on 1: x = 3 at y = 6 needs hx of
        // at least 0.5.
        hx = std::max(hx, std::fabs(p.x / p.y));
        hz = std::max(hz, std::fabs(p.z / p.y));
    }
    // Reached when no corner gave a usable slope; 1 keeps the reciprocals below finite. The
    // negated test also catches NaN.
    if (!(hx > 0) || !std::isfinite(hx))
        hx = 1;
    if (!(hz > 0) || !std::isfinite(hz))
        hz = 1;

    // The w output is y, so y is the axis of the divide and goes to 0..1. With n = 2 and f = 8, y
    // = 2 gives (16 - 16) / 6 = 0, and y = 8 gives (64 - 16) / 6 / 8 = 1.
    math::Matrix4 perspective{};
    perspective(0, 0) = 1 / hx;
    perspective(1, 1) = f / (f - n);
    perspective(1, 3) = 1;
    perspective(2, 2) = 1 / hz;
    perspective(3, 1) = -f * n / (f - n);
    // Stretches y from 0..1 to the clip range -1..1 and squeezes z from -1..1 into the depth range
    // 0..1.
    math::Matrix4 remap{};
    remap(0, 0) = 1;
    remap(1, 1) = 2;
    remap(2, 2) = 0.5f;
    remap(3, 1) = -1;
    remap(3, 2) = 0.5f;
    remap(3, 3) = 1;
    SetLightMatrices(secondLook, Product(perspective, remap));
}

bool CShadowMap::BeginPass()
{
    if (!shadowPixel_ || !shadow_.IsCreated() || passActive_)
        return false;
    if (!shadow_.Begin())
        return false;
    // Set as soon as the target has begun: if the pixel shader then fails, the result is false but
    // the pass is open and EndPass is still due.
    passActive_ = true;
    // White and depth 1 stand for the far end, so texels that no caster covers cast no shadow.
    engine_->ClearTargetAndDepth(0xFFFFFFFFu, 1.0f);
    ApplyRenderState(*engine_, ShadowPassState());
    return shadowPixel_->SetShader();
}

// Forgets the current caster shader before clearing its constants, so the next RenderCaster sets a
// shader again even if the clearing fails. Without a current shader there is nothing to do and the
// result is true.
bool CShadowMap::EndCasterShader()
{
    IVertexShader* current = currentCaster_;
    currentCaster_ = nullptr;
    return !current || current->ClearConstantCache();
}

bool CShadowMap::RenderCaster(const math::Matrix4& world, bool blended, const std::vector<math::Matrix4>* boneMatrices,
                              const std::vector<std::uint32_t>* palette)
{
    if (!passActive_)
        return false;
    // The shader stays set across casters of the same kind and is changed only when plain and
    // blended ones alternate, so sorting casters by kind saves switches.
    if (currentCaster_ && currentBlended_ != blended && !EndCasterShader())
        return false;
    if (!currentCaster_) {
        IVertexShader* shader = blended ? blendedCaster_.Get() : plainCaster_.Get();
        if (!shader || !shader->SetShader())
            return false;
        currentCaster_ = shader;
        currentBlended_ = blended;
    }
    const math::Matrix4 toMap = Product(world, lightViewProjection_);
    if (!blended)
        return currentCaster_->SetMatrix(0, toMap.m);

    static const std::vector<math::Matrix4> kNoBones;
    const std::vector<math::Matrix4>& bones = boneMatrices ? *boneMatrices : kNoBones;
    const std::size_t slots = palette ? palette->size() : 0;
    // Four matrix registers and two per slot must fit into 256: 126 slots fill them exactly, 4 +
    // 252.
    if (slots > static_cast<std::size_t>(kMaxCasterBones))
        return false;
    std::vector<float> block;
    block.reserve(16 + slots * 8);
    // Each register takes one column of the matrix, so with row vectors one dot product per
    // register yields one output coordinate.
    for (int c = 0; c < 4; ++c)
        AppendRegister(block, toMap(0, c), toMap(1, c), toMap(2, c), toMap(3, c));
    for (std::size_t i = 0; i < slots; ++i) {
        const math::Matrix4* matrix = PaletteMatrix(bones, (*palette)[i]);
        if (!matrix)
            return false;
        const math::Matrix4& m = *matrix;
        // Each slot becomes a dual quaternion: the rotation q, then a second part that carries the
        // translation. Without rotation, q = (0, 0, 0, 1), a translation of (2, 0, 0) gives (1, 0,
        // 0, 0), half the translation.
        const math::Quaternion q = math::QuaternionFromMatrix(m);
        const float tx = m(3, 0), ty = m(3, 1), tz = m(3, 2);
        AppendRegister(block, q.x, q.y, q.z, q.w);
        // ½ (0, t) q
        AppendRegister(block, 0.5f * (q.w * tx + q.z * ty - q.y * tz), 0.5f * (q.w * ty - q.z * tx + q.x * tz),
                       0.5f * (q.w * tz + q.y * tx - q.x * ty), -0.5f * (q.x * tx + q.y * ty + q.z * tz));
    }
    // The count is in registers of four floats: 10 slots make 96 floats, or 24 registers.
    return currentCaster_->SetFloatArray(0, block.data(), static_cast<int>(block.size() / 4));
}

// A map without disc buffers counts as having nothing to draw, not as a failure. Otherwise
// RenderCaster must come before the draw call, as it sets the shader and the matrix, and it
// refuses outside a pass.
bool CShadowMap::DrawCaster(const math::Matrix4& world)
{
    if (!discVertices_ || !discIndices_)
        return true;
    return discVertices_->SetStream() && discIndices_->SetIndices() && RenderCaster(world, false, nullptr, nullptr) &&
        discVertices_->DrawIndexedTriangles(0, 0, kDiscSegments + 1, 0, kDiscSegments);
}

bool CShadowMap::EndPass()
{
    bool ok = EndCasterShader();
    // The call stands before "&& ok" so that it runs even after an earlier failure; the same holds
    // for ending the target and for the blur below.
    ok = (!shadowPixel_ || shadowPixel_->ClearConstantCache()) && ok;
    if (!passActive_)
        return false;
    ok = shadow_.End() && ok;
    passActive_ = false;
    return blur_.Blur(engine_, shadow_.GetTexture(), width_, height_) && ok;
}

bool CShadowMap::DrawDebugSprite()
{
    IRenderTexture* texture = shadow_.GetTexture();
    if (!created_ || !texture)
        return false;
    ApplyRenderState(*engine_, CRenderState().DepthTest(false).DepthWrite(false).ColourOperation(0, 1));
    bool ok = texture->SetToStage(0) &&
        ApplyScreenSpriteShader(*engine_, false, 0xFFFFFFFFu, engine_->GetViewWidth(), engine_->GetViewHeight()) &&
        debugSprite_.Draw();
    // Unbound even when drawing failed, since this texture is the render target of the next shadow
    // pass.
    ok = texture->RemoveFromStage(0) && ok;
    return ok;
}

bool CSplitShadowMap::Recreate(int sizeLevel, IGraphEngine* engine, CShaderManager* shaders)
{
    // The old maps go first, so a failure leaves the list empty. The counter rises for failed
    // attempts too, while sizeLevel_ changes only on success.
    Release();
    ++recreated_;
    auto map = std::make_unique<CShadowMap>(engine);
    // Must precede Create, which takes the caster shaders from the manager and fails without them.
    map->SetShaderManager(shaders);
    if (!map->Create(sizeLevel))
        return false;
    maps_.push_back(std::move(map));
    sizeLevel_ = sizeLevel;
    return true;
}

void CSplitShadowMap::Release() { maps_.clear(); }

bool CSplitShadowMap::Refresh()
{
    for (auto& map : maps_)
        if (!map->Refresh())
            return false;
    return true;
}

// Any index outside the list gives null. The map stays owned here, so the pointer is valid only
// until Release or Recreate.
CShadowMap* CSplitShadowMap::Get(int index) const
{
    return index >= 0 && index < GetCount() ? maps_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Stops at the first map that fails; an empty list succeeds.
bool CSplitShadowMap::DrawDebugSprites()
{
    for (auto& map : maps_)
        if (!map->DrawDebugSprite())
            return false;
    return true;
}

} // namespace sealengine
