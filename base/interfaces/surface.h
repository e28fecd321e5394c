#pragma once
#include "base/interfaces/interface.h"

// A picture in memory: rows of B, G, R (and A for 32 bits) bytes, top row first.
class ISurface : public IInterface {
public:
    virtual unsigned char* GetPixelAddress(int x, int y) = 0; // null without pixels
    virtual unsigned char* GetAlphaAddress(int x, int y) = 0; // null without a separate alpha plane
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetBitsPerPixel() = 0; // 24 or 32
    virtual int GetPitch() = 0;        // bytes from one row to the next
    virtual int GetAlphaPitch() = 0;   // 0 without a separate alpha plane
    virtual bool HasPixels() = 0;
    virtual bool HasAlpha() = 0;
    virtual ~ISurface() = default;
};
