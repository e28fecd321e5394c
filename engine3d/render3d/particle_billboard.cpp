/*
 * Turns particles into textured quads and draws them in batches from one shared vertex buffer.
 * Setup loads an emitter's texture records and PrepareTextures makes device textures from them;
 * each frame Update picks a texture, rebuilds the quad and puts the billboard on the drawer's
 * list. The drawer then needs Sort, PrepareVertexBuffer, FillVertexBuffer and Draw in that order,
 * because Draw works out vertex offsets from list positions. The list holds plain pointers, so a
 * listed billboard must outlive the drawing, and emptying the list is left to whoever reaches it
 * through List().
 */
#include "engine3d/render3d/particle_billboard.h"

#include <algorithm>
#include <cmath>

#include "base/common/path.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/detect_polygon.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/model/particle_effect.h"
#include "engine3d/render3d/drawable.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/render3d/renderer.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// Has to follow the field order of ParticleVertex, since FillVertexBuffer copies those structs
// into the buffer unchanged: 12 + 12 + 4 + 8 = 36 bytes.
constexpr std::int32_t kVertexKinds[] = {1, 2, 4, 6}; // position, normal, colour, uv

math::Matrix4 Multiply(const math::Matrix4& a, const math::Matrix4& b)
{
    math::Matrix4 out;
    math::MultiplyMatrix(b, a, out); // a then b
    return out;
}

} // namespace

// [billboard] Textures, the frame's quad, the order and the batches.

CParticleBillboard::CParticleBillboard() = default;

CParticleBillboard::~CParticleBillboard()
{
    ReleaseTextures();
    ReleaseTextureRecords();
}

// Leaves the records in place, so the next PrepareTextures can rebuild the device textures from
// them.
void CParticleBillboard::ReleaseTextures() { textures_.clear(); }

void CParticleBillboard::ReleaseTextureRecords() { records_.clear(); }

// Success shows only as one more entry in records_, which is what Setup checks. Without a texture
// manager nothing is added, so Setup reports each named texture as failed.
void CParticleBillboard::AddTexture(const std::string& path)
{
    if (!gameTextures_)
        return;
    if (RefPtr<CGameTexture> texture = gameTextures_->GetTexture(path, "", true))
        records_.push_back(std::move(texture));
}

// Clears the old textures and index first, so a bad emitter index leaves the billboard with
// nothing to draw. A texture that fails to load does not change the result: it is reported, and
// the later records move up one index.
bool CParticleBillboard::Setup(int emitterIndex, const CParticleEffect& effect)
{
    ReleaseTextures();
    ReleaseTextureRecords();
    textureIndex_ = -1;
    const CEmitter* emitter = effect.GetEmitter(emitterIndex);
    if (!emitter)
        return false;
    textureFrames_ = emitter->textureAnimFrames;
    blendType_ = int(emitter->blendType);
    const std::string folder = common::AddBackslashIfMissing(effect.GetName());
    for (const std::string& name : emitter->textures) {
        if (name.empty())
            continue;
        const std::size_t before = records_.size();
        // The first extension that loads wins, so a .bmp hides a .tga or .png of the same name.
        for (const char* extension : {".bmp", ".tga", ".png"}) {
            AddTexture(folder + name + extension);
            if (records_.size() != before)
                break;
        }
        if (records_.size() == before)
            ReportSealEngineError(Sjis("パーティクルビルボードテクスチャ\n【 %s/%s 】\nの読み込みに失敗しました"),
                                  effect.GetName().c_str(), name.c_str());
    }
    return true;
}

