/*
 * Keeps a picture in one block of memory and gives access to its pixels. Create sets the size,
 * depth and pitch that the other methods compute with, and Destroy returns everything to zero.
 * Since Create starts with Destroy, a failed Create leaves an empty surface, not the earlier
 * picture.
 */
#include "base/win32only/dib_surface.h"

#include <cstddef>
#include <new>

namespace win32only {

namespace {
// At 32 bits the largest picture takes 65536 x 16384 bytes, which is 1 GiB, so the int pitch
// cannot overflow.
constexpr int kMaxSide = 16384;
}

bool CDIBSurface::Create(int width, int height, int bitsPerPixel)
{
    Destroy();
    if ((bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) || width < 1 || height < 1 ||
        width > kMaxSide || height > kMaxSide)
        return false;
    const int bytesPerPixel = bitsPerPixel / 8;
    // Rounds the row up to the padding: 100 pixels at 8 bits give 112 bytes, and 101 pixels at 24
    // bits give 303, padded to 304.
    const int pitch = bitsPerPixel == 8 ? (width + 15) & ~15 : (width * bytesPerPixel + 3) & ~3;
    const std::size_t size = std::size_t(pitch) * std::size_t(height);
    // The trailing () zeroes the pixels, and nothrow turns a lack of memory into a null pointer
    // that is tested below.
    bits_.reset(new (std::nothrow) unsigned char[size]());
    if (!bits_)
        return false;
    width_ = width;
    height_ = height;
    bitsPerPixel_ = bitsPerPixel;
    bytesPerPixel_ = bytesPerPixel;
    pitch_ = pitch;
    return true;
}

void CDIBSurface::Destroy()
{
    bits_.reset();
    width_ = height_ = bitsPerPixel_ = bytesPerPixel_ = pitch_ = 0;
}

int CDIBSurface::Release()
{
    Destroy();
    return 0;
}

unsigned char* CDIBSurface::GetPixelAddress(int x, int y)
{
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return nullptr;
    return bits_.get() + std::size_t(x) * bytesPerPixel_ + std::size_t(y) * pitch_;
}

void CDIBSurface::FillColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!bits_ || bytesPerPixel_ < 3)
        return;
    for (int y = 0; y < height_; ++y) {
        unsigned char* p = bits_.get() + std::size_t(y) * pitch_;
        for (int x = 0; x < width_; ++x, p += bytesPerPixel_) {
            // Bytes lie in the order blue, green, red; at 32 bits the fourth is set to 255. Row
            // padding is not written.
            p[0] = blue;
            p[1] = green;
            p[2] = red;
            if (bytesPerPixel_ == 4)
                p[3] = 255;
        }
    }
}

} // namespace win32only
