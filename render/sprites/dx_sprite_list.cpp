#include "render/sprites/dx_sprite_list.h"

#include <algorithm>
#include <limits>

#include "base/interfaces/draw_d3d_plugin.h"
#include "base/interfaces/i_graph_engine.h"
#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"
#include "render/sprites/sprite_list.h"

namespace chipmunk {

namespace {

constexpr int kVerticesPerSprite = 6;
constexpr std::int32_t kVertexKinds[] = {1, 6, 7};

bool Fail(const char* utf8)
{
    ShowErrorMessage("%s", platform::text::Sjis(utf8));
    return false;
}

} // namespace

CDXSpriteList::~CDXSpriteList() { Clear(); }

void CDXSpriteList::Clear()
{
    drawOrder_.clear();
    sprites_.clear();
    vertices_.Reset();
}

void CDXSpriteList::ReleasePlugin(IDrawD3DPlugin* plugin)
{
    for (auto& [number, sprite] : sprites_)
        sprite->ReleaseDrawPlugin(plugin);
}

bool CDXSpriteList::Build(IGraphEngine* engine, const CSactScene& scene)
{
    drawOrder_.clear();
    if (!factory_)
        return true;
    const auto& source = scene.sprites.Sprites();

    // Both maps run in number order, so one walk pairs them without a lookup per sprite:
    // Direct3D sprites whose number left the scene, or whose sprite lost its picture, go.
    auto mirror = sprites_.begin();
    for (const auto& [number, sprite] : source) {
        while (mirror != sprites_.end() && mirror->first < number)
            mirror = sprites_.erase(mirror);
        const bool mirrored = mirror != sprites_.end() && mirror->first == number;
        if (!sprite->GetSurface()) {
            if (mirrored)
                mirror = sprites_.erase(mirror);
            continue;
        }
        if (mirrored) {
            if (!mirror->second->Update(engine, sprite.Get()))
                return Fail("Direct3Dスプライトの再構築に失敗しました");
            ++mirror;
        } else {
            auto made = std::make_unique<CDXSprite>(factory_);
            if (!made->Update(engine, sprite.Get()))
                return Fail("Direct3Dスプライトの作成に失敗しました");
            sprites_.emplace_hint(mirror, number, std::move(made));
        }
    }
    sprites_.erase(mirror, sprites_.end());

    // A mask samples its clipper's own texture, made here rather than between draws.
    for (auto& [number, sprite] : sprites_) {
        if (sprite->alphaClipper == -1)
            continue;
        const auto clipper = sprites_.find(sprite->alphaClipper);
        if (clipper != sprites_.end() && clipper->second->GetTexture())
            clipper->second->OwnTexture(engine);
    }

    // A view without area puts nothing on the screen (and would divide by zero).
    if (view_.width > 0 && view_.height > 0)
        for (auto& [number, sprite] : sprites_)
            if (sprite->show != 0 && sprite->alpha > 0)
                drawOrder_.push_back(sprite.get());
    // Stable over ascending numbers: sprites equal in z, y and x draw in number order.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [](const CDXSprite* a, const CDXSprite* b) {
        if (a->z != b->z)
            return a->z < b->z;
        if (a->y != b->y)
            return a->y < b->y;
        return a->x < b->x;
    });

    if (!drawOrder_.empty()) {
        if (drawOrder_.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / kVerticesPerSprite))
            return false;
        const int needed = static_cast<int>(drawOrder_.size()) * kVerticesPerSprite;
        if (!vertices_) {
            vertices_.Reset(engine ? engine->CreateVertexBuffer() : nullptr);
            if (!vertices_)
                return false;
        }
        if (vertices_->GetVertexCount() < needed && !vertices_->Create(needed, kVertexKinds, 3, true))
            return false;
        auto* out = static_cast<CSpriteVertex*>(vertices_->Lock());
        if (!out)
            return false;
        // Each sprite's stage in its run, found as Draw will find the runs.
        stages_ = engine ? engine->GetSpriteStages() : 1;
        CSpriteRun run;
        bool open = false;
        int next = 0;
        for (CDXSprite* sprite : drawOrder_) {
            const bool layer = sprite->GetDrawPlugin() != nullptr;
            open = open && !layer;
            if (!sprite->HasVertices()) {
                sprite->SetFirstVertex(-1);
                continue;
            }
            int stage = open && !layer ? run.Join(*sprite) : 0;
            if (!layer && (!open || stage < 0)) {
                stage = run.Start(*sprite, stages_);
                open = true;
            }
            sprite->WriteVertices(out + next, view_, stage);
            sprite->SetFirstVertex(next);
            next += kVerticesPerSprite;
        }
        vertices_->Unlock();
    }

    for (auto& [number, sprite] : sprites_) {
        IDrawD3DPlugin* plugin = sprite->GetDrawPlugin();
        if (!plugin)
            continue;
        plugin->SetScreenOffset(view_.offsetX, view_.offsetY);
        if (!plugin->Build())
            return Fail("Direct3Dプラグインのビルドに失敗しました");
    }
    return true;
}

