/*
 * Turns shared polygon data into materials, meshes and one pair of device buffers, then places and
 * draws them. Create builds the lists and settles the layout flags; CreateDeviceObjects needs both
 * and sets ready last. After that UpdateTransform refills lost buffers and works out the world
 * matrix and depths, SetMeshDrawParams hands these to the meshes, and Draw or DrawShadow issues
 * the calls. The layout flags choose both the buffer's elements and the format written into it, so
 * the two must change together. An object that is not ready counts as nothing to draw, not as a
 * failure.
 */
#include "engine3d/render3d/poly_object.h"

#include <algorithm>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/render3d/renderer.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// Vertex element kinds of the graphics engine.
enum : std::int32_t {
    kElementPosition = 1,
    kElementNormal = 2,
    kElementTangent = 3,
    kElementColour = 4,
    kElementExtra = 5,
    kElementUV1 = 6,
    kElementUV2 = 7,
    kElementUV3 = 8,
};

math::Matrix4 IdentityMatrix()
{
    math::Matrix4 m{};
    // The diagonal of the flat array sits at 0, 5, 10 and 15, hence the step of 5.
    for (int i = 0; i < 16; i += 5)
        m.m[i] = 1.0f;
    return m;
}

} // namespace

CPolyObject::CPolyObject() : rotation(IdentityMatrix()), world(IdentityMatrix()) {}

CPolyObject::~CPolyObject() { Clear(); }

bool CPolyObject::Create(CPolyData* data, bool bounds, CSurfaceTextureManager* textures)
{
    // Clearing first also drops ready, so after a failed Create the draw methods skip the object.
    Clear();
    if (!data)
        return ReportSealEngineError("%s", Sjis("マテリアルリストの作成に失敗しました"));
    // Materials come before meshes because the mesh list is built against them.
    if (!materials.Create(*data, textures))
        return ReportSealEngineError("%s", Sjis("マテリアルリストの作成に失敗しました"));
    if (!meshes.Create(*data, materials, false, bounds))
        return ReportSealEngineError("%s", Sjis("メッシュリストの作成に失敗しました"));
    secondUV = meshes.HasSecondUV();
    normalMap = materials.HasNormalMap();
    // All meshes share one vertex buffer, so a single mesh with the flag widens the vertices of
    // every mesh.
    secondMaterial = std::any_of(meshes.meshes.begin(), meshes.meshes.end(),
                                 [](const CMesh* mesh) { return mesh->secondMaterialFlag; });
    meshes.ComputeCentres(*data);
    // The data is kept because FillVertexBuffer reads it again whenever the device has lost the
    // contents.
    polyData = RefPtr<CPolyData>::Share(data);
    return true;
}

// Drops what Create and the device steps made; position, rotation, scale and colours stay as the
// caller set them.
void CPolyObject::Clear()
{
    indexBuffer.Reset();
    vertexBuffer.Reset();
    secondUV = false;
    polyData.Reset();
    meshes.Clear();
    materials.Clear();
    ready = false;
}

// With no flag set this gives 1, 2, 4, 6; with all three it gives 1 to 8. The second material adds
// two kinds, 5 and 8, on either side of the second UV.
std::vector<std::int32_t> CPolyObject::GetVertexElements() const
{
    std::vector<std::int32_t> kinds{kElementPosition, kElementNormal};
    if (normalMap)
        kinds.push_back(kElementTangent);
    kinds.push_back(kElementColour);
    if (secondMaterial)
        kinds.push_back(kElementExtra);
    kinds.push_back(kElementUV1);
    if (secondUV)
        kinds.push_back(kElementUV2);
    if (secondMaterial)
        kinds.push_back(kElementUV3);
    return kinds;
}

bool CPolyObject::CreateDeviceObjects(IGraphEngine* engine)
{
    ready = false;
    // Both buffers are made before either is filled, and the first failure stops the chain with
    // ready still false.
    if (!CreateVertexBuffer(engine) || !CreateIndexBuffer(engine) || !FillVertexBuffer() || !FillIndexBuffer())
        return false;
    ready = true;
    return true;
}

bool CPolyObject::CreateVertexBuffer(IGraphEngine* engine)
{
    const int count = meshes.vertices.GetVertexCount();
    if (count <= 0)
        return true;
    vertexBuffer.Reset(); // before the new one is made
    if (!engine)
        return false;
    vertexBuffer.Reset(engine->CreateVertexBuffer());
    if (!vertexBuffer)
        return false;
    const std::vector<std::int32_t> kinds = GetVertexElements();
    return vertexBuffer->Create(count, kinds.data(), static_cast<int>(kinds.size()), false);
}

