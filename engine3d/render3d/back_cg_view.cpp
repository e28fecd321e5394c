/*
 * Turns the records of a back CG model into pictures, device textures and screen sprites, and
 * draws them in record order. A build runs in stages: pictures and their textures when the records
 * changed, then sprites sized from those pictures, then a copy of the draw settings. The lists run
 * in parallel, so slot i in each of them belongs to record i, and a record without a picture still
 * takes a slot. Drawing works from these lists alone and never looks at the model.
 */
#include "engine3d/render3d/back_cg_view.h"

#include <cmath>

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/surface.h"
#include "engine3d/foundation/error_report.h"
#include "engine3d/model/game_texture.h"
#include "engine3d/render3d/render_state.h"
#include "engine3d/scene/back_cg_model.h"
#include "platform/text/sjis.h"

namespace sealengine {

using platform::text::Sjis;

namespace {

// The graphics engine's preset numbers.
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;
constexpr int kOpTexture = 1;     // the texture's colour or alpha
constexpr int kOpFactorAlpha = 3; // the texture factor's alpha alone
constexpr int kOpTextureTimesFactor = 6;
constexpr int kFilterLinear = 1;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Our surfaces keep alpha in each pixel's fourth byte: an image "with an
// alpha plane" is one that says it has alpha.
bool HasAlphaPlane(const CGameTexture* picture) { return picture && picture->image && picture->image->HasAlpha(); }

// Alpha clamped to 0..1 (NaN as 0) times 255, truncated, in the top byte.
std::uint32_t AlphaFactor(float alpha)
{
    const float a = std::isnan(alpha) ? 0.0f : std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    // The clamp keeps the product within one byte: alpha 0.5 gives 127.5, truncated to 127, so the
    // factor is 0x7F000000.
    return std::uint32_t(a * 255.0f) << 24;
}

} // namespace

CBackCGView::~CBackCGView() { Release(); }

// The pictures come first because the sprites take their sizes from them, and the scroll is stored
// before UpdateSprites reads it. A build that fails returns before the entries are copied, so they
// keep the values of the last build that got that far.
bool CBackCGView::Build(const math::Vector3& scroll, const CBackCGModel& model, int viewportX, int viewportY,
                        IGraphEngine* engine)
{
    if (!UpdatePictures(model, engine))
        return false;
    scroll_ = scroll;
    if (!UpdateSprites(model, viewportX, viewportY, engine))
        return false;
    entries_.resize(model.records.size());
    for (std::size_t i = 0; i < model.records.size(); ++i) {
        const BackCGRecord& r = model.records[i];
        entries_[i] = {r.position, r.sizeFactor, r.scrollFactor, r.alpha, r.visible};
    }
    return true;
}

bool CBackCGView::IsUpToDate(const CBackCGModel& model) const
{
    const std::size_t count = model.records.size();
    // Textures that failed to be made leave the list short: that retries too.
    if (names_.size() != count || numbers_.size() != count || textures_.size() != pictures_.size())
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (names_[i] != model.records[i].name || numbers_[i] != model.records[i].cgNumber)
            return false;
    return true;
}

bool CBackCGView::UpdatePictures(const CBackCGModel& model, IGraphEngine* engine)
{
    if (IsUpToDate(model))
        return true;
    // No texture may outlive the picture it was made from, even when a load
    // below fails.
    ReleaseTextures();
    Clear();
    for (const BackCGRecord& record : model.records) {
        // A number other than -1 wins over the name; the name is used only for records without a
        // number.
        if (record.cgNumber != -1) {
            RefPtr<CGameTexture> picture = gameTextures_ ? gameTextures_->GetGameTexture(record.cgNumber) : nullptr;
            // Stopping here leaves names_ and numbers_ shorter than the records, which makes
            // IsUpToDate answer false at the next build, so the load is tried again.
            if (!picture)
                return ReportSealEngineError(Sjis("%d番\n背景ＣＧの生成に失敗しました"), record.cgNumber);
            pictures_.push_back(std::move(picture));
            names_.emplace_back();
            numbers_.push_back(record.cgNumber);
        } else if (!record.name.empty()) {
            RefPtr<CGameTexture> picture =
                gameTextures_ ? gameTextures_->GetTexture(record.name + ".bmp", std::string(), false) : nullptr;
            if (!picture)
                return ReportSealEngineError(Sjis("%s\n背景ＣＧの生成に失敗しました"), record.name.c_str());
            pictures_.push_back(std::move(picture));
            names_.push_back(record.name);
            numbers_.push_back(-1);
        } else {
            // An empty record still gets a null picture, or the later slots would no longer line
            // up with their records.
            pictures_.emplace_back();
            names_.emplace_back();
            numbers_.push_back(-1);
        }
    }
    return CreateTextures(engine);
}

bool CBackCGView::CreateTextures(IGraphEngine* engine)
{
    ReleaseTextures();
    for (const RefPtr<CGameTexture>& picture : pictures_) {
        if (!picture) {
            textures_.emplace_back();
            continue;
        }
        // Adopt takes over the reference that CreateTexture hands out. A null engine ends in the
        // same failure as a texture that could not be made.
        auto texture = RefPtr<ITexture>::Adopt(engine ? engine->CreateTexture() : nullptr);
        if (!texture) {
            // Emptying the whole list makes its length differ from that of pictures_, which is how
            // IsUpToDate notices the failure.
            ReleaseTextures();
            return false;
        }
        ISurface* image = picture->GetCurrentImage();
        if (!image) {
            texture.Reset(); // before the list's
            ReleaseTextures();
            return false;
        }
        if (!texture->CreateFromSurface(image, false)) {
            texture.Reset(); // before the list's
            ReleaseTextures();
            return ReportSealEngineError(Sjis("テクスチャの生成に失敗しました\nピクセルサイズ = (%d x %d)\n"
                                              "ビデオカードメモリが足りないか、ビデオカードがこのサイズのテクスチャに\n"
                                              "対応していない可能性があります"),
                                         image->GetWidth(), image->GetHeight());
        }
        textures_.push_back(std::move(texture));
    }
    return true;
}

bool CBackCGView::UpdateSprites(const CBackCGModel& model, int viewportX, int viewportY, IGraphEngine* engine)
{
    if (pictures_.empty())
        return true;
    // Sprites made by earlier builds are reused; new slots start null and are filled in the loop.
    sprites_.resize(pictures_.size());
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        if (!sprites_[i])
            sprites_[i] = std::make_unique<CSprite>();
        const CGameTexture* picture = pictures_[i].Get();
        // A slot without a picture keeps whatever its sprite held before; Draw passes over it
        // because its texture is null.
        if (!picture || !picture->image || i >= model.records.size())
            continue;
        const BackCGRecord& r = model.records[i];
        // With a scroll scale of 8 and a scroll factor of 0.5 the shift is 4, so a scroll of 10
        // moves a picture at x 100 to 140 in a viewport starting at 0. A factor of 0 pins the
        // picture in place.
        const float shift = scrollScale_ * r.scrollFactor;
        const float x = float(viewportX) + r.position.x + shift * scroll_.x;
        const float y = float(viewportY) + r.position.y + shift * scroll_.y;
        const float width = float(picture->image->GetWidth()) * r.sizeFactor;
        const float height = float(picture->image->GetHeight()) * r.sizeFactor;
        if (!sprites_[i]->Create(engine, x, y, width, height, 1.0f, 1.0f))
            return false;
    }
    return true;
}

