#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/parts_sprite_engine.h"

class ISurface;
class ISurfaceFactory;
class IGraph;

namespace chipmunk {
class CSprite;
struct CTextSpriteProperty;
} // namespace chipmunk

namespace partsengine {

// Stands for the sprite engine until it is built: keeps every sprite and
// setting it is given, and the CGs it is told about.
class CRecordingSpriteEngine final : public IPartsSpriteEngine {
public:
    struct Sprite {
        int width = 0;
        int height = 0;
        std::string cg;
        int x = 0;
        int y = 0;
        int z = 0;
        bool show = true;
        int alpha = 255;
        std::vector<int> fill; // the last fill: x, y, w, h, r, g, b, a
        bool exists = false;
        // Back to a new sprite's values, keeping the room of the texts:
        // numbers are handed out again after every clear.
        void Renew()
        {
            width = height = 0;
            cg.clear();
            x = y = z = 0;
            show = true;
            alpha = 255;
            fill.clear();
            exists = false;
        }
    };
    struct CG {
        int width = 0;
        int height = 0;
    };
    // The CGs the engine knows, by name. A sprite asks about its CG several
    // times in a row, so the last entry found is tried first; entries are
    // only ever added.
    class CGTable {
    public:
        CGTable() = default;
        CGTable(const CGTable& other) : map_(other.map_) {}
        CGTable& operator=(const CGTable& other)
        {
            map_ = other.map_;
            last_ = nullptr;
            return *this;
        }
        using Entry = std::pair<const std::string, CG>;
        CG& operator[](const std::string& name) { return map_[name]; }
        // The entry of that name, or null.
        const Entry* Find(const char* name)
        {
            if (last_ && name && last_->first == name)
                return last_;
            return Look(name);
        }

    private:
        const Entry* Look(const char* name);

        std::map<std::string, CG, std::less<>> map_;
        const Entry* last_ = nullptr;
    };

    int CreateSprite(int width, int height) override;
    void DeleteSprite(int number) override;
    bool ExistsSprite(int number) override { return Find(number) != nullptr; }
    int GetSpriteWidth(int number) override;
    int GetSpriteHeight(int number) override;
    void FillSprite(int number, int x, int y, int w, int h, int r, int g, int b, int a) override;
    bool SetSpriteCG(int number, const char* cgName) override;
    void SetSpritePos(int number, int x, int y) override;
    void SetSpriteZ(int number, int z) override;
    void SetSpriteShow(int number, bool show) override;
    void SetSpriteAlpha(int number, int alpha) override;
    void SetScreenOffset(int x, int y) override
    {
        offsetX = x;
        offsetY = y;
    }
    bool CaptureScreen(int number) override;
    bool StretchCopy(int destination, int source) override;
    bool SaveSpriteCG(int number, const char* fileName) override;
    void ClearSprites() override;
    int GetCGWidth(const char* cgName) override;
    int GetCGHeight(const char* cgName) override;
    bool ExistsCG(const char* cgName) override;

    // Everything back to a fresh engine.
    void Reset();
    // The sprite of that number, or null.
    Sprite* Find(int number)
    {
        return number > 0 && number < end_ && sprites_[std::size_t(number)].exists ? &sprites_[std::size_t(number)]
                                                                                   : nullptr;
    }
    std::size_t Count() const { return count_; }

    CGTable cgs;
    int offsetX = 0;
    int offsetY = 0;
    int captures = 0;
    std::vector<std::string> log; // captures, copies and saves, one line each

private:
    // By number. Numbers from end_ on were never handed out since the last
    // clear; their slots are reset when they are.
    std::vector<Sprite> sprites_;
    int end_ = 1;
    // Deleted numbers, lowest on top: like the sprite engine, the lowest free
    // number is handed out first.
    std::vector<int> freeNumbers_;
    std::size_t count_ = 0;
};

// The sprite engine the parts engine uses (the recording engine unless one was set).
IPartsSpriteEngine* GetPartsSpriteEngine();
// Sets it; null returns to the recording engine.
void SetPartsSpriteEngine(IPartsSpriteEngine* engine);
// The process's recording engine.
CRecordingSpriteEngine& GetRecordingSpriteEngine();

// The parts engine's way to the sprite engine: each operation goes through
// the sprite engine component and fails (false, null or 0) without it.
class CSpriteEngineWrapper {
public:
    virtual ~CSpriteEngineWrapper() = default;
    // The number-based engine that the screen capture still draws through.
    IPartsSpriteEngine* Engine() const { return GetPartsSpriteEngine(); }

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

// Holds one sprite of the number-based engine; the holder's end deletes it.
class CNumberedSprite {
public:
    CNumberedSprite() = default;
    virtual ~CNumberedSprite() { Release(); }
    CNumberedSprite(const CNumberedSprite&) = delete;
    CNumberedSprite& operator=(const CNumberedSprite&) = delete;

    // A new engine sprite with a w x h surface in place of the held one; false when none could be made.
    bool CreateSurface(int width, int height);
    void FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a);
    // The sprite number, 0 while none is held.
    int GetNumber() const { return number_; }
    void Release();

private:
    int number_ = 0;
};

// Draws constructed pictures; holds the three wrappers it draws through.
class CConstructionSurfaceMaker {
public:
    CConstructionSurfaceMaker(CSpriteEngineWrapper& sprites, RefPtr<ISurfaceFactory>& factory, RefPtr<IGraph>& graph)
        : sprites_(sprites),
          factory_(factory),
          graph_(graph)
    {}
    virtual ~CConstructionSurfaceMaker() = default;
    CSpriteEngineWrapper& Sprites() const { return sprites_; }
    RefPtr<ISurfaceFactory>& Factory() const { return factory_; }
    RefPtr<IGraph>& Graph() const { return graph_; }

private:
    CSpriteEngineWrapper& sprites_;
    RefPtr<ISurfaceFactory>& factory_;
    RefPtr<IGraph>& graph_;
};

} // namespace partsengine
