// CLLSprite, one engine sprite as the part sprites use it: its picture, drawing
// into that picture, its settings and hit tests; and a numeral's glyph list.
//
// Sections, each opened by its marker line "// [name]":
//   [holding]    the engine sprite made, let go, forgotten and attached
//   [pictures]   pictures from CGs, files, fills, dashes, texts and surfaces; CGs transformed
//   [transforms] flips and stretches of the picture
//   [clipping]   sizes, rectangles and lines clipped to the picture, a drawing's target
//   [drawing]    fills, surfaces drawn, filters and lines
//   [settings]   multiply colour, clip rectangle, projection, the picture itself
//   [hit tests]  plain and projected hit tests
//   [glyph list] CLLSpriteList, a numeral's glyph sprites
#include "parts/sprites/ll_sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/interfaces/i_graph.h"
#include "base/interfaces/surface.h"
#include "parts/sprites/engine_wrappers.h"
#include "render/sprites/sprite.h"

namespace partsengine {
namespace {

int ClampColor(int value) { return std::clamp(value, 0, 255); }

// The limits must themselves fit an int, since the result is cast to one.
int Clamp(std::int64_t value, std::int64_t low, std::int64_t high) { return int(std::clamp(value, low, high)); }

// A rectangle normalised and limited to a w x h picture.
void ClipRectTo(int w, int h, int& x, int& y, int& width, int& height)
{
    // In 64 bits, so that no script values can wrap.
    std::int64_t left = x, top = y, right = std::int64_t(x) + width, bottom = std::int64_t(y) + height;
    // A negative size means the rectangle extends to the left or upwards: x 10 with width -4
    // becomes 6 to 10, so x 6 and width 4.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // Both edges are limited, so a rectangle partly outside shrinks and one wholly outside ends
    // with size 0. In a picture 100 wide, x -5 with width 20 becomes 0 to 15, and x 120 with width
    // 10 becomes 100 to 100.
    left = std::clamp<std::int64_t>(left, 0, w);
    right = std::clamp<std::int64_t>(right, 0, w);
    top = std::clamp<std::int64_t>(top, 0, h);
    bottom = std::clamp<std::int64_t>(bottom, 0, h);
    x = int(left);
    y = int(top);
    width = int(right - left);
    height = int(bottom - top);
}

// After ClipRectTo the size test decides, because a rectangle that missed the picture has lost its
// width or height by then.
bool IsRectOutsideOf(int w, int h, int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return true;
    return x >= w || y >= h || std::int64_t(x) + width <= 0 || std::int64_t(y) + height <= 0;
}

} // namespace

// [holding] The engine sprite made, let go, forgotten and attached.
CLLSprite::CLLSprite(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory, CGraph* graph)
    : engine_(sprites),
      factory_(factory),
      graph_(graph)
{}

CLLSprite::~CLLSprite() { Release(); }

int CLLSprite::GetNumber() const { return sprite_ ? sprite_->GetNumber() : 0; }

void CLLSprite::Release()
{
    if (!sprite_)
        return;
    // The number is read while the sprite is still held. The reference is dropped before the
    // engine is asked to delete the sprite of that number.
    const int number = sprite_->GetNumber();
    sprite_.Reset();
    if (engine_)
        engine_->DeleteSprite(number);
}

// Unlike Release, it does not ask the engine to delete the number. It is for sprites the engine
// itself has already let go.
void CLLSprite::Forget() { sprite_.Reset(); }

void CLLSprite::Attach(chipmunk::CSprite* sprite)
{
    // Without this test, attaching the sprite already held would first delete it from the engine.
    // SetPicture depends on it whenever it changes the picture of a held sprite.
    if (sprite == sprite_.Get())
        return;
    Release();
    sprite_ = RefPtr<chipmunk::CSprite>::Share(sprite);
}

// [pictures] Pictures from CGs, files, fills, dashes, texts and surfaces.
template <class Make>
bool CLLSprite::SetPicture(Make make)
{
    // All picture setters come through here. A held sprite keeps its number and gets the new
    // picture; otherwise a free number is taken. make does the engine call for that number, and
    // the sprite found under it afterwards is attached.
    if (!engine_)
        return false;
    const bool held = bool(sprite_);
    const int number = held ? sprite_->GetNumber() : engine_->GetFreeNumber();
    chipmunk::CSprite* sprite = number > 0 && make(number) ? engine_->GetSprite(number) : nullptr;
    if (!sprite) {
        // On failure nothing stays held, not even the previous picture. A newly taken number is
        // deleted too, in case make got as far as creating a sprite for it.
        if (held)
            Release();
        else if (number > 0)
            engine_->DeleteSprite(number);
        return false;
    }
    Attach(sprite);
    return true;
}

// An empty name means no picture: the sprite is let go and that counts as success. SetCGRect
// follows the same rule.
bool CLLSprite::SetCG(const std::string& cgName)
{
    if (cgName.empty()) {
        Release();
        return true;
    }
    return SetPicture([&](int number) { return engine_->SetSpriteCG(number, cgName); });
}

bool CLLSprite::SetCGFromFile(const std::string& path)
{
    return SetPicture([&](int number) { return engine_->SetSpriteCGFromFile(number, path); });
}

bool CLLSprite::SetCGRect(int x, int y, int width, int height, const std::string& cgName)
{
    if (cgName.empty()) {
        Release();
        return true;
    }
    return SetPicture([&](int number) { return engine_->SetSpriteCGRect(number, cgName, x, y, width, height); });
}

bool CLLSprite::CreateFilledSurface(int width, int height, int r, int g, int b, int a)
{
    if (!engine_ || width <= 0 || height <= 0)
        return false;
    // The old sprite goes before the new one is made, so the fill starts on a new sprite instead
    // of one that carries earlier settings. Bad sizes are refused before this, which leaves the
    // old sprite alone.
    Release();
    return SetPicture([&](int number) { return engine_->CreateFilledSprite(number, width, height, r, g, b, a); });
}

bool CLLSprite::CreateSurface(int width, int height)
{
    if (height <= 0)
        return false;
    return SetPicture([&](int number) { return engine_->CreateSpriteSurface(number, width, height); });
}

bool CLLSprite::SetDash(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    return SetPicture([&](int number) { return engine_->SetSpriteDash(number, width, height); });
}

bool CLLSprite::SetText(const std::string& text)
{
    return SetPicture([&](int number) { return engine_->SetSpriteText(number, text); });
}

bool CLLSprite::SetSurface(ISurface* surface)
{
    return SetPicture([&](int number) { return engine_->SetSpriteSurface(number, surface); });
}

bool CLLSprite::SetCGWithTransform(const std::string& cgName, int transform, int width, int height)
{
    // A transform that cannot succeed is refused before the picture changes.
    if (transform < 0 || transform > 3 || (transform == 3 && (width < 1 || height < 1)))
        return false;
    if (!SetCG(cgName))
        return false;
    // The empty name has let the sprite go, and a transform without a sprite would report failure.
    if (cgName.empty())
        return true;
    // The CG is already in place here. If no surface can be made for the transform, the result is
    // false and the untransformed picture stays.
    switch (transform) {
    case 1: return FlipLeftRight();
    case 2: return FlipUpDown();
    case 3: return Stretch(width, height);
    default: return true;
    }
}

bool CLLSprite::SetCGFromFileWithTransform(const std::string& path, int transform)
{
    // Stretches here would be to 0 x 0, which always fails.
    if (transform < 0 || transform > 2)
        return false;
    if (!SetCGFromFile(path))
        return false;
    if (transform == 1)
        return FlipLeftRight();
    if (transform == 2)
        return FlipUpDown();
    return true;
}

// [transforms] Flips and stretches of the picture.
ISurface* CLLSprite::CreateSurfaceLike(ISurface* surface, int width, int height)
{
    // Makes an empty surface with the same planes as the given one: pixels with alpha, pixels
    // alone or alpha alone. The result is null when there are neither, and the caller owns what is
    // returned.
    if (!surface || !factory_)
        return nullptr;
    const int depth = surface->GetBitsPerPixel();
    if (surface->HasPixel())
        return surface->HasAlpha() ? factory_->CreateSurface(depth, width, height)
                                   : factory_->CreatePixelSurface(depth, width, height);
    return surface->HasAlpha() ? factory_->CreateAlphaSurface(width, height) : nullptr;
}

// Draws the current picture into a new surface and makes that the sprite's picture. The current
// surface is only read, so others that share it see no change. A width or height of 0 stands for
// the current one, which the flips use.
template <class Draw>
bool CLLSprite::Transform(int width, int height, Draw draw)
{
    if (!engine_ || !graph_ || !graph_->Get() || !sprite_)
        return false;
    ISurface* current = sprite_->GetSurface();
    if (!current)
        return false;
    const auto made = RefPtr<ISurface>::Adopt(CreateSurfaceLike(current, width > 0 ? width : current->GetWidth(),
                                                                height > 0 ? height : current->GetHeight()));
    if (!made)
        return false;
    draw(made.Get(), current);
    return engine_->SetSpriteSurface(sprite_->GetNumber(), made.Get());
}

bool CLLSprite::FlipLeftRight()
{
    return Transform(0, 0, [&](ISurface* target, ISurface* current) {
        graph_->GraphFlipLeftRightCopy(target, current, current->GetWidth(), current->GetHeight());
    });
}

bool CLLSprite::FlipUpDown()
{
    return Transform(0, 0, [&](ISurface* target, ISurface* current) {
        graph_->GraphFlipUpDownCopy(target, current, current->GetWidth(), current->GetHeight());
    });
}

bool CLLSprite::Stretch(int width, int height)
{
    // Refused here because Transform would take 0 for the current size, while the drawing call
    // would still be given 0.
    if (width <= 0 || height <= 0)
        return false;
    return Transform(width, height, [&](ISurface* target, ISurface* current) {
        graph_->Get()->StretchCopyPixel(target, 0, 0, width, height, current, 0.0f, 0.0f, float(current->GetWidth()),
                                        float(current->GetHeight()));
    });
}

// The same as Stretch except for the engine call, which interpolates bilinearly.
bool CLLSprite::StretchAlternative(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    return Transform(width, height, [&](ISurface* target, ISurface* current) {
        graph_->Get()->StretchBilinear(target, 0.0f, 0.0f, float(width), float(height), current, 0.0f, 0.0f,
                                       float(current->GetWidth()), float(current->GetHeight()));
    });
}

// [clipping] Sizes, rectangles and lines clipped to the picture.
int CLLSprite::SurfaceWidth()
{
    // A missing picture has size 0, so a rectangle clipped to it comes out empty and a line is
    // rejected.
    ISurface* surface = GetSurface();
    return surface ? surface->GetWidth() : 0;
}

int CLLSprite::SurfaceHeight()
{
    ISurface* surface = GetSurface();
    return surface ? surface->GetHeight() : 0;
}

void CLLSprite::ClipRect(int& x, int& y, int& width, int& height)
{
    ClipRectTo(SurfaceWidth(), SurfaceHeight(), x, y, width, height);
}

bool CLLSprite::IsRectOutside(int x, int y, int width, int height)
{
    return IsRectOutsideOf(SurfaceWidth(), SurfaceHeight(), x, y, width, height);
}

// The upper limit is the size itself, one past the last pixel. In a picture 100 wide, x 150
// becomes 100, and ClipLine then brings it to 99 if the other end lies inside.
void CLLSprite::ClampPoint(int& x, int& y)
{
    x = std::clamp(x, 0, SurfaceWidth());
    y = std::clamp(y, 0, SurfaceHeight());
}

// Shortens a line to the part inside the picture and returns false if there is none. Lines with
// both ends beyond the same side are rejected at once; the others are cut first by x and then by
// y.
bool CLLSprite::ClipLine(int& x1, int& y1, int& x2, int& y2)
{
    const int w = SurfaceWidth(), h = SurfaceHeight();
    if (w <= 0 || h <= 0 || (x1 < 0 && x2 < 0) || (x1 >= w && x2 >= w) || (y1 < 0 && y2 < 0) || (y1 >= h && y2 >= h))
        return false;
    // Moves both ends into 0..size-1 on one axis, carrying the other
    // coordinate along the segment; a segment across that axis stays.
    auto clip = [](int& a1, int& other1, int& a2, int& other2, int size) {
        // Nothing to cut along this axis, and the division in move would be by zero.
        if (a1 == a2)
            return;
        auto move = [](int& a, int& aOther, int b, int bOther, int to) {
            // For a line from (-10, 0) to (10, 20), moving the first end to x 0 gives y 0 + 10 ×
            // 20 / 20 = 10. The sum is made in 64 bits because the product can exceed an int.
            aOther = Clamp(aOther + (std::int64_t(to) - a) * (std::int64_t(bOther) - aOther) / (std::int64_t(b) - a),
                           INT32_MIN, INT32_MAX);
            a = to;
        };
        if (a1 < 0)
            move(a1, other1, a2, other2, 0);
        else if (a1 >= size)
            move(a1, other1, a2, other2, size - 1);
        if (a2 < 0)
            move(a2, other2, a1, other1, 0);
        else if (a2 >= size)
            move(a2, other2, a1, other1, size - 1);
    };
    clip(x1, y1, x2, y2, w);
    clip(y1, x1, y2, x2, h);
    auto inside = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; };
    // A line can pass a corner without touching the picture, which the first test does not see. In
    // a 10 x 10 picture, (-4, 2) to (2, -4) is cut to (0, -2) and (2, -4) by x, and then both ends
    // land on (-2, 0) by y, which is outside.
    return inside(x1, y1) && inside(x2, y2);
}

