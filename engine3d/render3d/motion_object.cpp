/*
 * Owns a skinned model's materials, meshes, vertex and index buffers and bone matrices, and draws
 * them in the render passes and as a shadow. Create prepares the data without a graphics engine,
 * and CreateDeviceObjects then makes and fills the buffers and sets created_, which updating and
 * drawing wait for. Each UpdateTransform recomputes the world matrix, depth and caster sphere from
 * the stored placement. SetMeshDrawParams hands the meshes the buffers and matrices that Draw
 * relies on.
 */
#include "engine3d/render3d/motion_object.h"

#include <algorithm>
#include <cmath>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/poly_object.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/vertex_writer.h"

namespace sealengine {

namespace {

math::Matrix4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

// a x b: with row vectors, a applies first.
math::Matrix4 Product(const math::Matrix4& a, const math::Matrix4& b)
{
    // The operands are swapped for MultiplyMatrix. Order matters: a scaling by 2 followed by a
    // move of 3 takes x = 1 to 5, while the reverse order would give 8.
    math::Matrix4 out;
    math::MultiplyMatrix(b, a, out);
    return out;
}

math::Matrix4 Scaling(float x, float y, float z)
{
    math::Matrix4 m = Identity();
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

// Element kinds of the graphics engine.
constexpr std::int32_t kPosition = 1, kNormal = 2, kTangent = 3, kColour = 4, kTexture0 = 6, kTexture1 = 7,
                       kBlendIndices = 9, kBlendWeights = 10;

// Alpha operation and blend kinds of the graphics engine.

} // namespace

// Identity keeps the matrix usable before the first UpdateTransform.
CMotionObject::CMotionObject() : worldMatrix_(Identity()) {}

CMotionObject::~CMotionObject() { Clear(); }

std::int32_t ReleaseReference(CMotionObject* object) { return object ? object->Release() : 0; }

// Stored in the order Y, X, Z, which is how ComputeWorldMatrix indexes the array.
void CMotionObject::SetRotation(float aboutY, float aboutX, float aboutZ)
{
    rotation_[0] = aboutY;
    rotation_[1] = aboutX;
    rotation_[2] = aboutZ;
}

void CMotionObject::SetShadowFlags(bool receive, bool cast)
{
    receiveShadow_ = receive;
    castShadow_ = cast;
}

void CMotionObject::ReleaseBuffers()
{
    // The buffer's device storage is released before the reference to it is dropped. The zeroed
    // count goes with having no vertex buffer.
    if (indexBuffer_)
        indexBuffer_->ReleaseBuffer();
    indexBuffer_.Reset();
    if (vertexBuffer_)
        vertexBuffer_->ReleaseBuffer();
    vertexBuffer_.Reset();
    vertexBufferCount_ = 0;
}

// Meshes go before materials because each mesh points at its materials without owning them.
// Position, rotation, scale and the shadow flags are kept, so a rebuilt object stays where it was
// placed.
void CMotionObject::Clear()
{
    normalLines_.Release();
    ReleaseBuffers();
    secondUV_ = false;
    boneMatrixSet_.clear();
    boneBaseMatrices_.clear();
    meshes_.Clear();
    materials_.Clear();
    casterSphere_ = CSphereVolume();
    debugNormals_ = false;
    polyData_.Reset();
    created_ = false;
}

// The caller must hold its own reference to data, since Clear drops the one kept here before data
// is read. polyData_ is set only near the end, so after a failure it is null and
// CreateDeviceObjects refuses to run.
bool CMotionObject::Create(CPolyData* data, bool debugNormals, CSurfaceTextureManager* manager)
{
    Clear();
    if (!data)
        return false;
    if (!materials_.Create(*data, manager))
        return false;
    if (!meshes_.Create(*data, materials_, true, false))
        return false;
    // Past 65,536 vertices the 16-bit index buffer would name the wrong ones.
    if (meshes_.vertices.GetVertexCount() > kMaxVertices) {
        Clear();
        return false;
    }
    secondUV_ = meshes_.HasSecondUV();
    normalMaps_ = materials_.HasNormalMap();
    rootBone_ = data->FindRootBone();
    // One matrix per bone. UpdateTransform compares this size with the incoming bone matrices and
    // leaves the set untouched when they differ.
    boneMatrixSet_.assign(data->bones.size(), Identity());
    polyData_ = RefPtr<CPolyData>::Share(data);
    debugNormals_ = debugNormals;
    return true;
}

// The order here is the vertex layout: six kinds at least, eight with both tangent and second UV.
// FillVertexBuffer must write with the same two flags, or the data would not line up with the
// declared elements.
std::vector<std::int32_t> CMotionObject::GetVertexElements(bool tangent, bool secondUV)
{
    std::vector<std::int32_t> kinds = {kPosition, kNormal};
    if (tangent)
        kinds.push_back(kTangent);
    kinds.push_back(kColour);
    kinds.push_back(kTexture0);
    if (secondUV)
        kinds.push_back(kTexture1);
    kinds.push_back(kBlendIndices);
    kinds.push_back(kBlendWeights);
    return kinds;
}

bool CMotionObject::CreateVertexBuffer(IGraphEngine& engine)
{
    const int count = meshes_.vertices.GetVertexCount();
    if (count == 0)
        return true;
    if (vertexBuffer_)
        vertexBuffer_->ReleaseBuffer();
    vertexBuffer_.Reset(); // before the new one is made
    vertexBufferCount_ = 0;
    vertexBuffer_.Reset(engine.CreateVertexBuffer());
    if (!vertexBuffer_)
        return false;
    const std::vector<std::int32_t> kinds = GetVertexElements(normalMaps_, secondUV_);
    if (!vertexBuffer_->Create(count, kinds.data(), static_cast<int>(kinds.size()), false))
        return false;
    // Recorded only once Create has succeeded, so a buffer whose creation failed keeps a count of
    // 0 and FillVertexBuffer turns it down.
    vertexBufferCount_ = count;
    return true;
}

bool CMotionObject::CreateIndexBuffer(IGraphEngine& engine)
{
    if (indexBuffer_)
        indexBuffer_->ReleaseBuffer();
    indexBuffer_.Reset(); // before the new one is made
    indexBuffer_.Reset(engine.CreateIndexBuffer());
    if (!indexBuffer_)
        return false;
    return indexBuffer_->Create(meshes_.GetIndexCount(), false);
}

bool CMotionObject::FillVertexBuffer()
{
    if (!vertexBuffer_ || !polyData_)
        return false;
    const int count = meshes_.vertices.GetVertexCount();
    // The buffer holds the vertices it was made for; a list that grew since
    // would run past its end.
    if (count != vertexBufferCount_)
        return false;
    auto* memory = static_cast<std::uint8_t*>(vertexBuffer_->Lock());
    if (!memory)
        return false;
    WriteVertexFormat format;
    // These flags are the ones CreateVertexBuffer passed to GetVertexElements, so the written
    // vertex matches the declared one.
    format.secondUV = secondUV_;
    format.tangent = normalMaps_;
    format.skinned = true;
    WriteVertexArrays arrays;
    arrays.positions = &polyData_->vertices;
    arrays.normals = &polyData_->normals;
    arrays.tangents = &polyData_->tangents;
    // Size in bytes, vertex count times the size of one vertex in this format, which bounds what
    // the writer may fill.
    const std::size_t capacity = static_cast<std::size_t>(count) * static_cast<std::size_t>(GetWriteVertexSize(format));
    const bool written = meshes_.vertices.WriteVertices(memory, capacity, arrays, format) != nullptr;
    // Unlocked even when writing failed, so the buffer is never left locked; success needs both
    // steps.
    const bool unlocked = vertexBuffer_->Unlock();
    return written && unlocked;
}

bool CMotionObject::FillIndexBuffer()
{
    if (!indexBuffer_)
        return false;
    // Never more indices than the buffer was made for.
    if (indexBuffer_->GetIndexCount() < meshes_.GetIndexCount())
        return false;
    auto* memory = static_cast<std::uint16_t*>(indexBuffer_->Lock());
    if (!memory)
        return false;
    // Fails when an index does not fit 16 bits; the buffer is still unlocked before that is
    // reported.
    const bool written = meshes_.WriteIndices16(memory);
    const bool unlocked = indexBuffer_->Unlock();
    return written && unlocked;
}

// Both buffers must exist before either is filled, and created_ is set only when everything has
// succeeded. After a failure it can be called again, as the buffers are released and made anew.
bool CMotionObject::CreateDeviceObjects(IGraphEngine* engine)
{
    if (!engine || !polyData_)
        return false;
    if (!CreateVertexBuffer(*engine) || !CreateIndexBuffer(*engine) || !FillVertexBuffer() || !FillIndexBuffer())
        return false;
    if (debugNormals_ && !normalLines_.Create(engine, static_cast<int>(polyData_->normals.size())))
        return false;
    created_ = true;
    return true;
}

void CMotionObject::ComputeBoneMatrixSet(const std::vector<math::Matrix4>& boneMatrices)
{
    // Base matrices that are absent or differ in number cannot be paired with the bones, so
    // identity is used and the vertices keep their stored pose.
    if (boneBaseMatrices_.size() != boneMatrices.size()) {
        std::fill(boneMatrixSet_.begin(), boneMatrixSet_.end(), Identity());
        return;
    }
    boneMatrixSet_.resize(boneMatrices.size());
    // The base matrix applies first, then the bone's current one.
    for (std::size_t i = 0; i < boneMatrices.size(); ++i)
        boneMatrixSet_[i] = Product(boneBaseMatrices_[i], boneMatrices[i]);
}

math::Matrix4 CMotionObject::ComputeWorldMatrix(const math::Vector3& position, const float rotation[3],
                                                const math::Vector3& scale)
{
    math::Matrix4 aboutY, aboutX, aboutZ;
    math::MakeRotationYMatrix(aboutY, rotation[0]);
    math::MakeRotationXMatrix(aboutX, rotation[1]);
    math::SetRotationZMatrix(aboutZ, rotation[2]);
    // Scale, then the turns about Y, X and Z, then the move, so the model turns about its own
    // origin. With scale 2, no rotation and position (10, 0, 0), the point (1, 0, 0) lands at (12,
    // 0, 0).
    math::Matrix4 m = Scaling(scale.x, scale.y, scale.z);
    m = Product(m, aboutY);
    m = Product(m, aboutX);
    m = Product(m, aboutZ);
    return Product(m, math::MatrixTranslation(position));
}

// Encloses the bones' origins in world space, not the vertices; the margin has to cover the mesh
// around them. It reads worldMatrix_, which must already be up to date.
void CMotionObject::ComputeBoundingSphere(const std::vector<math::Matrix4>& boneMatrices, float margin)
{
    // No bones bound nothing: the box around no points has no middle.
    if (boneMatrices.empty()) {
        casterSphere_ = CSphereVolume();
        return;
    }
    math::Vector3 low{0, 0, 0}, high{0, 0, 0};
    for (std::size_t i = 0; i < boneMatrices.size(); ++i) {
        const math::Vector3 p = math::TransformCoord(Product(boneMatrices[i], worldMatrix_), {0, 0, 0});
        // The first point seeds both corners; starting from zero would pull the world origin into
        // the box.
        if (i == 0) {
            low = high = p;
            continue;
        }
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    casterSphere_.centre = {(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
    const float hx = (high.x - low.x) * 0.5f, hy = (high.y - low.y) * 0.5f, hz = (high.z - low.z) * 0.5f;
    // Half the box's diagonal plus the scaled margin. Corners (0, 0, 0) and (2, 4, 4) have half
    // sides 1, 2, 2 and so a half diagonal of 3; scale 2 with margin 0.5 adds 1, giving radius 4.
    // Only the x scale counts.
    casterSphere_.radius = std::sqrt(hx * hx + hy * hy + hz * hz) + scale_.x * margin;
}

bool CMotionObject::UpdateTransform(const std::vector<math::Matrix4>& boneMatrices, const math::Matrix4& view,
                                    float elapsedMilliseconds, float margin, std::int32_t shadowMode)
{
    // Not an error: the object may be updated before its device objects exist, and then nothing is
    // computed.
    if (!created_ || !vertexBuffer_ || !vertexBuffer_->IsCreated())
        return true;
    meshes_.UpdateUVScroll(elapsedMilliseconds);
    // With a differing bone count the previous matrix set stays in use and the debug normals are
    // not updated.
    const bool countsMatch = boneMatrixSet_.size() == boneMatrices.size();
    if (countsMatch)
        ComputeBoneMatrixSet(boneMatrices);
    // Refills a buffer that reports itself as not filled, since Draw skips an object whose vertex
    // buffer is in that state.
    if (!vertexBuffer_->IsFilled() && !FillVertexBuffer())
        return false;
    if (indexBuffer_ && !indexBuffer_->IsFilled() && !FillIndexBuffer())
        return false;

    worldMatrix_ = ComputeWorldMatrix(position_, rotation_, scale_);
    // The depth is that of the model's origin in view space, one value for the whole object.
    depth_ = math::TransformCoord(view, position_).z;
    rootBonePosition_ = {0, 0, 0};
    // The root bone index may be negative or past the incoming bones; the position then stays at
    // the model's origin.
    if (rootBone_ >= 0 && static_cast<std::size_t>(rootBone_) < boneMatrices.size())
        rootBonePosition_ = math::TransformCoord(boneMatrices[static_cast<std::size_t>(rootBone_)], {0, 0, 0});

    if (!castShadow_) {
        casterSphere_ = CSphereVolume();
    } else if (shadowMode > 2) {
        ComputeBoundingSphere(boneMatrices, margin);
    } else {
        // The centre sits above the root bone at a height equal to the radius, so the sphere
        // touches the model's ground plane. With radius 3, root bone (1, 5, 2), scale 2 and no
        // other placement, the local centre (1, 3, 2) becomes (2, 6, 4) and the radius 6.
        casterSphere_.centre =
            math::TransformCoord(worldMatrix_, {rootBonePosition_.x, shadowSphereRadius_, rootBonePosition_.z});
        casterSphere_.radius = scale_.x * shadowSphereRadius_;
    }

    // A model without normal records has no line buffer to fill.
    if (debugNormals_ && countsMatch && !polyData_->normals.empty() &&
        !normalLines_.Update(*polyData_.Get(), boneMatrixSet_))
        return false;
    return true;
}

void CMotionObject::SetMeshDrawParams()
{
    // The matrices are passed by address, so the meshes follow later updates, and the buffers as
    // plain pointers. Call this again after the buffers are remade.
    meshes_.SetDrawParams(true, vertexBuffer_.Get(), normalMaps_, receiveShadow_, edge_, &worldMatrix_, &boneMatrixSet_,
                          indexBuffer_.Get());
}

bool CMotionObject::IsTransparent()
{
    // One transparent mesh is enough to make the whole object count as transparent.
    for (CMesh* mesh : meshes_.meshes)
        if (mesh->IsTransparent())
            return true;
    return false;
}

std::uintptr_t CMotionObject::GetSortKey(bool indexed)
{
    // The first mesh with a nonzero key decides for the whole object; 0 means that none has one.
    for (CMesh* mesh : meshes_.meshes)
        if (const std::uintptr_t key = mesh->GetSortKey(indexed))
            return key;
    return 0;
}

bool CMotionObject::IsReady()
{
    // More than a check: it binds the index buffer and the vertex stream, which the indexed draws
    // that follow depend on.
    return indexBuffer_ && vertexBuffer_ && indexBuffer_->SetIndices() && vertexBuffer_->SetStream();
}

bool CMotionObject::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    // Having nothing to draw in this pass, or not being ready yet, counts as success; false is
    // kept for real failures.
    if (pass < kPassOpaque || pass > kPassAdditive || !created_ || !materials_.IsReady() || !vertexBuffer_ ||
        !vertexBuffer_->IsCreated() || !vertexBuffer_->IsFilled() || !meshes_.IsAnyDrawnInPass(pass))
        return true;
    if (!engine || !renderer)
        return false;
    if (!indexBuffer_ || !IsReady() || !meshes_.Draw(pass, renderer, engine))
        return false;
    // Tied to a single pass so that the lines are not drawn again in the others.
    if (pass == kPassOpaque && debugNormals_ && !normalLines_.Draw(renderer, engine, worldMatrix_))
        return false;
    return true;
}

bool CMotionObject::DrawShadowCasterDisc(IShadowCasterTarget& caster, const math::Matrix4& casterMatrix)
{
    return caster.DrawCaster(casterMatrix);
}

bool CMotionObject::DrawShadowCasters(IShadowCasterTarget& caster)
{
    for (const CMesh* mesh : meshes_.meshes) {
        // Skips meshes without faces, those set to make no shadow and transparent ones, so an
        // alphaValue of 0.5 casts nothing here.
        if (mesh->facePack.faces.empty() || mesh->noShadowMaking || mesh->alpha || mesh->alphaValue != 1.0f)
            continue;
        const CFacePack& pack = mesh->facePack;
        // Set up per mesh, because each pack has its own palette choosing from the shared bone
        // matrices.
        if (!caster.RenderCaster(worldMatrix_, mesh->skinned, &boneMatrixSet_, &pack.palette))
            return false;
        if (!vertexBuffer_->DrawIndexedTriangles(0, pack.smallestVertexIndex, pack.vertexSpan, pack.indexStart,
                                                 static_cast<int>(pack.faces.size())))
            return false;
    }
    return true;
}

bool CMotionObject::DrawShadow(IShadowCasterTarget* caster, std::int32_t shadowMode)
{
    // Checked before the caster, so a missing caster is a failure only when there is a shadow to
    // draw.
    if (!created_ || !materials_.IsReady() || !vertexBuffer_ || !vertexBuffer_->IsCreated() ||
        !vertexBuffer_->IsFilled() || !castShadow_ || !meshes_.HasShadowCaster())
        return true;
    if (!caster)
        return false;
    if (shadowMode > 2) {
        if (!indexBuffer_ || !IsReady())
            return false;
        return DrawShadowCasters(*caster);
    }
    // Scaled by the radius and moved over the root bone to the same centre UpdateTransform gives
    // the sphere, then taken to the world. With radius 3 and root bone x = 1, z = 2, the point (1,
    // 0, 0) goes to (3, 0, 0) and then (4, 3, 2) before the world matrix applies.
    const float r = shadowSphereRadius_;
    const math::Matrix4 disc =
        Product(Product(Scaling(r, r, r), math::MatrixTranslation({rootBonePosition_.x, r, rootBonePosition_.z})),
                worldMatrix_);
    return DrawShadowCasterDisc(*caster, disc);
}

} // namespace sealengine