bool CBackCGView::Draw(IGraphEngine* engine)
{
    // Counts calls, including those that draw nothing or fail.
    ++draws_;
    bool drawn = true;
    for (std::size_t i = 0; i < pictures_.size() && drawn; ++i) {
        // A hidden or empty slot is no failure. The engine is checked only after this, so a null
        // engine fails the draw only when there is something to show.
        if (i >= textures_.size() || !textures_[i] || i >= entries_.size() || !entries_[i].visible)
            continue;
        drawn = engine && DrawPicture(engine, i);
    }
    return drawn;
}

bool CBackCGView::DrawPicture(IGraphEngine* engine, std::size_t i)
{
    const DrawEntry& entry = entries_[i];
    const bool alphaPlane = HasAlphaPlane(pictures_[i].Get());
    // The plain sprite path: the Z map's shaders may still be bound.
    CRenderState state;
    // Without depth test or depth write the picture leaves no depth behind, so geometry drawn
    // later is not hidden by it.
    state.SpritePath().DepthTest(false).DepthWrite(false).Lighting(false);
    // Blending is skipped only for an alpha of exactly 1 on a picture without an alpha plane.
    // Otherwise the factor carries the alpha: it multiplies the picture's own alpha if there is
    // one and stands alone if not. An alpha of 1 on a picture with an alpha plane gives a factor
    // of 255, which leaves the picture's alpha as it is.
    if (entry.alpha == 1.0f && !alphaPlane)
        state.Blend(kBlendNone).AlphaOperation(0, kOpTexture);
    else
        state.Blend(kBlendAlpha)
            .AlphaOperation(0, alphaPlane ? kOpTextureTimesFactor : kOpFactorAlpha)
            .TextureFactor(AlphaFactor(entry.alpha));
    ApplyRenderState(*engine, state.ColourOperation(0, kOpTexture).Filter(0, kFilterLinear, false));
    // A sprite that is missing or was not created counts as a failure here, and Draw then stops
    // before the remaining pictures.
    const bool drawn = textures_[i]->SetToStage(0) && i < sprites_.size() && sprites_[i] && sprites_[i]->IsCreated() &&
        sprites_[i]->Draw();
    // Restored on failure too, so the passes after it see the usual state.
    ApplyRenderState(*engine, CRenderState().Lighting(true).TextureFactor(kWhite));
    return drawn;
}

// Textures and sprites stay, so a caller that drops the pictures must release the textures itself,
// as UpdatePictures and Release do.
void CBackCGView::Clear()
{
    for (RefPtr<CGameTexture>& picture : pictures_)
        picture.Reset(); // first slot first
    pictures_.clear();
    names_.clear();
    numbers_.clear();
}

void CBackCGView::ReleaseTextures()
{
    for (RefPtr<ITexture>& texture : textures_)
        texture.Reset(); // first slot first
    textures_.clear();
}

void CBackCGView::Release()
{
    // The entries are left alone; Draw loops over pictures_, which is empty after this, so they
    // are not used until a build fills them again.
    sprites_.clear();
    ReleaseTextures();
    Clear();
}

} // namespace sealengine
