/*
 * Turns polygon data into meshes that draw ranges of one shared vertex and index buffer.
 * CMeshList::Create chooses materials, makes a CMesh for each poly mesh that has faces, and
 * gathers the vertices; the index writers then emit the indices in the same mesh order. For a
 * frame, the Apply methods and UpdateUVScroll set colours, alpha, texture frame and scroll, and
 * SetDrawParams hands over buffers, matrices and switches. CMesh::Draw tests the pass, collects
 * all this in a CDrawParam and submits it. Meshes point into the polygon data and the material
 * list, so both must outlive them.
 */
#include "engine3d/render3d/mesh.h"

#include <algorithm>
#include <cmath>

#include "base/interfaces/i_graph_engine.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/key_track.h"
#include "engine3d/model/motion.h"
#include "engine3d/model/poly_data.h"
#include "engine3d/model/poly_mesh.h"
#include "engine3d/render3d/material.h"
#include "engine3d/render3d/renderer.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

// The device texture's address serves as the key, so meshes sharing a texture get equal keys. The
// flag picks the current animation frame's texture, otherwise the light map; no material or no
// texture gives 0.
std::uintptr_t CMesh::GetSortKey(bool indexed)
{
    if (!material)
        return 0;
    const CSurfaceTexture* texture =
        indexed ? GetTextureOrFirst(material->frameTextures, textureFrame) : material->lightMap.Get();
    return reinterpret_cast<std::uintptr_t>(texture ? texture->GetTexture() : nullptr);
}

bool CMesh::Init(CMaterial* m, CMaterial* s, const std::vector<CPolyFace>& faces, std::int32_t indexStart,
                 const CPolyData& data, bool skinnedDrawable, const CPolyMesh* mesh)
{
    uScroll = vScroll = 0.0f;
    boundsValid = false;
    facePack.Clear();
    // Cleared before the arguments are tested, so after a refused call ShouldDraw and
    // UpdateUVScroll find a null polyMesh and do nothing.
    polyMesh = nullptr;
    name.clear();
    if (!m || !mesh)
        return false;
    polyMesh = mesh;
    name = mesh->name;
    secondMaterial = s;
    material = m;
    secondUV = mesh->secondUV;
    secondMaterialFlag = mesh->secondMaterial;
    normalMap = m->HasNormalMap();
    skinned = skinnedDrawable;
    environment = mesh->environment;
    lighting = mesh->lighting;
    noShadowMaking = mesh->noShadowMaking;
    alpha = mesh->alpha;
    // indexStart is where this mesh's indices begin in the shared index buffer.
    if (!facePack.Create(faces, skinned, mesh->usedBones, data, indexStart))
        return ReportSealEngineError("%s", Sjis("フェイスパックの作成に失敗しました"));
    return true;
}

// Speed is in texture widths a second, the time in milliseconds. The result is wrapped into 0 to
// 1: 0.9 moved by 200 ms at speed 1 becomes 1.1 and then 0.1; 0.1 moved by 300 ms at speed -1
// becomes -0.2 and then 0.8. A negative whole number wraps to 1.
float AdvanceScroll(float offset, float elapsedMilliseconds, float speed)
{
    if (speed == 0.0f)
        return offset;
    offset += elapsedMilliseconds * speed * 0.001f;
    // An infinity or NaN would otherwise be carried into every later frame, since adding to it
    // never brings it back.
    if (!std::isfinite(offset))
        return 0.0f;
    if (offset >= 1.0f)
        offset -= std::trunc(offset);
    else if (offset < 0.0f)
        offset = 1.0f - (std::trunc(offset) - offset);
    return offset;
}

void CMesh::UpdateUVScroll(float elapsedMilliseconds)
{
    if (!polyMesh)
        return;
    uScroll = AdvanceScroll(uScroll, elapsedMilliseconds, polyMesh->uvScroll[0]);
    vScroll = AdvanceScroll(vScroll, elapsedMilliseconds, polyMesh->uvScroll[1]);
}

