#pragma once
#include <cstdint>
#include <memory>

#include "base/interfaces/surface.h"

namespace win32only {

// An 8-, 24- or 32-bit picture owned by value: AddRef always answers 1 and
// Release frees the pixels but not the object. Rows are top first, padded to 4
// bytes; 8-bit rows (grey levels, byte i standing for grey i) to 16 bytes.
class CDIBSurface : public ISurface {
public:
    CDIBSurface() = default;
    ~CDIBSurface() override = default;
    CDIBSurface(const CDIBSurface&) = delete;
    CDIBSurface& operator=(const CDIBSurface&) = delete;

    // False for other depths, sizes below 1 or above 16384 per side, or no memory.
    bool Create(int width, int height, int bitsPerPixel);
    void Destroy();
    // 24 and 32 bits only.
    void FillColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    int AddRef() override { return 1; }
    int Release() override;
    // Null without pixels or outside the picture.
    unsigned char* GetPixelAddress(int x, int y) override;
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bitsPerPixel_; }
    int GetPitch() override { return pitch_; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return bits_ != nullptr; }
    bool HasAlpha() override { return false; }

private:
    std::unique_ptr<unsigned char[]> bits_;
    int width_ = 0;
    int height_ = 0;
    int bitsPerPixel_ = 0;
    int bytesPerPixel_ = 0;
    int pitch_ = 0;
};

} // namespace win32only
