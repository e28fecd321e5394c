#pragma once
// The parts engine's holders of the components its sprites draw through.
// Three keep the names of the classes whose interfaces they hold, in another
// namespace: partsengine::CSurfaceFactory holds surfacefactory::CSurfaceFactory's,
// partsengine::CGraph graph::CGraph's and partsengine::CKelpxPath
// kelp0::CKelpxPath's. Inside partsengine the bare name is the holder.
#include <string>
#include <string_view>

#include "base/component/ref_ptr.h"

class ISurface;
class ISurfaceFactory;
class IGraph;

namespace chipmunk {
class CSprite;
struct CTextSpriteProperty;
} // namespace chipmunk

namespace partsengine {

// The parts engine's way to the sprite engine: each operation goes through
// the sprite engine component and fails (false, null or 0) without it.
class CSpriteEngineWrapper {
public:
    virtual ~CSpriteEngineWrapper() = default;

    // Pictures by name, each becoming sprite n's (made when absent).
    bool SetSpriteCG(int number, const std::string& cgName);
    bool SetSpriteCGRect(int number, const std::string& cgName, int x, int y, int width, int height);
    bool SetSpriteCGFromFile(int number, const std::string& path);
    bool SetSpriteText(int number, const std::string& text);
    bool SaveSpriteCG(int number, const std::string& fileName);
    // False, without asking the engine to delete, for a number it does not hold.
    bool DeleteSprite(int number);
    // Sprite n's picture without a reference added, or null.
    ISurface* GetSpriteSurface(int number);
    // False only when no sprite n could be had.
    bool SetSpriteSurface(int number, ISurface* surface);
    // Width in pixels in the current text property.
    int GetTextSize(const std::string& text);
    // 0 for a name that names no CG.
    int GetCGWidth(const std::string& cgName);
    int GetCGHeight(const std::string& cgName);

    // What the low-level sprite needs besides.
    // Sprite n, made when absent; no reference added.
    chipmunk::CSprite* GetSprite(int number);
    // Sprite n's picture made unshared for writing; no reference added.
    ISurface* GetUniqueSurface(int number);
    int GetFreeNumber();
    bool CreateFilledSprite(int number, int width, int height, int r, int g, int b, int a);
    bool CreateSpriteSurface(int number, int width, int height);
    bool SetSpriteDash(int number, int width, int height);
    // The engine's current text property, which text styles write directly.
    chipmunk::CTextSpriteProperty* GetTextProperty();
    bool MeasureText(const chipmunk::CTextSpriteProperty& property, std::string_view text, int& width);
    bool ExistsCG(const std::string& cgName);
    // Where the whole scene is drawn: the whole-screen shake.
    void SetScreenOffset(int x, int y);
    // Every sprite of the current scene goes.
    void ClearSprites();
    // The current screen drawn into sprite n's picture.
    bool CaptureScreen(int number);
};

// The surface factory component as the part sprites use it.
class CSurfaceFactory {
public:
    virtual ~CSurfaceFactory() = default;
    void Set(ISurfaceFactory* factory);
    ISurfaceFactory* Get() const { return factory_.Get(); }
    // Each answers a surface with one reference for the caller, or null:
    // pixels and alpha, pixels only, alpha only.
    ISurface* CreateSurface(int bitsPerPixel, int width, int height);
    ISurface* CreatePixelSurface(int bitsPerPixel, int width, int height);
    ISurface* CreateAlphaSurface(int width, int height);
    // Pixels only, for a caller that writes every pixel at once: until then
    // they may hold anything.
    ISurface* CreatePixelSurfaceForOverwrite(int bitsPerPixel, int width, int height);

private:
    RefPtr<ISurfaceFactory> factory_;
};

// The Graph component as the part sprites use it.
class CGraph {
public:
    virtual ~CGraph() = default;
    void Set(IGraph* graph);
    IGraph* Get() const { return graph_.Get(); }
    // Colour, then alpha, mirrored into the target from (0, 0).
    void GraphFlipLeftRightCopy(ISurface* target, ISurface* source, int width, int height);
    void GraphFlipUpDownCopy(ISurface* target, ISurface* source, int width, int height);

private:
    RefPtr<IGraph> graph_;
};

// The run-time's folders.
class CKelpxPath {
public:
    virtual ~CKelpxPath() = default;
    // Empty without the main system or its path service.
    std::string GetUserDataFolder() const;
};

// The start-up settings the CG sprites read.
class CKelp0Ini {
public:
    // Empty without the main system or its settings.
    std::string GetSaveFolder() const;
};

} // namespace partsengine
