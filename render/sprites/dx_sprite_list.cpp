#include "render/sprites/dx_sprite_list.h"

#include <algorithm>
#include <cmath>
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
// How many sprites ahead of the one at work the walks fetch.
constexpr std::size_t kWalkAhead = 8;

void Prefetch(const void* object, std::size_t size)
{
    for (std::size_t line = 0; line < size; line += 64)
        __builtin_prefetch(static_cast<const char*>(object) + line);
}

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
    rankedCount_ = 0;
    vertices_.Reset();
}

bool CDXSpriteList::LostVertices() const { return !drawOrder_.empty() && vertices_ && !vertices_->IsFilled(); }

void CDXSpriteList::ReleasePlugin(IDrawD3DPlugin* plugin)
{
    for (auto& [number, sprite] : sprites_)
        sprite->ReleaseDrawPlugin(plugin);
}

CDXSprite* CDXSpriteList::Find(std::int32_t number) const
{
    const auto found = std::lower_bound(sprites_.begin(), sprites_.end(), number,
                                        [](const Mirror& m, std::int32_t n) { return m.first < n; });
    return found != sprites_.end() && found->first == number ? found->second.get() : nullptr;
}

bool CDXSpriteList::Build(IGraphEngine* engine, const CSactScene& scene)
{
    drawOrder_.clear();
    if (!factory_)
        return true;
    // A view without area puts nothing on the screen (and would divide by zero).
    const bool viewed = view_.width > 0 && view_.height > 0;
    walked_.clear();
    walked_.reserve(scene.sprites.Count());
    masked_.clear();
    plugged_.clear();
    keys_.clear();
    bool unordered = false;

    // Both run in number order, so one walk pairs them without a lookup per sprite:
    // Direct3D sprites whose number left the scene, or whose sprite lost its picture, go
    // as the walk passes them. The kept ones move to the next list in the same order.
    std::size_t mirror = 0;
    const char* failure = nullptr;
    scene.sprites.VisitInOrder([&](std::int32_t number, CSprite* sprite) {
        while (mirror < sprites_.size() && sprites_[mirror].first < number)
            sprites_[mirror++].second.reset();
        const bool mirrored = mirror < sprites_.size() && sprites_[mirror].first == number;
        if (mirror + kWalkAhead < sprites_.size())
            Prefetch(sprites_[mirror + kWalkAhead].second.get(), sizeof(CDXSprite));
        if (!sprite->GetSurface()) {
            if (mirrored)
                sprites_[mirror++].second.reset();
            return true;
        }
        CDXSprite* dx;
        if (mirrored) {
            dx = sprites_[mirror].second.get();
            if (!dx->Update(engine, sprite)) {
                failure = "Direct3Dスプライトの再構築に失敗しました";
                return false;
            }
            walked_.push_back(std::move(sprites_[mirror++]));
        } else {
            auto made = std::make_unique<CDXSprite>(factory_);
            if (!made->Update(engine, sprite)) {
                failure = "Direct3Dスプライトの作成に失敗しました";
                return false;
            }
            dx = made.get();
            walked_.emplace_back(number, std::move(made));
        }
        if (dx->alphaClipper != -1)
            masked_.push_back(dx);
        if (dx->GetDrawPlugin())
            plugged_.push_back(dx);
        if (viewed && dx->show != 0 && dx->alpha > 0) {
            const bool ranked = dx->rankedBuild_ == rankedBuild_ && dx->drawRank_ >= 0 &&
                static_cast<std::size_t>(dx->drawRank_) < rankedCount_;
            keys_.push_back({dx->z, dx->y, dx->x, number, ranked ? dx->drawRank_ : -1, dx});
            unordered |= std::isnan(dx->y) || std::isnan(dx->x);
        }
        return true;
    });
    // A failed walk keeps the sprites it has not reached.
    for (; mirror < sprites_.size(); ++mirror) {
        if (failure)
            walked_.push_back(std::move(sprites_[mirror]));
        else
            sprites_[mirror].second.reset();
    }
    sprites_.swap(walked_);
    walked_.clear();
    if (failure) {
        keys_.clear();
        return Fail(failure);
    }

    // A mask samples its clipper's own texture, made here rather than between draws.
    for (CDXSprite* sprite : masked_) {
        CDXSprite* clipper = Find(sprite->alphaClipper);
        if (clipper && clipper->GetTexture())
            clipper->OwnTexture(engine);
    }

    SortDrawOrder(unordered);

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
        // Each sprite notes its place in the order here too, where it is met in
        // that order, and its stage in its run, found as Draw will find the runs.
        const std::uint64_t build = ++builds_;
        stages_ = engine ? engine->GetSpriteStages() : 1;
        CSpriteRun run;
        bool open = false;
        int next = 0, rank = 0;
        for (std::size_t i = 0; i < drawOrder_.size(); ++i) {
            CDXSprite* sprite = drawOrder_[i];
            // Out of number order the sprites lie apart: the one a few places on is fetched meanwhile.
            if (i + kWalkAhead < drawOrder_.size())
                Prefetch(drawOrder_[i + kWalkAhead], sizeof(CDXSprite));
            if (i + kWalkAhead / 2 < drawOrder_.size())
                __builtin_prefetch(drawOrder_[i + kWalkAhead / 2]->texture_);
            sprite->drawRank_ = rank++;
            sprite->rankedBuild_ = build;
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
        rankedBuild_ = build;
        rankedCount_ = drawOrder_.size();
    }

    for (CDXSprite* sprite : plugged_) {
        IDrawD3DPlugin* plugin = sprite->GetDrawPlugin();
        if (!plugin)
            continue;
        plugin->SetScreenOffset(view_.offsetX, view_.offsetY);
        if (!plugin->Build())
            return Fail("Direct3Dプラグインのビルドに失敗しました");
    }
    return true;
}

