#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/math/vector_math.h"
#include "parts/sprites/geometry.h"

class ISurface;

namespace chipmunk {
class CSprite;
} // namespace chipmunk

namespace partsengine {

class CSpriteEngineWrapper;
class CSurfaceFactory;
class CGraph;

// One engine sprite as the part sprites use it: its picture, drawing into
// that picture, its settings and hit tests. The engine sprite gets a free
// number when it first gets a picture and lives until it is let go.
class CLLSprite {
public:
    // Gauges and numerals give only the sprite engine; flips, stretches and
    // pixel operations need the factory and the graph.
    explicit CLLSprite(CSpriteEngineWrapper* sprites, CSurfaceFactory* factory = nullptr, CGraph* graph = nullptr);
    virtual ~CLLSprite();
    CLLSprite(const CLLSprite&) = delete;
    CLLSprite& operator=(const CLLSprite&) = delete;

    // The held engine sprite (its fields are written directly), or null.
    chipmunk::CSprite* GetSprite() const { return sprite_.Get(); }
    // Its number, 0 while none is held.
    int GetNumber() const;
    // Drops the engine sprite and deletes its number from the sprite engine.
    void Release();
    // Drops the engine sprite without deleting its number: the sprite engine
    // dropped every sprite, and the number may soon name another.
    void Forget();

    // Pictures. An empty CG name lets the engine sprite go and answers true.
    bool SetCG(const std::string& cgName);
    bool SetCGFromFile(const std::string& path);
    bool SetCGRect(int x, int y, int width, int height, const std::string& cgName);
    bool CreateFilledSurface(int width, int height, int r, int g, int b, int a);
    bool CreateSurface(int width, int height);
    bool SetDash(int width, int height);
    bool SetText(const std::string& text);
    bool SetSurface(ISurface* surface);
    // Transform 0 none, 1 mirrored, 2 upside down, 3 stretched to width x height.
    bool SetCGWithTransform(const std::string& cgName, int transform, int width, int height);
    // Transform 0 none, 1 mirrored, 2 upside down.
    bool SetCGFromFileWithTransform(const std::string& path, int transform);

    // New pictures made from the current one.
    bool FlipLeftRight();
    bool FlipUpDown();
    bool Stretch(int width, int height);
    bool StretchAlternative(int width, int height);
    // A surface with the planes of the given one (pixels, alpha or both) and
    // its depth, at that size; one reference for the caller, or null.
    ISurface* CreateSurfaceLike(ISurface* surface, int width, int height);

    // Drawing into the picture, clipped to it; false when nothing is left to draw.
    bool Fill(int x, int y, int width, int height, int r, int g, int b);
    bool FillAlphaOnly(int x, int y, int width, int height, int a);
    bool BlendFill(int x, int y, int width, int height, int r, int g, int b, int rate);
    bool FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a);
    // Rows filled one by one, row i in from + i × (to - from) / height
    // (colours r, g, b); false at the first row left with nothing to draw,
    // the rows above it drawn.
    bool FillGradation(int x, int y, int width, int height, const int from[3], const int to[3]);
    // The four one-pixel sides of the rectangle, each drawn whichever fails;
    // false when any of them has nothing to draw.
    bool FillFrame(int x, int y, int width, int height, int r, int g, int b);
    // The source is read from its origin.
    bool BlendSurface(int x, int y, ISurface* source, int width, int height);
    bool CopySurface(int x, int y, ISurface* source, int width, int height);
    bool CopySurfaceWithAlpha(int x, int y, ISurface* source, int width, int height);
    bool AddFilter(int x, int y, int width, int height, int r, int g, int b);
    bool MultiplyFilter(int x, int y, int width, int height, int r, int g, int b);
    bool GrayscaleFilter(int x, int y, int width, int height);
    bool DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b);
    bool DrawAlphaLine(int x1, int y1, int x2, int y2, int a);

    void SetMultiplyColor(int r, int g, int b);
    void SetClipRect(const CRect& rect);
    // Corners and source points in the order top-left, top-right,
    // bottom-left, bottom-right; corners relative to the origin.
    void SetProjection(const float (*corners)[2], float originX, float originY, const math::Matrix4& matrix,
                       const float (*sourcePoints)[2], const CProjection& projection);

    // The picture without a reference added, or null.
    ISurface* GetSurface();
    // The picture made unshared for writing, or null.
    ISurface* GetUniqueSurface();

    bool HitTest(int x, int y, bool alphaTest);

    // A rectangle normalised and limited to the picture.
    void ClipRect(int& x, int& y, int& width, int& height);
    bool IsRectOutside(int x, int y, int width, int height);
    // A point limited to 0..width and 0..height of the picture.
    void ClampPoint(int& x, int& y);
    // False when the segment misses the picture; ends are moved into it.
    bool ClipLine(int& x1, int& y1, int& x2, int& y2);

private:
    // Keeps this engine sprite, letting the one held before go.
    void Attach(chipmunk::CSprite* sprite);
    // Runs a setter on the held number or a new one; attaches on success,
    // and on failure lets the held sprite go or deletes the new number.
    template <class Make>
    bool SetPicture(Make make);
    // A new picture made from the current one through draw(target, current).
    template <class Draw>
    bool Transform(int width, int height, Draw draw);
    // The clipped rectangle and the unshared picture of a drawing operation.
    ISurface* DrawTarget(int& x, int& y, int& width, int& height, bool needsGraph);
    // The picture of a drawing of several fills: looked up by its first fill
    // that has something to draw, then unshared for the rest of them.
    struct FillTarget {
        ISurface* surface = nullptr;
        int width = 0;
        int height = 0;
    };
    bool FillOn(FillTarget& target, int x, int y, int width, int height, int r, int g, int b);
    bool DrawSurface(int x, int y, ISurface* source, int width, int height, int operation);
    bool Filter(int x, int y, int width, int height, int r, int g, int b, bool multiply);
    bool Line(int x1, int y1, int x2, int y2, int r, int g, int b, int a, bool alpha);
    bool HitTestProjected(int x, int y, bool alphaTest, ISurface& surface);
    int SurfaceWidth();
    int SurfaceHeight();

    RefPtr<chipmunk::CSprite> sprite_;
    CSpriteEngineWrapper* engine_;
    CSurfaceFactory* factory_;
    CGraph* graph_;
};

// The glyph sprites of a numeral; the list owns them.
class CLLSpriteList {
public:
    CLLSpriteList() = default;
    virtual ~CLLSpriteList();
    CLLSpriteList(const CLLSpriteList&) = delete;
    CLLSpriteList& operator=(const CLLSpriteList&) = delete;

    // Into every element that holds an engine sprite, each clamped to 0..255.
    void SetAddColor(int r, int g, int b);
    void SetMultiplyColor(int r, int g, int b);

    std::vector<CLLSprite*> sprites;
};

} // namespace partsengine
