#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// A picture in memory: rows of B, G, R (and A for 32 bits) bytes, top row first.
// No operation checks x or y: callers stay inside the picture.
class ISurface : public IInterface {
public:
    virtual unsigned char* GetPixelAddress(int x, int y) = 0;
    virtual unsigned char* GetAlphaAddress(int x, int y) = 0; // null without a separate alpha plane
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetBitsPerPixel() = 0; // 24 or 32
    virtual int GetPitch() = 0;        // bytes from one row to the next
    virtual int GetAlphaPitch() = 0;   // 0 without a separate alpha plane
    virtual bool HasPixel() = 0;       // whether the colour bytes are meaningful
    virtual bool HasAlpha() = 0;
    // Whether anyone but one holder holds the picture: a writer holding the
    // only reference may write in place. By default the count is probed with
    // a reference taken and given back; a surface that can read its count
    // answers without those two locked operations.
    virtual bool IsShared()
    {
        const int probe = AddRef();
        Release();
        return probe != 2;
    }
    virtual ~ISurface() = default;
};

// A decoded picture: its surface and the display offsets stored in its file.
class ICGSurface : public ISurface {
public:
    virtual int Reserved(int value) = 0; // answers 0
    virtual int GetOffsetX() = 0;
    virtual int GetOffsetY() = 0;
    virtual ~ICGSurface() = default;
};

// Makes the engine's 32-bit surfaces; each new surface has one reference, the caller's.
class ISurfaceFactory : public IInterface {
public:
    // Null unless bitsPerPixel is 32 and both sides are above 0.
    virtual ISurface* CreateSurfaceWithAlpha(int width, int height, int bitsPerPixel) = 0;
    virtual ISurface* CreateSurface(int width, int height, int bitsPerPixel) = 0;
    virtual ISurface* CreateAlphaSurface(int width, int height) = 0;
    // As CreateSurfaceWithAlpha or CreateSurface, for a caller that writes
    // every byte of every pixel at once: until then the pixels may hold
    // anything. By default the surface is zeroed all the same.
    virtual ISurface* CreateForOverwrite(int width, int height, int bitsPerPixel, bool hasAlpha)
    {
        return hasAlpha ? CreateSurfaceWithAlpha(width, height, bitsPerPixel)
                        : CreateSurface(width, height, bitsPerPixel);
    }
    virtual ~ISurfaceFactory() = default;
};

namespace guids {
inline constexpr GUID SurfaceFactory = MakeGUID("379EAAEC-3599-4511-8B31-43F3EC8F516D");
} // namespace guids
