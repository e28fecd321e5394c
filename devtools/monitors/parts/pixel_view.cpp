/*
 * Takes a still copy of a sprite's pixels and works out how to show it. CopyFromSurface brings
 * 24-bit or 32-bit rows into one four-byte layout, and BuildPicture renders that copy over a
 * background by draw type. SViewToolbar and WheelZoom supply the draw type and zoom, the layout
 * functions turn zoom and scroll positions into rectangles, and ReadOut runs the same mapping
 * backwards to find the pixel under the mouse.
 */
#include "devtools/monitors/parts/pixel_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fileimage/text_utils.h"
#include "base/interfaces/surface.h"
#include "base/win32only/dib_surface.h"
#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "devtools/monitors/parts/truncate.h"

namespace dpparts {

// Clearing first means a refused size leaves an empty copy, not the old picture. Rows are padded
// to 16 bytes: a width of 5 needs 20 bytes and gets a pitch of 32.
bool CPixelController::Create(std::uint32_t width, std::uint32_t height)
{
    Clear();
    if (width == 0 || height == 0)
        return false;
    const std::uint64_t pitch = (std::uint64_t(width) * 4 + 15) / 16 * 16;
    // No picture the sprite engine can hold is near this; a larger claim is refused.
    if (pitch * height > (std::uint64_t(1) << 31))
        return false;
    width_ = width;
    height_ = height;
    pitch_ = std::uint32_t(pitch);
    pixels_.assign(std::size_t(pitch * height), 0);
    valid_ = true;
    return true;
}

void CPixelController::Clear()
{
    pixels_.clear();
    width_ = height_ = pitch_ = 0;
    valid_ = false;
}

// The row comes before the column here. On false the four outputs keep whatever the caller had in
// them.
bool CPixelController::GetPixel(std::uint32_t y, std::uint32_t x, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r,
                                std::uint8_t& a) const
{
    if (!valid_ || y >= height_ || x >= width_)
        return false;
    const std::uint8_t* p = &pixels_[std::size_t(y) * pitch_ + std::size_t(x) * 4];
    b = p[0];
    g = p[1];
    r = p[2];
    a = p[3];
    return true;
}

template <class F>
void CPixelController::EachPixel(win32only::CDIBSurface& picture, F f) const
{
    // The picture's rows have their own pitch: writing at the copy's would
    // run past a picture whose width is not a multiple of four.
    if (!valid_ || !picture.HasPixel() || picture.GetBitsPerPixel() != 32 ||
        std::uint32_t(picture.GetWidth()) != width_ || std::uint32_t(picture.GetHeight()) != height_)
        return;
    // Both pointers are taken afresh for each row, since the padding at the row ends can differ
    // between copy and picture.
    for (std::uint32_t y = 0; y < height_; ++y) {
        const std::uint8_t* s = &pixels_[std::size_t(y) * pitch_];
        std::uint8_t* d = picture.GetPixelAddress(0, int(y));
        for (std::uint32_t x = 0; x < width_; ++x, s += 4, d += 4)
            f(s, d);
    }
}

void CPixelController::CopyColour(win32only::CDIBSurface& picture) const
{
    EachPixel(picture, [](const std::uint8_t* s, std::uint8_t* d) { std::memcpy(d, s, 3); });
}

void CPixelController::CopyAlpha(win32only::CDIBSurface& picture) const
{
    EachPixel(picture, [](const std::uint8_t* s, std::uint8_t* d) { d[0] = d[1] = d[2] = s[3]; });
}

// Moves each colour byte toward the copy's by alpha/256, so the picture must already hold its
// background. The shift rounds down: alpha 255 with 255 over 0 gives 65025 >> 8 = 254, while 0
// over 255 gives 0.
void CPixelController::BlendOnto(win32only::CDIBSurface& picture) const
{
    EachPixel(picture, [](const std::uint8_t* s, std::uint8_t* d) {
        for (int c = 0; c < 3; ++c)
            d[c] = std::uint8_t(d[c] + ((s[3] * (int(s[c]) - int(d[c]))) >> 8));
    });
}

bool CPixelController::CopyFromSurface(ISurface* surface)
{
    Clear();
    if (!surface)
        return false;
    const int depth = surface->GetBitsPerPixel();
    if (depth != 24 && depth != 32)
        return false;
    const int width = surface->GetWidth(), height = surface->GetHeight(), pitch = surface->GetPitch();
    const int bytes = depth / 8;
    // The pitch must cover a whole row of pixels; this also turns away negative pitches, so the
    // loop below only steps forward through the surface.
    if (width <= 0 || height <= 0 || std::int64_t(pitch) < std::int64_t(width) * bytes)
        return false;
    const std::uint8_t* first = surface->GetPixelAddress(0, 0);
    if (!first || !Create(std::uint32_t(width), std::uint32_t(height)))
        return false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = first + std::ptrdiff_t(y) * pitch;
        std::uint8_t* d = &pixels_[std::size_t(y) * pitch_];
        for (int x = 0; x < width; ++x, s += bytes, d += 4) {
            std::memcpy(d, s, 3);
            d[3] = bytes == 4 ? s[3] : 255;
        }
    }
    return true;
}