bool CPolyObject::CreateIndexBuffer(IGraphEngine* engine)
{
    indexBuffer.Reset(); // before the new one is made
    if (!engine)
        return false;
    indexBuffer.Reset(engine->CreateIndexBuffer());
    if (!indexBuffer)
        return false;
    return indexBuffer->Create(meshes.GetIndexCount(), meshes.vertices.NeedsIndex32());
}

bool CPolyObject::FillVertexBuffer()
{
    if (!vertexBuffer || !polyData)
        return false;
    // These are the flags GetVertexElements reads; if they changed between creation and filling,
    // the written stride would no longer match the buffer.
    const WriteVertexFormat format{secondUV, normalMap, secondMaterial, false};
    // The buffer was made for its own count: never write past it, even if
    // the vertex list has changed since.
    const int capacity = std::max(vertexBuffer->GetVertexCount(), 0);
    auto* memory = static_cast<std::uint8_t*>(vertexBuffer->Lock());
    if (!memory)
        return false;
    const WriteVertexArrays arrays{&polyData->vertices, &polyData->normals, &polyData->tangents};
    // The limit is in bytes: room for 100 vertices of 32 bytes gives 3200. The clamp of the count
    // to zero keeps a negative one from turning into a huge size.
    const std::uint8_t* end = meshes.vertices.WriteVertices(
        memory, static_cast<std::size_t>(capacity) * static_cast<std::size_t>(GetWriteVertexSize(format)), arrays,
        format);
    // Unlocks before the result is looked at, so a failed write does not leave the buffer locked.
    const bool unlocked = vertexBuffer->Unlock();
    return end && unlocked;
}

bool CPolyObject::FillIndexBuffer()
{
    if (!indexBuffer)
        return false;
    const int count = meshes.GetIndexCount();
    if (indexBuffer->GetIndexCount() < count)
        return false; // the list no longer fits the buffer it was made for
    void* memory = indexBuffer->Lock();
    if (!memory)
        return false;
    bool written = true;
    // The buffer's own width decides, not the mesh list's present need. Only the 16-bit writer
    // reports a result.
    if (indexBuffer->Is16Bit())
        written = meshes.WriteIndices16(static_cast<std::uint16_t*>(memory));
    else
        meshes.WriteIndices32(static_cast<std::uint32_t*>(memory));
    const bool unlocked = indexBuffer->Unlock();
    return written && unlocked;
}

// Vectors are rows, so the order is scale, rotation, translation. With scale 2, no rotation and
// position x = 10, a vertex at x = 1 lands at 12; translating first would give 22.
math::Matrix4 CPolyObject::ComputeWorldMatrix() const
{
    math::Matrix4 result = IdentityMatrix();
    result(0, 0) = scale[0];
    result(1, 1) = scale[1];
    result(2, 2) = scale[2];
    math::MultiplyMatrix4(result, rotation);
    math::Matrix4 translation = IdentityMatrix();
    translation(3, 0) = position[0];
    translation(3, 1) = position[1];
    translation(3, 2) = position[2];
    math::MultiplyMatrix4(result, translation);
    return result;
}

bool CPolyObject::UpdateTransform(const math::Matrix4& view, float elapsedMilliseconds)
{
    if (!ready || !vertexBuffer || !vertexBuffer->IsCreated())
        return true;
    meshes.UpdateUVScroll(elapsedMilliseconds);
    // A lost buffer is refilled here, before drawing, since BuffersFilled would otherwise make
    // Draw skip the object.
    if (!vertexBuffer->IsFilled() && !FillVertexBuffer())
        return false;
    if (indexBuffer && !indexBuffer->IsFilled() && !FillIndexBuffer())
        return false;
    world = ComputeWorldMatrix();
    const float x = position[0], y = position[1], z = position[2];
    // The object's position as a row vector through the view matrix; only the z and w columns
    // matter for the depth.
    const float viewZ = x * view(0, 2) + y * view(1, 2) + z * view(2, 2) + view(3, 2);
    const float viewW = x * view(0, 3) + y * view(1, 3) + z * view(2, 3) + view(3, 3);
    // A w of 0 cannot be divided by and a w of 1 changes nothing, so both keep z as it is. With z
    // = 30 and w = 2 the depth is 15.
    depth = viewW != 0.0f && viewW != 1.0f ? viewZ / viewW : viewZ;
    // Works on a copy because the multiplication overwrites its first argument, and world is still
    // needed for drawing.
    math::Matrix4 worldView = world;
    math::MultiplyMatrix4(worldView, view);
    meshes.ComputeDepths(worldView);
    return true;
}