// Opaque meshes go to the default passes and, with edges on, the edge pass. Translucent ones go to
// either the transparent or the additive pass, and also to the depth-only pass if depthPass is
// set. A mesh at alpha 0.5 with additive 1 is thus drawn in the additive pass but not the
// transparent one; a mesh that is not opaque and has alpha 0 is drawn in none.
bool CMesh::IsDrawnInPass(std::int32_t pass) const
{
    const bool opaque = IsOpaque();
    const bool translucent = !opaque && alphaValue > 0.0f;
    const bool additive = polyMesh && polyMesh->additive == 1;
    switch (pass) {
    case kPassEdge: return edgeOn && opaque;
    case kPassDepthOnly: return translucent && depthPass;
    case kPassTransparent: return translucent && !additive;
    case kPassAdditive: return translucent && additive;
    default: return opaque;
    }
}

// Draw and the methods it calls use polyMesh without testing it again, so the null test here has
// to come first.
bool CMesh::ShouldDraw(std::int32_t pass) const
{
    if (facePack.faces.empty() || !polyMesh)
        return false;
    return IsDrawnInPass(pass) && !polyMesh->collision;
}

namespace {

bool ColourPass(std::int32_t pass) { return pass == kPassOpaque || pass == kPassTransparent || pass == kPassAdditive; }

ITexture* DeviceTexture(const CSurfaceTexture* texture) { return texture ? texture->GetTexture() : nullptr; }

// Alpha operation kinds of the graphics engine.
constexpr int kAlphaTextureTimesDiffuse = 5, kAlphaFactorTimesCurrent = 7;
// The alpha test's reference for sprite meshes: cut-outs.
constexpr int kSpriteAlphaReference = 192;

} // namespace

void CMesh::SetTextures(std::int32_t pass, CDrawParam& param) const
{
    if (pass < 0 || pass > kPassAdditive || !material)
        return;
    ITexture* colour = DeviceTexture(GetTextureOrFirst(material->frameTextures, textureFrame));
    // Without a colour texture none of the other layers are set either, and param keeps the values
    // it came with.
    if (!colour)
        return;
    // Outside the three colour passes just the colour texture is bound; the second layer, normal
    // maps and light map are set to null.
    const bool layered = ColourPass(pass);
    param.texture = colour;
    // The second layer follows the same frame number as the first; if it has fewer frames, its
    // first one is used.
    param.secondLayerTexture = layered && secondMaterial
        ? DeviceTexture(GetTextureOrFirst(secondMaterial->frameTextures, textureFrame))
        : nullptr;
    param.normalMapTexture = layered && normalMap ? DeviceTexture(material->normalMap.Get()) : nullptr;
    param.secondLayerNormalMap = layered && secondMaterial ? DeviceTexture(secondMaterial->normalMap.Get()) : nullptr;
    param.words[0] = param.words[1] = 0;
    param.lightMapTexture = layered ? DeviceTexture(material->lightMap.Get()) : nullptr;
}

void CMesh::SetColours(CDrawParam& param, std::int32_t pass) const
{
    const bool own = ColourPass(pass);
    for (int i = 0; i < 4; ++i) {
        // Passes that do not produce colour get the neutral values, multiply by 1 and add 0, so
        // tints have no effect there.
        param.multiplyColour[i] = own ? multiplyColour[i] : 1.0f;
        param.addColour[i] = own ? addColour[i] : 0.0f;
    }
    param.factor = 1.0f;
    param.grayscale = grayscale;
}

