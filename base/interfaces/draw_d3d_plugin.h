#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// An object that draws with the graphics engine in a sprite's place: the
// sprite engine builds it with the frame and draws it at the sprite's place in
// the draw order, instead of the sprite's picture. It keeps what it needs
// (its graphics engine, its target size) itself.
class IDrawD3DPlugin : public IInterface {
public:
    virtual bool Build() = 0;
    virtual bool Draw() = 0;
    // The offset the sprites are drawn at this frame (a screen shake), given
    // before Build: a plug-in that places its drawing itself moves it by as
    // much, so it stays with the sprites around it.
    virtual void SetScreenOffset(int /*x*/, int /*y*/) {}
};

// Binds draw plug-ins to sprite numbers of the sprite engine's current scene.
class IDrawD3DPluginManager : public IInterface {
public:
    virtual bool Bind(int spriteNumber, IDrawD3DPlugin* plugin) = 0;
    virtual bool Unbind(int spriteNumber) = 0;
    virtual bool UnbindEverywhere(IDrawD3DPlugin* plugin) = 0;
    virtual bool IsBound(int spriteNumber) = 0;

protected:
    virtual ~IDrawD3DPluginManager() = default;
};

namespace guids {
inline constexpr GUID DrawD3DPluginManager = MakeGUID("E8E1172B-49C5-4DF7-8527-D0F140E344EE");
} // namespace guids
