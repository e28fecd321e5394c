/*
 * Builds and draws two debugging aids: the posed normals of a skinned model as lines, and a
 * translucent sphere that shows a volume. CDebugNormal gets a buffer for a number of normals, has
 * it refilled on the CPU by Update for each pose, and draws nothing until one fill has succeeded.
 * CSphere writes the same unit geometry in Create and, if the buffers have lost it, in SetVolume;
 * otherwise only its world matrix changes. Both pass their placement to the renderer through a
 * CDrawParam, so the vertices themselves stay free of the world matrix.
 */
#include "engine3d/render3d/debug_draw.h"

#include <algorithm>
#include <cmath>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"
#include "engine3d/render3d/renderer.h"
#include "engine3d/render3d/sphere_volume.h"

namespace sealengine {
namespace {

constexpr float kPi = 3.1415927f;
// The arrays passed to the vertex buffers list these in the field order of the matching Vertex
// struct; a changed struct needs a changed array.
constexpr std::int32_t kPositionElement = 1, kNormalElement = 2, kColourElement = 4;

// The bone's matrix, or null (the identity) for a bone the set lacks.
const math::Matrix4* BoneMatrix(const std::vector<math::Matrix4>& bones, std::int32_t bone)
{
    return bone >= 0 && std::size_t(bone) < bones.size() ? &bones[std::size_t(bone)] : nullptr;
}

// Multiplies a row vector by the upper 3x3 block only. The fourth row, the translation, is left
// out because a normal is a direction; a scale in the matrix does change the length, so the
// callers normalise the result.
math::Vector3 Rotate(const math::Vector3& v, const math::Matrix4* m)
{
    if (!m)
        return v;
    const math::Matrix4& r = *m;
    return {v.x * r(0, 0) + v.y * r(1, 0) + v.z * r(2, 0), v.x * r(0, 1) + v.y * r(1, 1) + v.z * r(2, 1),
            v.x * r(0, 2) + v.y * r(1, 2) + v.z * r(2, 2)};
}

math::Vector3 Transform(const math::Vector3& p, const math::Matrix4* m) { return m ? math::TransformCoord(*m, p) : p; }

math::Vector3 Normalised(math::Vector3 v)
{
    math::NormalizeVector3(v);
    return v;
}

// The influences a vertex names: as many as it has both bones and weights for.
std::size_t InfluenceCount(const PolyVertexRecord& vertex)
{
    return std::min(vertex.boneIndices.size(), vertex.weights.size());
}

} // namespace

CDebugNormal::~CDebugNormal() { Release(); }

void CDebugNormal::Release()
{
    buffer_.Reset();
    filled_ = false;
}

bool CDebugNormal::Create(IGraphEngine* engine, int normalCount)
{
    Release();
    if (normalCount <= 0)
        return true;
    return CreateBuffer(engine, normalCount);
}

bool CDebugNormal::CreateBuffer(IGraphEngine* engine, int normalCount)
{
    if (!engine || normalCount > (1 << 30))
        return false;
    buffer_.Reset(engine->CreateVertexBuffer());
    if (!buffer_)
        return false;
    const std::int32_t kinds[] = {kPositionElement, kColourElement};
    if (!buffer_->Create(2 * normalCount, kinds, 2, true)) {
        Release();
        return false;
    }
    return true;
}

math::Vector3 CDebugNormal::GetSkinnedNormal(const CPolyData& data, std::size_t record,
                                             const std::vector<math::Matrix4>& boneMatrices)
{
    if (record >= data.normals.size())
        return {0, 0, 0};
    const PolyNormalRecord& n = data.normals[record];
    const math::Vector3 normal{n.normal[0], n.normal[1], n.normal[2]};
    const std::int32_t index = n.vertexIndex;
    // Without a valid vertex there are no bones to follow, so the normal keeps its unposed
    // direction.
    if (index < 0 || std::size_t(index) >= data.vertices.size())
        return Normalised(normal);
    const PolyVertexRecord& vertex = data.vertices[std::size_t(index)];
    const std::size_t count = InfluenceCount(vertex);
    // A lone bone counts fully, whatever weight is stored with it.
    if (count == 1)
        return Normalised(Rotate(normal, BoneMatrix(boneMatrices, vertex.boneIndices[0])));
    math::Vector3 sum{0, 0, 0};
    for (std::size_t b = 0; b < count; ++b) {
        // Each rotated normal is brought to unit length before weighting, so a bone with a scale
        // gains no extra influence. Two bones of weight 0.5 that turn the normal to (1,0,0) and
        // (0,1,0) sum to (0.5,0.5,0), which becomes about (0.707,0.707,0) at the end.
        const math::Vector3 v = Normalised(Rotate(normal, BoneMatrix(boneMatrices, vertex.boneIndices[b])));
        const float w = vertex.weights[b];
        sum = {sum.x + w * v.x, sum.y + w * v.y, sum.z + w * v.z};
    }
    return Normalised(sum);
}

math::Vector3 CDebugNormal::GetSkinnedPosition(const PolyVertexRecord& vertex,
                                               const std::vector<math::Matrix4>& boneMatrices)
{
    const math::Vector3 position{vertex.position[0], vertex.position[1], vertex.position[2]};
    const std::size_t count = InfluenceCount(vertex);
    if (count == 1)
        return Transform(position, BoneMatrix(boneMatrices, vertex.boneIndices[0]));
    math::Vector3 sum{0, 0, 0};
    for (std::size_t b = 0; b < count; ++b) {
        const math::Vector3 p = Transform(position, BoneMatrix(boneMatrices, vertex.boneIndices[b]));
        const float w = vertex.weights[b];
        sum = {sum.x + w * p.x, sum.y + w * p.y, sum.z + w * p.z};
    }
    // The sum is not divided by the total weight, so the weights are expected to add up to 1. A
    // vertex with no influences ends at the origin.
    return sum;
}

bool CDebugNormal::Update(const CPolyData& data, const std::vector<math::Matrix4>& boneMatrices)
{
    if (!buffer_)
        return false;
    if (data.normals.empty())
        return true;
    auto* out = static_cast<Vertex*>(buffer_->Lock());
    if (!out)
        return false;
    // Never more lines than the buffer was made for.
    const std::size_t lines = std::min(data.normals.size(), std::size_t(std::max(buffer_->GetVertexCount(), 0)) / 2);
    // A buffer of 10 vertices takes 5 lines even if the model has 8 normals. A normal that names
    // no valid vertex starts at the origin.
    for (std::size_t i = 0; i < lines; ++i) {
        const math::Vector3 n = GetSkinnedNormal(data, i, boneMatrices);
        const std::int32_t index = data.normals[i].vertexIndex;
        const math::Vector3 p = index >= 0 && std::size_t(index) < data.vertices.size()
            ? GetSkinnedPosition(data.vertices[std::size_t(index)], boneMatrices)
            : math::Vector3{0, 0, 0};
        out[2 * i] = {p.x, p.y, p.z, kStartColour};
        out[2 * i + 1] = {p.x + kLength * n.x, p.y + kLength * n.y, p.z + kLength * n.z, kEndColour};
    }
    if (!buffer_->Unlock())
        return false;
    // Set only after the unlock, since Draw takes this flag as the sign that there are lines to
    // show.
    filled_ = true;
    return true;
}

bool CDebugNormal::Draw(CRenderer* renderer, IGraphEngine* engine, const math::Matrix4& world)
{
    // Lines that are not ready count as nothing to draw, not as a failure, so this test precedes
    // the one for the arguments.
    if (!filled_ || !buffer_ || !buffer_->IsCreated())
        return true;
    if (!renderer || !engine)
        return false;
    CDrawParam param; // the opaque pass's states: depth tested and written
    param.worldMatrix = world;
    for (int i = 0; i < 4; ++i)
        param.multiplyColour[i] = param.addColour[i] = 1.0f;
    param.factor = 1.0f;
    return buffer_->SetStream() && renderer->SetupDraw(*engine, param) && buffer_->DrawLines();
}

CSphere::~CSphere() { Release(); }

void CSphere::Release()
{
    indices_.Reset();
    vertices_.Reset();
    created_ = false;
}

bool CSphere::Create(IGraphEngine* engine)
{
    Release();
    // Set before the buffers are made, because both counts derive from them: 16 rings of 16
    // segments give 14 * 16 + 2 = 226 vertices and 14 * 16 * 6 = 1344 indices.
    rings_ = kRings;
    segments_ = kSegments;
    if (!engine || !CreateVertexBuffer(engine) || !FillVertices() || !CreateIndexBuffer(engine) || !FillIndices())
        return false;
    // Draw checks this flag, so a sphere whose second buffer failed is not drawn although the
    // first one exists.
    created_ = true;
    return true;
}

bool CSphere::CreateVertexBuffer(IGraphEngine* engine)
{
    vertices_.Reset(engine->CreateVertexBuffer());
    const std::int32_t kinds[] = {kPositionElement, kNormalElement, kColourElement};
    return vertices_ && vertices_->Create(VertexCount(), kinds, 3, false);
}

bool CSphere::FillVertices()
{
    if (!vertices_ || vertices_->GetVertexCount() < VertexCount())
        return false;
    auto* out = static_cast<Vertex*>(vertices_->Lock());
    if (!out)
        return false;
    int v = 0;
    out[v++] = {0, 1, 0, 0, 1, 0, kColour};
    // The poles count as rings 0 and 15 and are single vertices, which leaves rings 1 to 14 for
    // this loop, 180 / 15 = 12 degrees apart.
    for (int i = 1; i <= rings_ - 2; ++i) {
        const float theta = float(i) / float(rings_ - 1) * 180.0f * kPi / 180.0f;
        // This is the sine of theta, which is not negative between 0 and 180 degrees; the max
        // keeps a rounding error from giving the root a negative argument.
        const float c = std::cos(theta), s = std::sqrt(std::max(0.0f, 1.0f - c * c));
        for (int j = 0; j < segments_; ++j) {
            const float phi = float(j) * 360.0f / float(segments_) * kPi / 180.0f;
            const math::Vector3 p{std::sin(phi) * s, c, std::cos(phi) * s};
            const math::Vector3 n = Normalised(p);
            out[v++] = {p.x, p.y, p.z, n.x, n.y, n.z, kColour};
        }
    }
    // By now v is 1 + 14 * 16 = 225, the last vertex, which FillIndices addresses as V - 1.
    out[v] = {0, -1, 0, 0, -1, 0, kColour};
    return vertices_->Unlock();
}

bool CSphere::CreateIndexBuffer(IGraphEngine* engine)
{
    indices_.Reset(engine->CreateIndexBuffer());
    return indices_ && indices_->Create(IndexCount(), false);
}

bool CSphere::FillIndices()
{
    if (!indices_ || indices_->GetIndexCount() < IndexCount())
        return false;
    auto* out = static_cast<std::uint16_t*>(indices_->Lock());
    if (!out)
        return false;
    const int S = segments_, V = VertexCount();
    int k = 0;
    auto triangle = [&](int a, int b, int c) {
        out[k++] = std::uint16_t(a);
        out[k++] = std::uint16_t(b);
        out[k++] = std::uint16_t(c);
    };
    // The top cap joins the pole to the first ring, vertices 1 to 16. The modulo closes the
    // circle: the last triangle is (0, 16, 1).
    for (int j = 0; j < S; ++j)
        triangle(0, j + 1, (j + 1) % S + 1);
    // Fourteen rings have 13 bands between them, so i runs from 0 to 12. Each quad splits into two
    // triangles; the first one gives (1, 17, 18) and (1, 18, 2).
    for (int i = 0; i <= rings_ - 4; ++i) {
        const int a = i * S + 1, b = (i + 1) * S + 1;
        for (int j = 0; j < S; ++j) {
            triangle(a + j, b + j, b + (j + 1) % S);
            triangle(a + j, b + (j + 1) % S, a + (j + 1) % S);
        }
    }
    // The first vertex of the last ring, 226 - 16 - 1 = 209. The bottom cap names the next vertex
    // before the current one, which keeps its winding the same as in the other triangles.
    const int c = V - S - 1;
    for (int j = 0; j < S; ++j)
        triangle(c + (j + 1) % S, c + j, V - 1);
    return indices_->Unlock();
}

bool CSphere::SetVolume(const CSphereVolume& volume)
{
    if (vertices_ && !vertices_->IsFilled() && !FillVertices())
        return false;
    if (indices_ && !indices_->IsFilled() && !FillIndices())
        return false;
    const float r = volume.radius;
    world_ = math::MatrixTranslation(volume.centre);
    // Only the diagonal changes, so the translation is not scaled: with radius 2 and centre
    // (5,0,0) the point (1,0,0) lands on (7,0,0).
    world_(0, 0) = world_(1, 1) = world_(2, 2) = r;
    return true;
}

bool CSphere::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    // The other passes get true as well, because having nothing to draw there is no error.
    if (pass != kPassTransparent || !vertices_ || !indices_ || !created_)
        return true;
    if (!renderer || !engine)
        return false;
    CDrawParam param; // the transparent pass's states: blended by alpha, depth tested, not written
    param.worldMatrix = world_;
    param.factor = 0.5f;
    return renderer->SetupDraw(*engine, param) && vertices_->SetStream() && indices_->SetIndices() &&
        vertices_->DrawIndexedTriangles(0, 0, vertices_->GetVertexCount(), 0, indices_->GetIndexCount() / 3);
}

} // namespace sealengine
