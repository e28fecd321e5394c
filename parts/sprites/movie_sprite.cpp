/*
 * Holds one engine picture filled with a single colour and keeps its size and colour beside it, so
 * that a save stores just those numbers and a load paints the picture again. Creation, release and
 * load all meet in the stored size, where 0 by 0 stands for no picture.
 */
#include "parts/sprites/movie_sprite.h"

#include "base/debug/debug_print.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "parts/sprites/parts_services.h"
#include "platform/text/sjis.h"

namespace partsengine {

CMovieSprite::CMovieSprite(const PartsServices* services)
    : sprite_(services ? services->sprites : nullptr, services ? services->spriteSurfaces : nullptr,
              services ? services->spriteGraph : nullptr)
{}

void CMovieSprite::Update(const CSpritePlacement& p)
{
    CSprite::Update(p);
    // Only the position and projection are passed on; the other values are fixed, whatever the
    // part asks for.
    const CSpritePlacement plain{p.x, p.y, 1, 1, 1, 0, 0, 0, p.projection};
    PlaceSprite(sprite_, CRect(0, 0, width, height), plain);
}

void CMovieSprite::ForgetEngineSprites()
{
    sprite_.Forget();
    CSprite::ForgetEngineSprites();
}

bool CMovieSprite::CreateFilledSurface(int width, int height, int r, int g, int b)
{
    dirty = true;
    // With 640x480 held, another 640x480 request skips to the fill, while 320x240 releases the old
    // picture first.
    const bool resized = width != this->width || height != this->height;
    if (resized) {
        ReleaseSurface();
        const bool made = width >= 1 && sprite_.CreateSurface(width, height);
        NoteEngineSprite(sprite_);
        if (!made) {
            DebugPrint("%s", platform::text::Sjis("【ムービーパーツ】スプライトの作成に失敗しました。"));
            return false;
        }
    }
    if (!sprite_.Fill(0, 0, width, height, r, g, b)) {
        // A picture just made for this size goes with the failure, so that
        // nothing is held at a stored size of 0.
        if (resized)
            ReleaseSurface();
        DebugPrint("%s", platform::text::Sjis("【ムービーパーツ】スプライトの塗りつぶしに失敗しました。"));
        return false;
    }
    // Stored only after the fill succeeds, so a failed refill at the same size keeps the old
    // colour on record.
    this->width = width;
    this->height = height;
    color = {r, g, b};
    return true;
}

void CMovieSprite::ReleaseSurface()
{
    sprite_.Release();
    NoteEngineSprite(sprite_);
    width = height = 0;
    color = {};
    dirty = true;
}

bool CMovieSprite::Save(fileimage::CFileImageMaker& image) const
{
    image.WriteU8(sprite_.GetSprite() ? 1 : 0);
    image.WriteInt(width).WriteInt(height).WriteInt(color[0]).WriteInt(color[1]).WriteInt(color[2]);
    return true;
}

bool CMovieSprite::Load(fileimage::CFileImageAnalyser& image)
{
    bool held = false;
    std::int32_t w = 0, h = 0, r = 0, g = 0, b = 0;
    if (!image.ReadBool(held) || !image.ReadInt(w) || !image.ReadInt(h) || !image.ReadInt(r) || !image.ReadInt(g) ||
        !image.ReadInt(b))
        return false;
    // Reached only once all six values are read, so a short record leaves the present picture
    // untouched.
    ReleaseSurface();
    if (held && !CreateFilledSurface(w, h, r, g, b))
        return false;
    dirty = true;
    return true;
}

} // namespace partsengine
