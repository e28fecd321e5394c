#pragma once
#include <cstdint>
#include <vector>

#include "base/interfaces/surface.h"

// Writers of the picture files the engine reads, for fixtures and for cgconv.
namespace cgconv {

using Bytes = std::vector<unsigned char>;

// The code stream of a PMS picture, one code per call (see the PMS decoder).
class CPmsCodeWriter {
public:
    // 16-bit scheme.
    void Colour(std::uint16_t v);                                         // one pixel, in the shortest form
    void ColourLong(std::uint16_t v);                                     // one pixel, code F8
    void Packed(std::uint8_t b0, const std::vector<std::uint8_t>& bytes); // F9: bytes.size() pixels
    void AboveRight() { bytes_.push_back(0xFA); }
    void AboveLeft() { bytes_.push_back(0xFB); }
    void PairRun(std::uint8_t n, std::uint16_t a, std::uint16_t b); // FC: 2n + 4 pixels
    void ColourRun(std::uint8_t n, std::uint16_t a);                // FD: n + 3 pixels
    void CopyTwoAbove(std::uint8_t n) { Code(0xFE, n); }            // n + 2 (16-bit) or n + 3 (8-bit)
    void CopyAbove(std::uint8_t n) { Code(0xFF, n); }
    // 8-bit scheme.
    void Value(std::uint8_t v);                                        // one value, in the shortest form
    void ValuePairRun(std::uint8_t n, std::uint8_t a, std::uint8_t b); // FC: 2n + 6 values
    void ValueRun(std::uint8_t n, std::uint8_t a);                     // FD: n + 4 values
    void Nothing(std::uint8_t code) { bytes_.push_back(code); }        // F9, FA, FB

    const Bytes& GetBytes() const { return bytes_; }

private:
    void Code(std::uint8_t c, std::uint8_t n)
    {
        bytes_.push_back(c);
        bytes_.push_back(n);
    }
    void Word(std::uint16_t v)
    {
        bytes_.push_back(std::uint8_t(v));
        bytes_.push_back(std::uint8_t(v >> 8));
    }
    Bytes bytes_;
};

struct PmsHeader {
    int depth = 16; // 8 or 16
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
};

// Header, then the pixel codes, then (16-bit, when not empty) the alpha codes.
Bytes WritePMS(const PmsHeader& header, const Bytes& pixelCodes, const Bytes& alphaCodes = {});
// A 16-bit surface's colour as one literal per pixel (the top bits of each
// channel) and, when it has alpha, its alpha as one literal per value.
Bytes EncodePMS(ISurface& surface);
// An 8-bit PMS mask of a surface's alpha.
Bytes EncodePMSMask(ISurface& surface);

// A QJP holding a JPEG stream and an alpha picture file (either may be empty).
Bytes WriteQJP(int width, int height, const Bytes& jpeg, const Bytes& alphaPicture);

// Baseline JFIF JPEG of a surface's colour, through libjpeg-turbo.
Bytes EncodeJPEG(ISurface& surface, int quality);

// PNG of a surface: RGBA for colour with alpha, RGB for colour only, 8-bit
// grey carrying the alpha for an alpha-only surface.
Bytes EncodePNG(ISurface& surface);

struct QntHeader {
    int version = 2; // 0 writes the 48-byte header without a size field
    int offsetX = 0;
    int offsetY = 0;
    int width = 0;
    int height = 0;
    int depth = 24;
};
// A QNT around packed streams made elsewhere (either may be empty).
Bytes WriteQNT(const QntHeader& header, const Bytes& colourStream, const Bytes& alphaStream);

// The QNT file of a surface, through the engine's encoder.
Bytes EncodeQNT(ISurface& surface);

} // namespace cgconv