// Every rectangle drawing starts here. The rectangle is clipped in the caller's own variables, so
// the caller draws with the values left in them. Null means there is nothing to draw on: no sprite
// or engine, no graph where one is needed, an empty rectangle or a picture that is not 32 bits
// deep.
ISurface* CLLSprite::DrawTarget(int& x, int& y, int& width, int& height, bool needsGraph)
{
    if (!sprite_ || !engine_ || (needsGraph && (!graph_ || !graph_->Get())))
        return nullptr;
    // The picture is looked up once: each look-up searches the engine's sprites,
    // and a gradation draws one row at a time.
    ISurface* picture = GetSurface();
    // A missing picture counts as 0 x 0. Its clipped rectangle is empty, so the function returns
    // before picture is dereferenced below.
    const int w = picture ? picture->GetWidth() : 0, h = picture ? picture->GetHeight() : 0;
    ClipRectTo(w, h, x, y, width, height);
    if (IsRectOutsideOf(w, h, x, y, width, height))
        return nullptr;
    // A picture its sprite alone holds is already the unshared one: the
    // engine is asked (a second search) only for a copy.
    ISurface* target = picture->IsShared() ? engine_->GetUniqueSurface(sprite_->GetNumber()) : picture;
    // The callers that write pixels themselves step through them four bytes at a time, so other
    // depths are refused here.
    return target && target->GetBitsPerPixel() == 32 ? target : nullptr;
}