bool CMesh::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    // Being skipped is a success: CMeshList::Draw stops at the first false, and the meshes after
    // this one must still get their turn.
    if (!ShouldDraw(pass))
        return true;
    if (!renderer || !engine)
        return false;
    CDrawParam values;
    values.zOutput = pass == kPassZMap;
    // Stays at 1, 1 when there is no second material to take the pair from.
    float secondPair[2] = {1.0f, 1.0f};
    if (secondMaterialFlag && secondMaterial) {
        secondPair[0] = secondMaterial->textureParameters[0];
        secondPair[1] = secondMaterial->textureParameters[1];
    }
    if (!indexBuffer || !indexBuffer->SetIndices() || !vertexBuffer || !vertexBuffer->SetStream())
        return false;
    SetTextures(pass, values);
    SetStates(pass, values.state, *renderer);
    SetColours(values, pass);
    // Must follow SetColours, which resets the factor to 1.
    if (pass == kPassTransparent || pass == kPassAdditive)
        values.factor = alphaValue;

    if (worldMatrix)
        values.worldMatrix = *worldMatrix;
    if (skinned && boneMatrices) {
        values.boneMatrices = boneMatrices;
        // Also tells DrawFaces to pass the face pack's bone palette.
        values.vertexOperation = 1;
    }
    values.skyDome = polyMesh->skyDome;
    values.normalMap = normalMap && normalMappingOn;
    values.twoFactors[0] = polyMesh->parallaxScale;
    values.twoFactors[1] = polyMesh->reliefScale;
    values.environmentMapping = environment;
    values.uvScroll[0] = uScroll;
    values.uvScroll[1] = vScroll;
    // The order is fixed by position: 0 and 1 are the material's pair, 2 and 3 the second
    // material's, 4 to 6 the first three specular values. The fourth specular value travels
    // separately.
    const float factors[7] = {material->textureParameters[0],
                              material->textureParameters[1],
                              secondPair[0],
                              secondPair[1],
                              polyMesh->specularColour[0],
                              polyMesh->specularColour[1],
                              polyMesh->specularColour[2]};
    std::copy(std::begin(factors), std::end(factors), values.sevenFactors);
    values.specularFourth = polyMesh->specularColour[3];
    values.specularPower = polyMesh->specularPower;
    values.lighting = lighting && pass != kPassDepthOnly && pass != kPassZMap;
    values.shadowReceive = shadowOn && polyMesh->drawShadow;
    values.edge = edgeOn && polyMesh->depthWrite;

    return DrawFaces(values, *renderer, *engine);
}

void CMesh::SetStates(std::int32_t pass, CRenderState& state, const CRenderer& renderer) const
{
    for (int stage = 0; stage <= 4; ++stage)
        state.Clamp(stage, false);
    renderer.AddTextureFilters(state, renderer.params.filterKind);
    if (pass == kPassTransparent || pass == kPassAdditive) {
        // The pass blends (by alpha, or added); the alpha is the texture's
        // times the colour's, and times the mesh's own when it has one.
        state.AlphaOperation(0, kAlphaTextureTimesDiffuse);
        if (alphaValue != 1.0f) {
            state.AlphaOperation(1, kAlphaFactorTimesCurrent);
            // Turned into a byte for the top 8 bits: 0.5 gives 127.5, cut to 127, so the factor is
            // 0x7F000000. The cap at 255 matters because a larger number would lose its high bits
            // in the shift; zero and below give 0.
            const float scaled = alphaValue > 0.0f ? std::min(alphaValue * 255.0f, 255.0f) : 0.0f;
            state.TextureFactor(static_cast<std::uint32_t>(scaled) << 24);
        }
    } else if (polyMesh->sprite && pass != kPassZMap) {
        state.AlphaTest(true, kSpriteAlphaReference);
    }
    // Only ever switched off here; otherwise the state's own setting stands.
    if (!polyMesh->depthWrite)
        state.DepthWrite(false);
}

bool CMesh::DrawFaces(CDrawParam& param, CRenderer& renderer, IGraphEngine& engine) const
{
    // The palette belongs to this mesh's face pack, so it is lent just for the skinned case and
    // read through the pointer.
    if (param.vertexOperation)
        param.bonePalette = &facePack.palette;
    if (!renderer.SetupDraw(engine, param))
        return false;
    // The smallest index and the span describe the part of the shared vertex buffer this mesh
    // uses; indexStart and the face count select its triangles.
    return vertexBuffer->DrawIndexedTriangles(0, facePack.smallestVertexIndex, facePack.vertexSpan, facePack.indexStart,
                                              static_cast<int>(facePack.faces.size()));
}