bool CPixelController::CopyFromSprite(int number)
{
    // Cleared here as well, because a negative number never reaches CopyFromSurface.
    Clear();
    return number >= 0 && CopyFromSurface(CSpriteEngine::GetSpriteSurface(number));
}

float ClampZoom(float zoom)
{
    if (zoom > kMaximumZoom)
        return kMaximumZoom;
    if (zoom < kMinimumZoom)
        return kMinimumZoom;
    return zoom;
}

float WheelZoom(float zoom, std::uintptr_t wheelWord)
{
    // The high word is signed: 0xFF88 reads as -120 and takes a zoom of 1.0 to 0.75.
    const int delta = std::int16_t(std::uint16_t((wheelWord >> 16) & 0xFFFF));
    if (delta == 0)
        return zoom;
    return ClampZoom(delta < 0 ? zoom - kZoomStep : zoom + kZoomStep);
}

bool SViewToolbar::Read(bool alpha, bool colour, bool zoomIn, bool zoomOut)
{
    // Packs the four buttons into one number so that a single comparison detects a change: alpha
    // 1, colour 2, zoom in 4, zoom out 8. A zoom button held over several ticks keeps the same
    // number and does not step again.
    const int e = (colour ? (alpha ? 3 : 2) : (alpha ? 1 : 0)) + (zoomIn ? 4 : 0) + (zoomOut ? 8 : 0);
    const bool changed = e != last;
    if (changed) {
        // With a zoom button down the number is above 3 and is no draw type; the one in use stays
        // until the button is released.
        if (e <= 3)
            drawType = e;
        if (zoomIn)
            zoom = ClampZoom(zoom + kZoomStep);
        if (zoomOut)
            zoom = ClampZoom(zoom - kZoomStep);
    }
    last = e;
    return changed;
}

bool BuildPicture(const CPixelController& copy, int drawType, std::uint32_t background, win32only::CDIBSurface& picture)
{
    if (!copy.IsValid() || !picture.Create(int(copy.Width()), int(copy.Height()), 32))
        return false;
    // The fill has to precede the copy: blending reads it, and draw type 0 shows nothing else.
    // COLORREF keeps red in its lowest byte.
    picture.FillColor(std::uint8_t(background & 0xFF), std::uint8_t((background >> 8) & 0xFF),
                      std::uint8_t((background >> 16) & 0xFF));
    switch (drawType) {
    case 1: copy.CopyAlpha(picture); break;
    case 2: copy.CopyColour(picture); break;
    case 3: copy.BlendOnto(picture); break;
    default: break;
    }
    return true;
}