// [drawing] Fills, surfaces drawn, filters and lines.
bool CLLSprite::Fill(int x, int y, int width, int height, int r, int g, int b)
{
    ISurface* target = DrawTarget(x, y, width, height, true);
    if (!target)
        return false;
    graph_->Get()->FillColor(target, x, y, width, height, ClampColor(r), ClampColor(g), ClampColor(b));
    return true;
}

bool CLLSprite::FillAlphaOnly(int x, int y, int width, int height, int a)
{
    ISurface* target = DrawTarget(x, y, width, height, true);
    if (!target)
        return false;
    graph_->Get()->FillAlpha(target, x, y, width, height, a);
    return true;
}

// Fills one piece of a larger drawing. The first piece that lies in the picture looks up the
// surface through DrawTarget, and later pieces reuse it with the same clipping. The surface is
// borrowed, so a FillTarget must not outlast the drawing it was made for.
bool CLLSprite::FillOn(FillTarget& target, int x, int y, int width, int height, int r, int g, int b)
{
    if (target.surface) {
        ClipRectTo(target.width, target.height, x, y, width, height);
        if (IsRectOutsideOf(target.width, target.height, x, y, width, height))
            return false;
    } else {
        target.surface = DrawTarget(x, y, width, height, true);
        if (!target.surface)
            return false;
        target.width = target.surface->GetWidth();
        target.height = target.surface->GetHeight();
    }
    graph_->Get()->FillColor(target.surface, x, y, width, height, ClampColor(r), ClampColor(g), ClampColor(b));
    return true;
}