bool CMeshList::Draw(int pass, CRenderer* renderer, IGraphEngine* engine)
{
    for (CMesh* mesh : meshes)
        if (!mesh->Draw(pass, renderer, engine))
            return false;
    return true;
}

void CMeshList::Clear()
{
    for (CMesh* mesh : meshes)
        delete mesh;
    meshes.clear();
    vertices.Clear();
}

// Picks the main material m and the second layer s for a mesh. A container is first replaced by
// its sub-material at subIndex, or by sub-material 0 if that one is missing. With secondFlag, the
// choice starts over from the entry under key: sub-material 0 becomes m and 1 becomes s, so for a
// container holding A and B, subIndex 1 first finds B but the result is m = A, s = B. False means
// there is no main material.
bool CMeshList::ChooseMaterials(const CMaterialList& materials, std::int32_t key, std::int32_t subIndex,
                                bool secondFlag, CMaterial*& m, CMaterial*& s)
{
    s = nullptr;
    m = materials.Find(key);
    if (m && m->container && !m->subMaterials.empty()) {
        if (subIndex >= 0 && static_cast<std::size_t>(subIndex) < m->subMaterials.size() &&
            m->subMaterials[static_cast<std::size_t>(subIndex)])
            m = m->subMaterials[static_cast<std::size_t>(subIndex)];
        else if (m->subMaterials[0])
            m = m->subMaterials[0];
    }
    if (secondFlag) {
        if (m && !m->container) {
            const CMaterial* entry = materials.Find(key);
            // A plain material without sub-materials cannot supply two layers, so the choice
            // fails.
            if (!entry || entry->subMaterials.empty()) {
                m = nullptr;
            } else {
                if (entry->subMaterials.size() >= 2)
                    s = entry->subMaterials[1];
                m = entry->subMaterials[0];
            }
        } else if (m && !m->subMaterials.empty()) {
            // Reached when the chosen material is itself a container, whose own sub-materials then
            // supply the two layers.
            if (m->subMaterials.size() >= 2)
                s = m->subMaterials[1];
            m = m->subMaterials[0];
        }
    }
    return m != nullptr;
}

bool CMeshList::Create(const CPolyData& data, const CMaterialList& materials, bool skinned, bool bounds)
{
    Clear();
    std::int32_t position = 0;
    for (const CPolyMesh* polyMesh : data.meshes) {
        if (!polyMesh)
            return ReportSealEngineError("%s", Sjis("メッシュの取得に失敗しました"));
        // Meshes without faces get no CMesh, so positions in meshes need not match those in
        // data.meshes.
        if (polyMesh->faces.empty())
            continue;
        CMaterial* m = nullptr;
        CMaterial* s = nullptr;
        if (!ChooseMaterials(materials, polyMesh->materialKey, polyMesh->subMaterialIndex, polyMesh->secondMaterial, m,
                             s))
            return ReportSealEngineError(Sjis("メッシュ【 %s 】にマテリアルが存在しません"), polyMesh->name.c_str());
        auto* mesh = new CMesh;
        if (!mesh->Init(m, s, polyMesh->faces, position, data, skinned, polyMesh)) {
            // Not in the list yet, so it is freed here; the meshes made before stay until Clear.
            delete mesh;
            return ReportSealEngineError("%s", Sjis("メッシュの作成に失敗しました"));
        }
        meshes.push_back(mesh);
        // Three indices a face: meshes of 2 and 5 faces start at 0 and 6, and the next one at 21.
        // The index writers walk the meshes in this same order, which is what makes these starts
        // right.
        position += 3 * static_cast<std::int32_t>(polyMesh->faces.size());
    }
    if (bounds)
        ComputeBounds(data);
    // Comes after the loop because it gathers the vertices of all the face packs.
    WriteVertices();
    return true;
}