bool CDXSpriteList::SetState(IGraphEngine* engine, const CDXSprite& sprite, bool turned)
{
    CSpriteTexture* texture = sprite.GetTexture();
    if (!texture->Get()->SetToStage(0))
        return false;
    engine->SetTextureFilter(0, sprite.FilterKind(), sprite.Mipmaps());

    bool masked = false;
    float maskLeft = 0, maskTop = 0, maskRight = 0, maskBottom = 0, maskWidth = 1, maskHeight = 1;
    if (sprite.alphaClipper != -1) {
        const auto found = sprites_.find(sprite.alphaClipper);
        CDXSprite* clipper = found == sprites_.end() ? nullptr : found->second.get();
        CSpriteTexture* mask = clipper && clipper->GetTexture() ? clipper->OwnTexture(engine) : nullptr;
        if (mask) {
            if (!mask->Get()->SetToStage(1))
                return false;
            engine->SetTextureFilter(1, 0, mask->HasMipmaps());
            masked = true;
            maskLeft = static_cast<float>(view_.offsetX) + clipper->x;
            maskTop = static_cast<float>(view_.offsetY) + clipper->y;
            maskRight = maskLeft + static_cast<float>(mask->GetWidth());
            maskBottom = maskTop + static_cast<float>(mask->GetHeight());
            maskWidth = static_cast<float>(mask->Get()->GetTextureWidth());
            maskHeight = static_cast<float>(mask->Get()->GetTextureHeight());
        }
    }
    if (!engine->SetSpriteShader(turned, sprite.drawType, sprite.PictureHasAlpha(), sprite.MultiplyColor(),
                                 sprite.AddColor(), masked, maskLeft, maskTop, maskRight, maskBottom, maskWidth,
                                 maskHeight, view_.width, view_.height))
        return Fail("スプライトレンダラのシェーダ設定に失敗しました");
    return true;
}

bool CDXSpriteList::SetStages(IGraphEngine* engine, const CSpriteRun& run)
{
    const int stages = run.ShaderStages();
    for (int k = 0; k < stages; ++k) {
        const CSpriteRun::Stage stage = run.At(k);
        if (!stage.texture->Get()->SetToStage(k))
            return false;
        engine->SetTextureFilter(k, stage.filter, false);
    }
    const CDXSprite& first = run.First();
    if (!engine->SetSpriteShaderStages(stages, first.drawType, first.PictureHasAlpha(), first.MultiplyColor(),
                                       first.AddColor()))
        return Fail("スプライトレンダラのシェーダ設定に失敗しました");
    return true;
}

bool CDXSpriteList::DrawRun(IGraphEngine* engine, const CSpriteRun& run, int count)
{
    ++lastDrawCalls_;
    const bool set = run.Count() > 1 ? SetStages(engine, run) : SetState(engine, run.First(), run.AnyTurned());
    if (!set)
        return false;
    return vertices_->DrawTriangles(run.First().GetFirstVertex(), 2 * count);
}

bool CDXSpriteList::Draw(IGraphEngine* engine)
{
    lastDrawCalls_ = 0;
    if (drawOrder_.empty() || !vertices_ || !vertices_->IsFilled())
        return true;
    if (!vertices_->SetStream())
        return false;
    CSpriteRun run;
    bool open = false;
    int runCount = 0;
    auto flush = [&] {
        if (open)
            DrawRun(engine, run, runCount); // a failed run does not stop the walk
        open = false;
        runCount = 0;
    };
    for (CDXSprite* sprite : drawOrder_) {
        if (IDrawD3DPlugin* plugin = sprite->GetDrawPlugin()) {
            flush();
            if (!plugin->Draw())
                return false;
            // A 3D layer leaves its depth, culling, alpha test and fill mode
            // behind: the sprites after it draw flat, as before it.
            engine->SetZEnable(false);
            engine->SetZWriteEnable(false);
            engine->SetCullMode(0);
            engine->SetAlphaTest(false, 0);
            engine->SetWireframe(false);
            if (!vertices_->SetStream())
                return false;
            continue;
        }
        if (sprite->GetFirstVertex() < 0)
            continue; // no texture: neither ends nor starts a run
        if (open && run.Join(*sprite) >= 0) {
            ++runCount;
            continue;
        }
        flush();
        run.Start(*sprite, stages_);
        open = true;
        runCount = 1;
    }
    flush();
    engine->ResetStates();
    return true;
}

} // namespace chipmunk
