/*
 * Keeps the pixels in one zero-filled vector and lends out raw pointers into it through the
 * ISurface interface. Get, Set and Fill all go through GetPixelAddress, so they share its row
 * arithmetic.
 */
#pragma once
// A plain 32-bit surface for the pixel tests: rows padded past the width, so
// a pitch mistake shows.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/interfaces/surface.h"

namespace rendertest {

using Px = std::array<std::uint8_t, 4>; // B, G, R, A

class TestSurface : public ISurface {
public:
    // bitsPerPixel is only reported back; storage is four bytes a pixel whatever it says. Width 5
    // and height 3 give a pitch of 32 and 96 bytes.
    TestSurface(int width, int height, bool alpha, int bitsPerPixel = 32)
        : width_(width),
          height_(height),
          bits_(bitsPerPixel),
          alpha_(alpha),
          pitch_(width * 4 + 12),
          bytes_(std::size_t(pitch_ * height), 0)
    {}
    TestSurface(const TestSurface&) = default;
    ~TestSurface() override = default;

    int AddRef() override { return 1; }
    // The fixed count never deletes, so a surface can live on the stack.
    int Release() override { return 1; }
    unsigned char* GetPixelAddress(int x, int y) override { return bytes_.data() + y * pitch_ + 4 * x; }
    unsigned char* GetAlphaAddress(int, int) override { return nullptr; }
    int GetWidth() override { return width_; }
    int GetHeight() override { return height_; }
    int GetBitsPerPixel() override { return bits_; }
    int GetPitch() override { return pitch_; }
    int GetAlphaPitch() override { return 0; }
    bool HasPixel() override { return true; }
    bool HasAlpha() override { return alpha_; }

    Px Get(int x, int y)
    {
        Px p;
        std::memcpy(p.data(), GetPixelAddress(x, y), 4);
        return p;
    }
    void Set(int x, int y, Px p) { std::memcpy(GetPixelAddress(x, y), p.data(), 4); }
    void Fill(Px p)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                Set(x, y, p);
    }
    // Compares the row padding too, so a stray write past a row's end counts as a difference.
    bool SameBytes(const TestSurface& other) const { return bytes_ == other.bytes_; }

private:
    int width_, height_, bits_;
    bool alpha_;
    // Must stay declared before bytes_, whose initial size is computed from it.
    int pitch_;
    std::vector<unsigned char> bytes_;
};

} // namespace rendertest
