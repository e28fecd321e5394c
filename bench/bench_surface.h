#pragma once
// A 32-bit surface laid out like the factory's (pitch rounded up to 16 bytes).
#include <cstdint>
#include <vector>

#include "base/interfaces/surface.h"

namespace benchbits {

class Surface : public ISurface {
public:
    Surface(int width, int height, bool alpha)
        : width_(width),
          height_(height),
          alpha_(alpha),
          pitch_((width * 4 + 15) / 16 * 16),
          bytes_(std::size_t(pitch_) * std::size_t(height))
    {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    unsigned char* GetPixelAddress(int x, int y) override { return bytes_.data() + std::size_t(y) * pitch_ + 4 * x; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return 32; }
    int GetPitch() override { return pitch_; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return alpha_; }

    unsigned char* Bytes() { return bytes_.data(); }
    std::size_t Size() const { return bytes_.size(); }
    void Pattern(unsigned seed)
    {
        for (std::size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = static_cast<unsigned char>((i * 2654435761u + seed * 40503u) >> 13);
    }

private:
    int width_, height_;
    bool alpha_;
    int pitch_;
    std::vector<unsigned char> bytes_;
};

} // namespace benchbits