void CDXSpriteList::SortDrawOrder(bool unordered)
{
    if (unordered) {
        // A position that is not a number orders nothing: the order is what a
        // stable sort by z, y and x over ascending numbers makes of it.
        for (const OrderKey& key : keys_)
            drawOrder_.push_back(key.sprite);
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [](const CDXSprite* a, const CDXSprite* b) {
            if (a->z != b->z)
                return a->z < b->z;
            if (a->y != b->y)
                return a->y < b->y;
            return a->x < b->x;
        });
    } else {
        // Z, y, x, then the number, which no two share: a total order, so any
        // sort gives the stable sort's order. Frame to frame the order barely
        // changes, so the sprites start where they stood in the last order
        // (sprites new to it sorted after them and merged in) and an insertion
        // sort finishes the work, unless the moves outgrow a full sort's.
        const auto before = [](const OrderKey& a, const OrderKey& b) {
            if (a.z != b.z)
                return a.z < b.z;
            if (a.y != b.y)
                return a.y < b.y;
            if (a.x != b.x)
                return a.x < b.x;
            return a.number < b.number;
        };
        placed_.assign(rankedCount_, OrderKey{0, 0.0f, 0.0f, 0, -1, nullptr});
        fresh_.clear();
        for (const OrderKey& key : keys_) {
            if (key.lastRank >= 0)
                placed_[static_cast<std::size_t>(key.lastRank)] = key;
            else
                fresh_.push_back(key);
        }
        keys_.clear();
        for (const OrderKey& key : placed_)
            if (key.sprite)
                keys_.push_back(key);

        std::size_t moves = 2 * keys_.size() + 256;
        for (std::size_t i = 1; i < keys_.size() && moves; ++i) {
            const OrderKey key = keys_[i];
            std::size_t j = i;
            for (; j > 0 && before(key, keys_[j - 1]) && moves; --j, --moves)
                keys_[j] = keys_[j - 1];
            keys_[j] = key;
        }
        if (!moves)
            std::sort(keys_.begin(), keys_.end(), before);

        if (!fresh_.empty()) {
            std::sort(fresh_.begin(), fresh_.end(), before);
            placed_.resize(keys_.size() + fresh_.size());
            std::merge(keys_.begin(), keys_.end(), fresh_.begin(), fresh_.end(), placed_.begin(), before);
            keys_.swap(placed_);
        }
        for (const OrderKey& key : keys_)
            drawOrder_.push_back(key.sprite);
    }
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
        CDXSprite* clipper = Find(sprite.alphaClipper);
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
