#pragma once
#include "base/interfaces/guid.h"

class ISurface;

// A sprite's picture by sprite number, for draw plug-in libraries. No
// reference is added to the answer; null for an unknown number or a sprite
// without picture.
class IChangeNumToISurface {
public:
    // The picture made the sprite's own first, so that the caller may draw into it.
    virtual ISurface* GetSurface(int spriteNumber) = 0;

protected:
    ~IChangeNumToISurface() = default;
};

class IChangeNumToISurface2 : public IChangeNumToISurface {
public:
    // The picture as the sprite holds it, possibly shared: for reading only.
    virtual ISurface* GetSurfaceNoCopy(int spriteNumber) = 0;

protected:
    ~IChangeNumToISurface2() = default;
};

namespace guids {
inline constexpr GUID ChangeNumToISurface = MakeGUID("631954D8-253C-4CD6-88B2-3AAB75923B64");
inline constexpr GUID ChangeNumToISurface2 = MakeGUID("2398ED25-3BEC-4985-A8CA-DD8349754726");
} // namespace guids