namespace {

int Scaled(int v, float zoom) { return Truncate(double(float(v) * zoom)); }

// Sums of positions a script can set anywhere, held to int's range.
int Sum(std::int64_t a, std::int64_t b, std::int64_t c = 0) { return Truncate(double(a + b + c)); }

} // namespace

SViewLayout PictureLayout(int pictureWidth, int pictureHeight, float zoom, int hx, int vy)
{
    SViewLayout l;
    l.horizontalRange = Scaled(pictureWidth, zoom);
    l.verticalRange = Scaled(pictureHeight, zoom);
    l.sprite = {Sum(0, -std::int64_t(hx)), Sum(SViewLayout::kReadOutHeight, -std::int64_t(vy)), l.horizontalRange,
                l.verticalRange};
    return l;
}

SViewLayout ScreenLayout(int pictureWidth, int pictureHeight, float zoom, int hx, int vy, int sx, int sy,
                         int screenWidth, int screenHeight)
{
    SViewLayout l;
    l.screenMode = true;
    l.horizontalRange = Scaled(screenWidth, zoom);
    l.verticalRange = Scaled(screenHeight, zoom);
    // The screen's left and top stay put while its width and height shrink by the scroll: 800 wide
    // at zoom 1 scrolled by 100 leaves 700.
    l.screen = {0, SViewLayout::kReadOutHeight, Sum(l.horizontalRange, -std::int64_t(hx)),
                Sum(l.verticalRange, -std::int64_t(vy))};
    // The sprite's position is zoomed before the scroll is taken off, as scroll counts zoomed
    // pixels: sx 100 at zoom 2 with hx 50 gives 150.
    l.sprite = {Sum(Scaled(sx, zoom), -std::int64_t(hx)),
                Sum(Scaled(sy, zoom), SViewLayout::kReadOutHeight, -std::int64_t(vy)), Scaled(pictureWidth, zoom),
                Scaled(pictureHeight, zoom)};
    return l;
}

std::vector<std::string> ReadOut(const CPixelController& copy, int mx, int my, int hx, int vy, float zoom,
                                 bool screenMode, int sx, int sy)
{
    // The zoom must not be zero; values that went through ClampZoom are at least 0.25.
    const float inverse = 1.0f / zoom;
    const int top = SViewLayout::kToolbarHeight + SViewLayout::kReadOutHeight;
    // Rounded down: cut toward zero, a point just left of or above the picture would read its first pixel.
    int px = Truncate(std::floor(double(float(std::int64_t(mx) + hx) * inverse)));
    // Undoes the layout: toolbar and read-out strip (62 together) come off, the scroll goes on,
    // then the zoom is divided out. With my 82, vy 0 and zoom 2 this is row 10.
    int py = Truncate(std::floor(double(float(std::int64_t(my) - top + vy) * inverse)));
    if (screenMode) {
        px = Sum(px, -std::int64_t(sx));
        py = Sum(py, -std::int64_t(sy));
    }
    std::uint8_t b = 0, g = 0, r = 0, a = 0;
    // Negative values are caught before the casts to unsigned; GetPixel checks the far edges.
    if (px < 0 || py < 0 || !copy.GetPixel(std::uint32_t(py), std::uint32_t(px), b, g, r, a))
        return {};
    return {FormatString(" [R:%3d] [G:%3d] [B:%3d] [A:%3d]", r, g, b, a),
            FormatString(" [X:%4d/%4d] [Y:%4d/%4d] [Zoom:%2.02f]", px, int(copy.Width()), py, int(copy.Height()),
                         double(zoom))};
}

SRect ThumbnailPlacement(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    // The tighter side decides the scale: a 400 x 100 picture in a 200 x 200 window takes 0.5,
    // becomes 200 x 50 and sits at (0, 75).
    float s = std::min(float(windowWidth) / float(pictureWidth), float(windowHeight) / float(pictureHeight));
    s = std::min(s, 1.0f);
    const int w = Scaled(pictureWidth, s), h = Scaled(pictureHeight, s);
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

} // namespace dpparts