// Overwrites each mesh's colours and alpha with the object's. DrawShadowCasters reads that alpha,
// so a change to alphaValue reaches the shadow only after this has run.
void CPolyObject::SetMeshDrawParams(bool depthPass)
{
    for (CMesh* mesh : meshes.meshes) {
        std::copy(std::begin(multiplyColour), std::end(multiplyColour), mesh->multiplyColour);
        std::copy(std::begin(addColour), std::end(addColour), mesh->addColour);
        mesh->alphaValue = alphaValue;
        mesh->textureFrame = 0;
    }
    meshes.SetDrawParams(depthPass, vertexBuffer.Get(), normalMap, shadow, edge, &world, nullptr, indexBuffer.Get());
}

bool CPolyObject::BuffersFilled()
{
    // Lost indices would draw garbage as surely as lost vertices.
    return vertexBuffer && vertexBuffer->IsCreated() && vertexBuffer->IsFilled() &&
        (!indexBuffer || indexBuffer->IsFilled());
}

void CPolyObject::AddToDrawList(CDrawInstanceList& list)
{
    if (!ready || !materials.IsReady() || !BuffersFilled())
        return;
    for (CMesh* mesh : meshes.meshes)
        if (!mesh->facePack.faces.empty())
            list.Add(mesh);
}

// Does the binding itself rather than just asking: indices first, then the vertex stream, which is
// not set if the indices fail.
bool CPolyObject::IsBound()
{
    return indexBuffer && indexBuffer->SetIndices() && vertexBuffer && vertexBuffer->SetStream();
}

bool CPolyObject::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    // Nothing to draw is a success; only a missing engine or renderer, a failed binding or a
    // failed draw gives false.
    if (pass < 0 || pass >= kPassCount || !ready || !materials.IsReady() || !BuffersFilled() ||
        !meshes.IsAnyDrawnInPass(pass))
        return true;
    if (!engine || !renderer || !IsBound())
        return false;
    // Its own depth first: the depth-only pass's record around it.
    if (pass == kPassTransparent || pass == kPassAdditive) {
        // The transparent and additive records write no depth, so the object's depth has to be
        // laid down separately.
        renderer->BeginPass(*engine, kPassDepthOnly);
        const bool depthDrawn = meshes.Draw(kPassDepthOnly, renderer, engine);
        // The pass is ended before the result is checked, so a failed depth draw still closes it.
        renderer->EndPass(*engine, kPassDepthOnly);
        if (!depthDrawn)
            return false;
    }
    return meshes.Draw(pass, renderer, engine);
}

bool CPolyObject::IsTransparent()
{
    return std::any_of(meshes.meshes.begin(), meshes.meshes.end(), [](CMesh* mesh) { return mesh->IsTransparent(); });
}

std::uintptr_t CPolyObject::GetSortKey(bool indexed)
{
    for (CMesh* mesh : meshes.meshes)
        if (const std::uintptr_t key = mesh->GetSortKey(indexed))
            return key;
    return 0;
}

bool CPolyObject::DrawShadow(IShadowCasterTarget* caster)
{
    // Tested before the caster, so a null target fails only when there is a shadow to draw.
    if (!ready || !materials.IsReady() || !BuffersFilled() || !shadowCasting || !meshes.HasShadowCaster())
        return true;
    if (!caster)
        return false;
    if (!IsBound())
        return false;
    return DrawShadowCasters(*caster);
}

bool CPolyObject::DrawShadowCasters(IShadowCasterTarget& caster)
{
    for (const CMesh* mesh : meshes.meshes) {
        // The comparison is exact: a mesh at alpha 0.99 already casts no shadow.
        if (mesh->facePack.faces.empty() || mesh->noShadowMaking || mesh->alpha || mesh->alphaValue != 1.0f)
            continue;
        // Must precede this mesh's draw, as it sets the constants the draw uses. No bone matrices
        // are passed.
        if (!caster.RenderCaster(world, mesh->skinned, nullptr, &mesh->facePack.palette))
            return false;
        const CFacePack& pack = mesh->facePack;
        // Draws from the buffers IsBound set, limited to this mesh's vertex range; the last
        // argument counts faces, not indices.
        if (!vertexBuffer->DrawIndexedTriangles(0, pack.smallestVertexIndex, pack.vertexSpan, pack.indexStart,
                                                static_cast<int>(pack.faces.size())))
            return false;
    }
    return true;
}

} // namespace sealengine
