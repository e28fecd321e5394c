#pragma once
#include <cstdint>
#include <string>
#include <vector>

class ISurface;
namespace win32only {
class CDIBSurface;
}

namespace dpparts {

// A still copy of a sprite's pixels: blue, green, red, alpha, rows from the
// top at a pitch of width x 4 rounded up to 16 bytes.
class CPixelController {
public:
    virtual ~CPixelController() = default;

    // Empties the copy; false for a side of 0, else all zero pixels of that size.
    bool Create(std::uint32_t width, std::uint32_t height);
    void Clear();
    bool GetPixel(std::uint32_t y, std::uint32_t x, std::uint8_t& b, std::uint8_t& g, std::uint8_t& r,
                  std::uint8_t& a) const;
    // Onto a 32-bit picture of the copy's size, row by row at the picture's
    // own pitch; nothing for an empty copy or a picture of another size or depth.
    void CopyColour(win32only::CDIBSurface& picture) const;
    void CopyAlpha(win32only::CDIBSurface& picture) const;
    void BlendOnto(win32only::CDIBSurface& picture) const;
    // The surface's pixels in: 24 bits with alpha 255, 32 bits with their
    // alpha. False, the copy emptied, for another depth or a size or pitch
    // the surface's rows do not hold.
    bool CopyFromSurface(ISurface* surface);
    // The engine sprite's picture; false, the copy emptied, without one.
    bool CopyFromSprite(int number);

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    std::uint32_t Pitch() const { return pitch_; }
    bool IsValid() const { return valid_; }

private:
    template <class F>
    void EachPixel(win32only::CDIBSurface& picture, F f) const;

    std::vector<std::uint8_t> pixels_;
    std::uint32_t width_ = 0, height_ = 0, pitch_ = 0;
    bool valid_ = false;
};

// The view's zoom: kept between 0.25 and 16, a quarter a step.
constexpr float kMinimumZoom = 0.25f, kMaximumZoom = 16.0f, kZoomStep = 0.25f;
float ClampZoom(float zoom);
// A wheel message over the view: a step in for a notch away from the user, out
// toward; the zoom follows the delta's sign, part notches included.
float WheelZoom(float zoom, std::uintptr_t wheelWord);

// The view's tool bar as one tick reads it: the draw type the two check
// buttons give (0 background, 1 alpha, 2 colour, 3 blended), and a zoom step
// once per press of a zoom button. True when the picture is to be built anew.
struct SViewToolbar {
    int drawType = 0;
    float zoom = 1.0f;
    int last = 0;
    bool Read(bool alpha, bool colour, bool zoomIn, bool zoomOut);
};

// The picture of the copy on the background colour (COLORREF) by draw type;
// false when the copy is empty or the picture cannot be made.
bool BuildPicture(const CPixelController& copy, int drawType, std::uint32_t background,
                  win32only::CDIBSurface& picture);

struct SRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const SRect&) const = default;
};

// Where the view draws, in its back buffer below the tool bar (the read-out
// strip on top), for the bars' positions hx and vy.
struct SViewLayout {
    static constexpr int kToolbarHeight = 28;
    static constexpr int kReadOutHeight = 34;
    int horizontalRange = 0, verticalRange = 0;
    SRect sprite; // the zoomed picture
    SRect screen; // the game screen (screen mode)
    bool screenMode = false;
};
SViewLayout PictureLayout(int pictureWidth, int pictureHeight, float zoom, int hx, int vy);
// The sprite at (sx, sy) on a game screen of screenWidth x screenHeight.
SViewLayout ScreenLayout(int pictureWidth, int pictureHeight, float zoom, int hx, int vy, int sx, int sy,
                         int screenWidth, int screenHeight);

// The read-out's two lines for the mouse at (mx, my) in the view's client
// (tool bar included); none when the mouse is off the picture. In screen
// mode the pixel is counted from the sprite's top-left corner at (sx, sy).
std::vector<std::string> ReadOut(const CPixelController& copy, int mx, int my, int hx, int vy, float zoom,
                                 bool screenMode, int sx, int sy);

// Where the thumbnail draws a picture in a window of that size: reduced to
// fit, never enlarged, centred; empty for an empty picture.
SRect ThumbnailPlacement(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

} // namespace dpparts