// Equal counts mean the work is done, which also lets a billboard without records succeed with a
// null engine. A failure part way leaves fewer textures than records, so the next call starts
// again from the first one.
bool CParticleBillboard::PrepareTextures(IGraphEngine* engine)
{
    if (textures_.size() == records_.size())
        return true;
    ReleaseTextures();
    if (!engine)
        return false;
    for (const RefPtr<CGameTexture>& record : records_) {
        ISurface* image = record->GetCurrentImage();
        if (!image)
            return false;
        auto texture = RefPtr<ITexture>::Adopt(engine->GetCachedTexture(image, false, 0, nullptr, nullptr));
        if (!texture)
            return ReportSealEngineError(Sjis("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\n"
                                              "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                                              "対応していない可能性があります"),
                                         image->GetWidth(), image->GetHeight());
        textures_.push_back(std::move(texture));
    }
    return true;
}

void CParticleBillboard::Update(const BillboardFrame& frame, CParticleBillboardDrawer& drawer)
{
    add_ = frame.add;
    softFogEdge_ = frame.softFogEdge;
    cameraDistance_ = frame.cameraDistance;
    // The index is used on records_ here and on textures_ in DrawBatch, so both vectors must keep
    // the same order. When it is negative the billboard stays off the list and keeps its old
    // vertices.
    textureIndex_ = ParticleTextureIndex(frame.age, textureFrames_, int(records_.size()));
    if (textureIndex_ < 0)
        return;
    drawer.List().push_back(this);
    ISurface* image = records_[std::size_t(textureIndex_)]->GetCurrentImage();
    // A record without an image counts as having no alpha and gets the premultiplied colour.
    BuildQuad(frame, image && image->HasAlpha());
}

void CParticleBillboard::BuildQuad(const BillboardFrame& f, bool hasAlpha)
{
    const float w = f.halfWidth, h = f.halfHeight;
    // Offsets are in half sizes and move the quad against its pivot without resizing it: halfWidth
    // 2 with offsetX 0.5 gives left -3 and right 1, still 4 wide.
    const float left = -w * (1 + f.offsetX), right = w * (1 - f.offsetX);
    const float bottom = -h * (1 + f.offsetY), top = h * (1 - f.offsetY);
    // Z first, then X, then Y; most particles do not turn at all.
    const bool turns = f.rotationX != 0 || f.rotationY != 0 || f.rotationZ != 0;
    const math::Matrix4 turn = turns
        ? Multiply(Multiply(CEmitterRotate(0, 0, f.rotationZ).ToMatrix(), CEmitterRotate(f.rotationX, 0, 0).ToMatrix()),
                   CEmitterRotate(0, f.rotationY, 0).ToMatrix())
        : math::Matrix4{};
    const math::Vector3 corners[4] = {{left, top, 0}, {right, top, 0}, {left, bottom, 0}, {right, bottom, 0}};
    math::Vector3 placed[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vector3 c = turns ? math::TransformCoord(turn, corners[i]) : corners[i];
        math::Vector3 offset;
        // With axes the corner's z is dropped, so a turn about X or Y only narrows the quad within
        // the plane of right and up. The matrix branch keeps z and tilts the quad in space.
        if (f.useAxes)
            offset = {f.right.x * c.x + f.up.x * c.y, f.right.y * c.x + f.up.y * c.y, f.right.z * c.x + f.up.z * c.y};
        else
            offset = math::TransformCoord(f.rotation, c);
        placed[i] = {f.position.x + offset.x, f.position.y + offset.y, f.position.z + offset.z};
    }

    const std::uint32_t colour = QuadColour(f.alpha, f.multiply, hasAlpha);

    // Top left, top right, bottom left; top right, bottom right, bottom left.
    static constexpr int kCorner[kVertices] = {0, 1, 2, 1, 3, 2};
    // Indexed by corner, not by vertex; v is 0 along the top edge and 1 along the bottom.
    static constexpr float kU[4] = {0, 1, 0, 1}, kV[4] = {0, 0, 1, 1};
    for (int i = 0; i < kVertices; ++i) {
        const int c = kCorner[i];
        vertices_[std::size_t(i)] = {placed[c].x, placed[c].y, placed[c].z, f.normal.x, f.normal.y,
                                     f.normal.z,  colour,      kU[c],       kV[c]};
    }
}

std::uint32_t CParticleBillboard::QuadColour(float alpha, const math::Color& multiply, bool hasAlpha)
{
    const std::uint32_t a = ParticleAlphaByte(alpha);
    const std::uint32_t rgb = math::ColorToARGB(multiply) & 0x00FFFFFFu;
    if (hasAlpha)
        return a << 24 | rgb;
    // White skips the division below, so the channels equal alpha exactly: a = 128 gives
    // 0x80808080, where 128 * 255 / 256 would give 127.
    if (rgb == 0x00FFFFFFu)
        return a * 0x01010101u;
    // Full alpha must leave the colour alone; dividing by 256 would darken 255 to 254.
    if (a == 255)
        return 0xFF000000u | rgb;
    const std::uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return a << 24 | (a * r / 256) << 16 | (a * g / 256) << 8 | (a * b / 256);
}

std::uint32_t CParticleBillboard::TextureCrc() const
{
    if (textureIndex_ < 0 || textureIndex_ >= int(records_.size()))
        return 0;
    return records_[std::size_t(textureIndex_)]->GetNameCrc();
}

// Farther billboards come first because the pass blends without writing depth, so later quads must
// lie in front. The remaining keys only bring equal draw states together, so that Draw finds
// longer batches.
bool CParticleBillboard::DrawsBefore(const CParticleBillboard& a, const CParticleBillboard& b)
{
    if (a.cameraDistance_ != b.cameraDistance_)
        return a.cameraDistance_ > b.cameraDistance_;
    if (a.TextureCrc() != b.TextureCrc())
        return a.TextureCrc() < b.TextureCrc();
    if (a.blendType_ != b.blendType_)
        return a.blendType_ < b.blendType_;
    if (a.add_.r != b.add_.r)
        return a.add_.r < b.add_.r;
    if (a.add_.g != b.add_.g)
        return a.add_.g < b.add_.g;
    if (a.add_.b != b.add_.b)
        return a.add_.b < b.add_.b;
    return a.add_.a < b.add_.a;
}

// Distance is left out on purpose: a batch keeps the list order of its quads, so billboards at
// different distances can share a call without changing what covers what.
bool CParticleBillboard::SameBatch(const CParticleBillboard& a, const CParticleBillboard& b)
{
    return a.TextureCrc() == b.TextureCrc() && a.blendType_ == b.blendType_ && a.add_.r == b.add_.r &&
        a.add_.g == b.add_.g && a.add_.b == b.add_.b && a.add_.a == b.add_.a;
}

bool CParticleBillboard::DrawBatch(IGraphEngine* engine, CRenderer* renderer, IVertexBuffer* buffer, int firstVertex,
                                   int triangles) const
{
    // A billboard without a device texture is skipped as a success, so the batches after it still
    // draw.
    if (textureIndex_ < 0 || textureIndex_ >= int(textures_.size()) || !textures_[std::size_t(textureIndex_)])
        return true;
    ITexture* texture = textures_[std::size_t(textureIndex_)].Get();
    int blend;
    // Goes with QuadColour: a texture with alpha comes with a plain vertex colour, one without
    // with a premultiplied colour, and each needs its own blend. An unknown blend type returns
    // false, which ends the drawer's Draw.
    if (blendType_ == int(BlendType::kStandard))
        blend = texture->HasAlpha() ? 1 : 0;
    else if (blendType_ == int(BlendType::kAdditive))
        blend = 3;
    else
        return false;
    CDrawParam param;
    // Both faces, unlit, the texture sampled linearly without mipmaps,
    // clamped; depth tested, not written, as the pass does.
    param.state.Lighting(false).Cull(0).Filter(0, 1, false).Clamp(0, true).Blend(blend);
    param.texture = texture;
    param.addColour[0] = add_.r, param.addColour[1] = add_.g;
    param.addColour[2] = add_.b, param.addColour[3] = add_.a;
    param.softFogEdge = softFogEdge_ ? 1 : 0;
    return renderer->SetupDraw(*engine, param) && buffer->DrawTriangles(firstVertex, triangles);
}

void CParticleBillboard::AddOutlineLines(std::vector<CLine>& lines) const
{
    // Top left, top right, bottom right, bottom left: vertices 0, 1, 4, 2.
    static constexpr int kOrder[4] = {0, 1, 4, 2};
    for (int i = 0; i < 4; ++i) {
        const ParticleVertex& a = vertices_[std::size_t(kOrder[i])];
        // The modulo closes the outline, joining the last corner, vertex 2, back to vertex 0.
        const ParticleVertex& b = vertices_[std::size_t(kOrder[(i + 1) % 4])];
        lines.emplace_back(CPoint(a.x, a.y, a.z, 0xFFFFFFFFu), CPoint(b.x, b.y, b.z, 0xFFFFFFFFu));
    }
}

// [drawer] The shared buffer and the batches.

CParticleBillboardDrawer::CParticleBillboardDrawer() = default;

CParticleBillboardDrawer::~CParticleBillboardDrawer() { ReleaseVertexBuffer(); }

void CParticleBillboardDrawer::ReleaseVertexBuffer() { buffer_.Reset(); }

void CParticleBillboardDrawer::Sort()
{
    const auto before = [](const CParticleBillboard* a, const CParticleBillboard* b) {
        return CParticleBillboard::DrawsBefore(*a, *b);
    };
    // The billboards come emitter by emitter, each emitter's mostly in order
    // already: the runs that are in order are merged pairwise, a stable sort
    // that costs a pass per doubling of the run length.
    const std::size_t n = list_.size();
    // Holds the start of each run, then n as the end mark. Distances 9, 7, 8, 5 give 0, 2, 4, and
    // one merge makes 9, 8, 7, 5. An empty list gives 0, 0, which skips the merging.
    runs_.assign(1, 0);
    for (std::size_t i = 1; i < n; ++i)
        if (before(list_[i], list_[i - 1]))
            runs_.push_back(i);
    runs_.push_back(n);
    while (runs_.size() > 2) {
        const std::size_t count = runs_.size() - 1;
        merged_.clear();
        for (std::size_t k = 0; k < count; k += 2) {
            // With an odd number of runs the last one has no partner and is carried over: 0, 3, 5,
            // 8 becomes 0, 5, 8, then 0, 8.
            if (k + 1 < count)
                std::inplace_merge(list_.begin() + std::ptrdiff_t(runs_[k]),
                                   list_.begin() + std::ptrdiff_t(runs_[k + 1]),
                                   list_.begin() + std::ptrdiff_t(runs_[k + 2]), before);
            merged_.push_back(runs_[k]);
        }
        merged_.push_back(n);
        runs_.swap(merged_);
    }
}

bool CParticleBillboardDrawer::PrepareVertexBuffer(IGraphEngine* engine)
{
    if (!buffer_) {
        buffer_.Reset(engine ? engine->CreateVertexBuffer() : nullptr);
        if (!buffer_)
            return false;
    }
    // Keeps the vertex count below from overflowing int.
    if (list_.size() > std::size_t(INT32_MAX / CParticleBillboard::kVertices))
        return false;
    const int needed = int(list_.size()) * CParticleBillboard::kVertices;
    if (buffer_->GetVertexCount() < needed && !buffer_->Create(needed, kVertexKinds, 4, true))
        return false;
    return true;
}

// Does not check the buffer's size; PrepareVertexBuffer must have succeeded for this same list, or
// the copy would run past the end.
bool CParticleBillboardDrawer::FillVertexBuffer()
{
    if (list_.empty() || !buffer_)
        return true;
    auto* out = static_cast<ParticleVertex*>(buffer_->Lock());
    if (!out)
        return false;
    for (const CParticleBillboard* billboard : list_)
        out = std::copy(billboard->GetVertices().begin(), billboard->GetVertices().end(), out);
    return buffer_->Unlock();
}

bool CParticleBillboardDrawer::Draw(CRenderer* renderer, IGraphEngine* engine)
{
    if (list_.empty() || !buffer_ || !buffer_->IsCreated() || !renderer || !engine)
        return true;
    if (!buffer_->SetStream())
        return false;
    const std::size_t n = list_.size();
    // Each batch is the longest run matching its first billboard. For a list A, A, B the calls are
    // vertex 0 with 4 triangles, then vertex 12 with 2. A failed batch stops the rest.
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && CParticleBillboard::SameBatch(*list_[first], *list_[end]))
            ++end;
        if (!list_[first]->DrawBatch(engine, renderer, buffer_.Get(), int(first) * CParticleBillboard::kVertices,
                                     int(end - first) * 2))
            return false;
        first = end;
    }
    return true;
}

} // namespace sealengine