namespace {

// The position of the corner's vertex record; false when it names none.
bool CornerPosition(const CPolyData& data, const CWriteVertex& corner, math::Vector3& out)
{
    // A corner without a source record becomes -1 and is turned away by the range test below.
    const std::int32_t index = corner.source ? corner.source->vertexIndex : -1;
    if (index < 0 || static_cast<std::size_t>(index) >= data.vertices.size())
        return false;
    const float* p = data.vertices[static_cast<std::size_t>(index)].position;
    out = {p[0], p[1], p[2]};
    return true;
}

// Corners that name no vertex are left out. If none does, the box stays as constructed, with its
// minimum above its maximum, which ComputeCentres tests for.
CClipBox BoxOf(const CPolyData& data, const CMesh& mesh)
{
    CClipBox box;
    math::Vector3 p;
    for (const CFace& face : mesh.facePack.faces)
        for (const CWriteVertex& corner : face.corners)
            if (CornerPosition(data, corner, p))
                box.Extend(p);
    return box;
}

} // namespace

bool CMeshList::ComputeBounds(const CPolyData& data)
{
    for (CMesh* mesh : meshes) {
        mesh->bounds = BoxOf(data, *mesh);
        mesh->boundsValid = true;
    }
    return true;
}

// Sets the point that ComputeDepths transforms, so it has to run first; Create does not call it.
// The centre is the middle of the box, not the average of the vertices: x from -1 to 3 gives 1.
void CMeshList::ComputeCentres(const CPolyData& data)
{
    for (CMesh* mesh : meshes) {
        const CClipBox box = BoxOf(data, *mesh);
        if (box.minimumX > box.maximumX)
            continue; // no corner named a vertex: the centre stays
        mesh->centre[0] = (box.minimumX + box.maximumX) * 0.5f;
        mesh->centre[1] = (box.minimumY + box.maximumY) * 0.5f;
        mesh->centre[2] = (box.minimumZ + box.maximumZ) * 0.5f;
    }
}

void CMeshList::ComputeDepths(const math::Matrix4& matrix)
{
    for (CMesh* mesh : meshes)
        mesh->depth = math::TransformCoord(matrix, {mesh->centre[0], mesh->centre[1], mesh->centre[2]}).z;
}

void CMeshList::WriteVertices()
{
    vertices.Clear();
    for (CMesh* mesh : meshes)
        mesh->facePack.WriteVertices(vertices);
}

bool CMeshList::WriteIndices16(std::uint16_t* destination) const
{
    // All indices are tested before any is written, so a false return leaves the destination
    // untouched. 65535 still fits, 65536 does not. The destination needs room for GetIndexCount
    // entries.
    for (const CMesh* mesh : meshes)
        for (const CFace& face : mesh->facePack.faces)
            for (std::int32_t index : face.vertexIndices)
                if (index < 0 || index > 0xFFFF)
                    return false;
    for (const CMesh* mesh : meshes)
        for (const CFace& face : mesh->facePack.faces)
            for (std::int32_t index : face.vertexIndices)
                *destination++ = static_cast<std::uint16_t>(index);
    return true;
}

// Same order as the 16-bit writer, for meshes whose indices go beyond 65535.
void CMeshList::WriteIndices32(std::uint32_t* destination) const
{
    for (const CMesh* mesh : meshes)
        for (const CFace& face : mesh->facePack.faces)
            for (std::int32_t index : face.vertexIndices)
                *destination++ = static_cast<std::uint32_t>(index);
}

std::int32_t CMeshList::GetIndexCount() const
{
    std::int32_t count = 0;
    for (const CMesh* mesh : meshes)
        count += 3 * static_cast<std::int32_t>(mesh->facePack.faces.size());
    return count;
}

bool CMeshList::HasSecondUV() const
{
    for (const CMesh* mesh : meshes)
        if (mesh->secondUV)
            return true;
    return false;
}

void CMeshList::UpdateUVScroll(float elapsedMilliseconds)
{
    for (CMesh* mesh : meshes)
        mesh->UpdateUVScroll(elapsedMilliseconds);
}