bool CLLSprite::FillGradation(int x, int y, int width, int height, const int from[3], const int to[3])
{
    // No rows means nothing to draw, which counts as success; it also keeps the divisions by
    // height away from 0.
    if (height <= 0)
        return true;
    // Row i's i × (to - from) / height, truncated, carried from row to row:
    // a quotient and a remainder per row in place of three divisions.
    struct Channel {
        Channel(int start, int end, std::int64_t rows)
            : start(start),
              negative(end < start),
              whole(Magnitude(start, end) / rows),
              part(Magnitude(start, end) % rows)
        {}
        static std::int64_t Magnitude(int start, int end) { return std::abs(std::int64_t(end) - start); }
        // The quotient is built from the magnitude and the sign applied last, so a falling channel
        // is truncated towards its start value just like a rising one.
        int Value() const { return int(start + (negative ? -quotient : quotient)); }
        void Next(std::int64_t rows)
        {
            quotient += whole;
            remainder += part;
            // One subtraction is enough: the remainder and part are each below rows, so their sum
            // is below twice rows.
            if (remainder >= rows) {
                remainder -= rows;
                ++quotient;
            }
        }
        int start;
        bool negative;
        std::int64_t whole, part, quotient = 0, remainder = 0;
    };
    Channel red(from[0], to[0], height), green(from[1], to[1], height), blue(from[2], to[2], height);
    FillTarget target;
    for (std::int64_t i = 0; i < height; ++i) {
        // The first row outside the picture ends the gradation with false, and rows drawn before
        // it stay.
        if (!FillOn(target, x, Clamp(y + i, INT32_MIN, INT32_MAX), width, 1, red.Value(), green.Value(), blue.Value()))
            return false;
        red.Next(height);
        green.Next(height);
        blue.Next(height);
    }
    return true;
}