namespace {

// The mesh's track of the set, or null.
template <class Key>
const std::vector<Key>* TrackOf(const std::map<std::string, std::vector<Key>>* tracks, const std::string& name)
{
    // A null result means the motion does not animate this mesh, and the Apply methods then use
    // the object's value alone. Tracks are found by name, so meshes with the same name share one.
    if (!tracks || tracks->empty())
        return nullptr;
    auto found = tracks->find(name);
    return found == tracks->end() ? nullptr : &found->second;
}

} // namespace

void CMeshList::ApplyMulDiffuse(const CMotionData* motion, float time, const float value[4])
{
    for (CMesh* mesh : meshes) {
        const auto* track = TrackOf(motion ? &motion->meshMulDiffuse : nullptr, mesh->name);
        const CFrameMulColor key = track ? GetFrameMulColorAt(*track, time) : CFrameMulColor();
        const float k[4] = {key.r, key.g, key.b, key.a};
        for (int i = 0; i < 4; ++i)
            mesh->multiplyColour[i] = track ? value[i] * k[i] : value[i];
    }
}

void CMeshList::ApplyAddAmbient(const CMotionData* motion, float time, const float value[4])
{
    for (CMesh* mesh : meshes) {
        const auto* track = TrackOf(motion ? &motion->meshAddAmbient : nullptr, mesh->name);
        const CFrameAddColor key = track ? GetFrameAddColorAt(*track, time) : CFrameAddColor();
        const float k[4] = {key.r, key.g, key.b, key.a};
        // Added where the diffuse colour is multiplied: 0.25 with a key of 0.5 gives 0.75, with no
        // upper limit applied here.
        for (int i = 0; i < 4; ++i)
            mesh->addColour[i] = track ? value[i] + k[i] : value[i];
    }
}

void CMeshList::ApplyMulAlpha(const CMotionData* motion, float time, float value)
{
    for (CMesh* mesh : meshes) {
        const auto* track = TrackOf(motion ? &motion->meshMulAlpha : nullptr, mesh->name);
        // The pass choice and HasShadowCaster both depend on this result, so call it before asking
        // them.
        mesh->alphaValue = track ? GetFrameMulAlphaAt(*track, time).a * value : value;
    }
}

void CMeshList::ApplyTextureAnime(const CMotionData* motion, float time)
{
    for (CMesh* mesh : meshes) {
        const auto* track = TrackOf(motion ? &motion->meshTextureAnime : nullptr, mesh->name);
        // Without a track the mesh returns to frame 0 and does not hold the last motion's frame.
        mesh->textureFrame = track ? GetFrameIndexAt(*track, time).index : 0;
    }
}

// All meshes receive the same buffers because each draws just its own range of them. The matrices
// are kept as pointers and read in Draw, so they must stay alive until the drawing is done.
void CMeshList::SetDrawParams(bool depthPass, IVertexBuffer* vertexBuffer, bool normalMapping, bool shadow, bool edge,
                              const math::Matrix4* world, const std::vector<math::Matrix4>* boneMatrices,
                              IIndexBuffer* indexBuffer)
{
    for (CMesh* mesh : meshes) {
        mesh->depthPass = depthPass;
        mesh->vertexBuffer = vertexBuffer;
        mesh->normalMappingOn = normalMapping;
        mesh->shadowOn = shadow;
        mesh->edgeOn = edge;
        mesh->worldMatrix = world;
        mesh->boneMatrices = boneMatrices;
        mesh->indexBuffer = indexBuffer;
    }
}

// Uses the pass test alone, without ShouldDraw's look at faces and collision, so a collision mesh
// can make this true although it is not drawn.
bool CMeshList::IsAnyDrawnInPass(std::int32_t pass) const
{
    for (const CMesh* mesh : meshes)
        if (mesh->IsDrawnInPass(pass))
            return true;
    return false;
}

bool CMeshList::HasShadowCaster() const
{
    // Alpha must be exactly 1, so a mesh stops counting as a caster as soon as it begins to fade,
    // for instance at 0.99.
    for (const CMesh* mesh : meshes)
        if (!mesh->facePack.faces.empty() && !mesh->noShadowMaking && !mesh->alpha && mesh->alphaValue == 1.0f)
            return true;
    return false;
}

} // namespace sealengine