bool CLLSprite::FillFrame(int x, int y, int width, int height, int r, int g, int b)
{
    // The last column and row belong to the frame: x 10 with width 5 has its right edge at 14. The
    // sum is made in 64 bits and then limited, so large values do not wrap.
    const int right = Clamp(std::int64_t(x) + width - 1, INT32_MIN, INT32_MAX),
              bottom = Clamp(std::int64_t(y) + height - 1, INT32_MIN, INT32_MAX);
    FillTarget target;
    bool ok = FillOn(target, x, y, width, 1, r, g, b);
    // The call stands before && ok so that each edge is drawn even when an earlier one lay
    // outside. The result is true only if all four edges reached the picture.
    ok = FillOn(target, x, bottom, width, 1, r, g, b) && ok;
    ok = FillOn(target, x, y, 1, height, r, g, b) && ok;
    return FillOn(target, right, y, 1, height, r, g, b) && ok;
}

bool CLLSprite::BlendFill(int x, int y, int width, int height, int r, int g, int b, int rate)
{
    ISurface* target = DrawTarget(x, y, width, height, true);
    if (!target)
        return false;
    graph_->Get()->BlendColorByRate(target, x, y, width, height, ClampColor(r), ClampColor(g), ClampColor(b), rate);
    return true;
}

bool CLLSprite::FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a)
{
    ISurface* target = DrawTarget(x, y, width, height, true);
    if (!target)
        return false;
    graph_->Get()->FillPixel(target, x, y, width, height, ClampColor(r), ClampColor(g), ClampColor(b), ClampColor(a));
    return true;
}

// Clipping on the left or top does not skip source pixels. At x -5 with width 20, source columns 0
// to 14 are drawn from picture column 0, given that both are wide enough.
bool CLLSprite::DrawSurface(int x, int y, ISurface* source, int width, int height, int operation)
{
    if (!source || source->GetBitsPerPixel() != 32)
        return false;
    ISurface* target = DrawTarget(x, y, width, height, true);
    if (!target)
        return false;
    // The source is read from its origin and must cover what is drawn.
    width = std::min(width, source->GetWidth());
    height = std::min(height, source->GetHeight());
    IGraph* graph = graph_->Get();
    // Operation 0 blends by alpha, 1 copies the colours alone, and any other value copies whole
    // pixels with their alpha.
    if (operation == 0)
        graph->AlphaBlend(target, x, y, source, 0, 0, width, height);
    else if (operation == 1)
        graph->CopyColor(target, x, y, source, 0, 0, width, height);
    else
        graph->CopyPixel(target, x, y, source, 0, 0, width, height);
    return true;
}

bool CLLSprite::BlendSurface(int x, int y, ISurface* source, int width, int height)
{
    return DrawSurface(x, y, source, width, height, 0);
}

bool CLLSprite::CopySurface(int x, int y, ISurface* source, int width, int height)
{
    return DrawSurface(x, y, source, width, height, 1);
}

bool CLLSprite::CopySurfaceWithAlpha(int x, int y, ISurface* source, int width, int height)
{
    return DrawSurface(x, y, source, width, height, 2);
}

bool CLLSprite::Filter(int x, int y, int width, int height, int r, int g, int b, bool multiply)
{
    // Tested before DrawTarget, which can make the engine copy a shared picture; without a factory
    // that copy would be for nothing.
    if (!factory_)
        return false;
    // This must come before the colour plane is made, because it reduces width and height to the
    // part inside the picture.
    ISurface* target = DrawTarget(x, y, width, height, true);
    if (!target)
        return false;
    // The colour plane only needs to cover the rectangle it is applied to.
    // The filters read its colour bytes alone, which the fill writes in
    // every pixel: it is not zeroed first, and has no alpha, so that the
    // fill stores whole pixels.
    const auto colour = RefPtr<ISurface>::Adopt(factory_->CreatePixelSurfaceForOverwrite(32, width, height));
    if (!colour)
        return false;
    IGraph* graph = graph_->Get();
    graph->FillColor(colour.Get(), 0, 0, width, height, ClampColor(r), ClampColor(g), ClampColor(b));
    if (multiply)
        graph->Multiply(target, x, y, colour.Get(), 0, 0, width, height);
    else
        graph->AddSaturate(target, x, y, colour.Get(), 0, 0, width, height);
    return true;
}

bool CLLSprite::AddFilter(int x, int y, int width, int height, int r, int g, int b)
{
    return Filter(x, y, width, height, r, g, b, false);
}

bool CLLSprite::MultiplyFilter(int x, int y, int width, int height, int r, int g, int b)
{
    return Filter(x, y, width, height, r, g, b, true);
}

// Works on the pixels directly and needs no graph, hence the false given to DrawTarget.
bool CLLSprite::GrayscaleFilter(int x, int y, int width, int height)
{
    ISurface* target = DrawTarget(x, y, width, height, false);
    if (!target)
        return false;
    for (int row = y; row < y + height; ++row) {
        unsigned char* p = target->GetPixelAddress(x, row);
        for (int i = 0; i < width; ++i, p += 4) {
            // The bytes are blue, green, red and alpha. The weights add up to 1024, which the
            // shift divides out again: white stays 255, and pure red gives 306 × 255 / 1024 = 76.
            // The alpha byte is left as it was.
            const auto grey = static_cast<unsigned char>((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
            p[0] = p[1] = p[2] = grey;
        }
    }
    return true;
}

// Draws either colour or alpha along a line, depending on the last argument. Once ClipLine has
// succeeded both ends are pixels of the picture, and the loops stay between them, so plot needs no
// bounds test.
bool CLLSprite::Line(int x1, int y1, int x2, int y2, int r, int g, int b, int a, bool alpha)
{
    if (!sprite_ || !engine_ || !graph_ || !graph_->Get())
        return false;
    ClampPoint(x1, y1);
    ClampPoint(x2, y2);
    if (!ClipLine(x1, y1, x2, y2))
        return false;
    // Asked for only after clipping, so a line that misses the picture does not cause a copy of a
    // shared surface.
    ISurface* target = engine_->GetUniqueSurface(sprite_->GetNumber());
    if (!target || target->GetBitsPerPixel() != 32)
        return false;
    // A picture without alpha has nothing to write to; that counts as success.
    if (alpha && !target->HasAlpha())
        return true;
    const auto cb = static_cast<unsigned char>(ClampColor(b)), cg = static_cast<unsigned char>(ClampColor(g)),
               cr = static_cast<unsigned char>(ClampColor(r)), ca = static_cast<unsigned char>(ClampColor(a));
    auto plot = [&](int x, int y) {
        unsigned char* p = target->GetPixelAddress(x, y);
        if (alpha) {
            p[3] = ca;
        } else {
            p[0] = cb;
            p[1] = cg;
            p[2] = cr;
        }
    };
    const int dx = x2 - x1, dy = y2 - y1;
    if (dy == 0) {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            plot(x, y1);
    } else if (dx == 0) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            plot(x1, y);
    } else if (std::abs(dx) >= std::abs(dy)) {
        // The loop counts x upwards, so the ends are swapped together when the line runs to the
        // left.
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The short axis in fixed point with 8 fraction bits.
        const int step = (y2 - y1) * 256 / (x2 - x1);
        // From (0, 0) to (4, 2) the step is 2 × 256 / 4 = 128, and fixed runs 0, 128, 256, 384,
        // 512, which gives y 0, 0, 1, 1, 2. The step is truncated towards zero, so y cannot run
        // past its end value.
        for (int x = x1, fixed = y1 * 256; x <= x2; ++x, fixed += step)
            plot(x, fixed >> 8);
    } else {
        // The steep case, with the axes exchanged: one pixel in each row, and x carried in fixed
        // point.
        if (y2 < y1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = (x2 - x1) * 256 / (y2 - y1);
        for (int y = y1, fixed = x1 * 256; y <= y2; ++y, fixed += step)
            plot(fixed >> 8, y);
    }
    return true;
}

bool CLLSprite::DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b)
{
    return Line(x1, y1, x2, y2, r, g, b, 0, false);
}

bool CLLSprite::DrawAlphaLine(int x1, int y1, int x2, int y2, int a) { return Line(x1, y1, x2, y2, 0, 0, 0, a, true); }

// [settings] Multiply colour, clip rectangle, projection, the picture.
void CLLSprite::SetMultiplyColor(int r, int g, int b)
{
    // The colour lives in the engine sprite and is not remembered here, so it has to be set after
    // a picture has made the sprite.
    if (!sprite_)
        return;
    sprite_->multiplyColor[0] = ClampColor(r);
    sprite_->multiplyColor[1] = ClampColor(g);
    sprite_->multiplyColor[2] = ClampColor(b);
    sprite_->multiplyColor[3] = 255;
}

void CLLSprite::SetClipRect(const CRect& rect)
{
    if (sprite_)
        sprite_->clipRect = {rect.x, rect.y, rect.width, rect.height};
}

// Both arrays must hold four points, in the order top left, top right, bottom left, bottom right,
// which is how HitTestProjected reads them. Raising transformed also switches HitTest from the
// plain rectangle to the projected corners.
void CLLSprite::SetProjection(const float (*corners)[2], float originX, float originY, const math::Matrix4& matrix,
                              const float (*sourcePoints)[2], const CProjection& projection)
{
    if (!sprite_)
        return;
    sprite_->transformed = 1;
    float projected[4][4];
    ProjectSpriteCorners(matrix, corners, 4, originX, originY, projection, projected);
    for (int i = 0; i < 4; ++i) {
        sprite_->corners[i] = {projected[i][0], projected[i][1], projected[i][2], projected[i][3]};
        sprite_->cornerTexels[i] = {sourcePoints[i][0], sourcePoints[i][1]};
    }
    sprite_->projectionWidth = projection.screenWidth;
    sprite_->projectionHeight = projection.screenHeight;
}

ISurface* CLLSprite::GetSurface()
{
    return sprite_ && engine_ ? engine_->GetSpriteSurface(sprite_->GetNumber()) : nullptr;
}

// For callers that write into the picture: the surface belongs to this sprite alone, where
// GetSurface may return one that others share.
ISurface* CLLSprite::GetUniqueSurface()
{
    return sprite_ && engine_ ? engine_->GetUniqueSurface(sprite_->GetNumber()) : nullptr;
}

// [hit tests] Plain and projected hit tests.
bool CLLSprite::HitTest(int x, int y, bool alphaTest)
{
    // A sprite that has been projected is tested against its corners; any other against its
    // position, picture size and clip rectangle. Right and bottom edges do not belong to the
    // sprite.
    ISurface* surface = sprite_ ? sprite_->GetSurface() : nullptr;
    if (!surface)
        return false;
    if (sprite_->transformed)
        return HitTestProjected(x, y, alphaTest, *surface);
    const std::int64_t px = std::int64_t(sprite_->x), py = std::int64_t(sprite_->y);
    if (x < px || x >= px + surface->GetWidth() || y < py || y >= py + surface->GetHeight())
        return false;
    const chipmunk::CRect& clip = sprite_->clipRect;
    // The clip rectangle is shown from the sprite's position, so here it only limits the size. For
    // a sprite at x 100 with a clip of x 20 and width 30, x 129 can still hit and 130 misses.
    if ((clip.width >= 1 || clip.height >= 1) && (x >= px + clip.width || y >= py + clip.height))
        return false;
    if (alphaTest && surface->HasAlpha()) {
        // Adding the clip origin turns the point into a picture pixel: with a sprite at x 100 and
        // clip x 20, screen x 105 reads column 25.
        const std::int64_t sx = x - px + clip.x, sy = y - py + clip.y;
        // A clip origin off the picture has no pixel to hit.
        if (sx < 0 || sy < 0 || sx >= surface->GetWidth() || sy >= surface->GetHeight() ||
            surface->GetBitsPerPixel() != 32)
            return false;
        // Any alpha above 0 is a hit. A picture without alpha does not come this way and counts as
        // solid.
        return surface->GetPixelAddress(int(sx), int(sy))[3] != 0;
    }
    return true;
}

// Tests cheapest first: the shape's validity, its bounding box, its four edges, and last the alpha
// of the picture pixel under the point.
bool CLLSprite::HitTestProjected(int x, int y, bool alphaTest, ISurface& surface)
{
    chipmunk::CVertex4 v[4];
    for (int i = 0; i < 4; ++i)
        sprite_->GetScreenVertex(i, v[i]);
    const auto [tl, tr, bl, br] = v;
    bool perspective = false;
    // Corners at practically the same depth are mapped without the perspective division further
    // down.
    for (int i = 1; i < 4; ++i)
        perspective = perspective || std::fabs(v[i].z - v[0].z) >= 1e-4f;
    // Twice the signed area of the triangle o, a, b. With y pointing down it is positive when b
    // lies on the inner side of an edge walked from top left to top right, bottom right and bottom
    // left.
    auto cross = [](const chipmunk::CVertex4& o, const chipmunk::CVertex4& a, float bx, float by) {
        return (a.x - o.x) * (by - o.y) - (a.y - o.y) * (bx - o.x);
    };
    // Degenerate, or mirrored so that the corners run the other way round.
    const float area = cross(tl, tr, bl.x, bl.y);
    // Both triangles of the quad must have a positive area. The comparisons are negated as a whole
    // so that a NaN is refused too.
    if (!(area >= 1e-4f) || !(cross(tr, br, bl.x, bl.y) >= 1e-4f))
        return false;

    float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const chipmunk::CVertex4& c : v) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Limited before the cast, since converting a float beyond the int range is undefined.
    auto cut = [](float f) { return int(std::clamp(f, -1.0e9f, 1.0e9f)); };
    const int left = cut(minX), top = cut(minY);
    if (!CRect(left, top, cut(maxX) - left, cut(maxY) - top).Contains(x, y))
        return false;

    const bool axisAligned =
        cut(tl.x) == cut(bl.x) && cut(tr.x) == cut(br.x) && cut(tl.y) == cut(tr.y) && cut(bl.y) == cut(br.y);
    const float fx = float(x), fy = float(y);
    // An upright rectangle has been settled by the box in whole pixels. The edges would judge it
    // differently: with the left edge at 10.5 the box begins at 10, but the edge test would refuse
    // x 10. For other shapes, a point exactly on an edge counts as inside.
    if (!axisAligned &&
        (cross(tl, tr, fx, fy) < 0 || cross(tr, br, fx, fy) < 0 || cross(br, bl, fx, fy) < 0 ||
         cross(bl, tl, fx, fy) < 0))
        return false;
    if (!alphaTest)
        return true;

    // The first triangle's mapping, extended over the quad.
    const float s = ((fx - tl.x) * (bl.y - tl.y) - (fy - tl.y) * (bl.x - tl.x)) / area;
    // s is the share of the way from top left to top right, t from top left to bottom left. With
    // corners (0, 0), (100, 0) and (0, 50) the area is 5000, and the point (25, 10) gives s 0.25
    // and t 0.2.
    const float t = cross(tl, tr, fx, fy) / area;
    const chipmunk::CTexel* uv = sprite_->cornerTexels;
    auto at = [&](float a, float b, float c) { return a + s * (b - a) + t * (c - a); };
    float u = 0, w = 0;
    // Under perspective, texel positions are not linear on the screen, but u / z and 1 / z are, so
    // those are interpolated and then divided. With depths 1 and 3 and u 0 and 90, halfway between
    // gives 15 / (2 / 3) = 22.5 instead of 45. A depth of 0 cannot be divided by and takes the
    // plain mapping.
    if (perspective && tl.z != 0 && tr.z != 0 && bl.z != 0) {
        const float inverse = at(1 / tl.z, 1 / tr.z, 1 / bl.z);
        u = at(uv[0].u / tl.z, uv[1].u / tr.z, uv[2].u / bl.z) / inverse;
        w = at(uv[0].v / tl.z, uv[1].v / tr.z, uv[2].v / bl.z) / inverse;
    } else {
        u = at(uv[0].u, uv[1].u, uv[2].u);
        w = at(uv[0].v, uv[1].v, uv[2].v);
    }
    // A NaN differs from itself, which is what these comparisons look for; it would pass through
    // the clamp and make the cast to int undefined.
    if (surface.GetBitsPerPixel() != 32 || !(u == u) || !(w == w))
        return false;
    // A point on the far edge can map to the full width, one past the last column, so the result
    // is held within the picture.
    const int px = int(std::clamp(u, 0.0f, float(surface.GetWidth() - 1)));
    const int py = int(std::clamp(w, 0.0f, float(surface.GetHeight() - 1)));
    return surface.GetPixelAddress(px, py)[3] != 0;
}

// [glyph list] A numeral's glyph sprites.
CLLSpriteList::~CLLSpriteList()
{
    // The list owns its glyph sprites. Deleting each one also removes its engine sprite, through
    // the destructor of CLLSprite.
    for (CLLSprite* sprite : sprites)
        delete sprite;
    sprites.clear();
}

void CLLSpriteList::SetAddColor(int r, int g, int b)
{
    // Null entries and glyphs that have no engine sprite yet are skipped, so the colour reaches
    // only glyphs that already have their picture.
    for (CLLSprite* element : sprites)
        if (chipmunk::CSprite* sprite = element ? element->GetSprite() : nullptr) {
            sprite->addColor[0] = ClampColor(r);
            sprite->addColor[1] = ClampColor(g);
            sprite->addColor[2] = ClampColor(b);
            sprite->addColor[3] = 0;
        }
}

void CLLSpriteList::SetMultiplyColor(int r, int g, int b)
{
    for (CLLSprite* element : sprites)
        if (element)
            element->SetMultiplyColor(r, g, b);
}

} // namespace partsengine
