/*
 * Draws the transitions that move geometry: a card flip, a spin, a star-shaped window and an
 * explosion into triangles. Vertices are computed on the CPU in screen coordinates every frame,
 * with the perspective divide done here for the flip and the explosion. Each Init sizes the
 * buffers, and each Draw refills the moving one before drawing. Apart from the flip, which shows
 * one picture at a time, the moving shape is drawn over the other picture at full screen size.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <span>
#include <array>

#include "base/interfaces/i_graph_engine.h"
#include "render/transitions/transition_types.h"

namespace viewtrans {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// A perspective projection with x scale 1 and a vertical field of 45 degrees.
struct Perspective {
    float yScale = 1.0f / std::tan(Radians(22.5f));
    float q = 1.0f, qNear = 0.0f; // depth terms: z × q − qNear

    // Members initialise in declaration order, so q has to stay declared before qNear, which is
    // computed from it. Depth then runs from 0 at the near plane to 1 at the far one: for 10 and
    // 100, q is 1.111 and qNear 11.11, and z = 100 gives (111.11 - 11.11) / 100 = 1.
    Perspective(float nearPlane, float farPlane) : q(farPlane / (farPlane - nearPlane)), qNear(q * nearPlane) {}

    // The screen vertex of a point of the camera space; the clip space stays
    // consistent behind the camera, so the device's clipping cuts what is there.
    Vertex Project(float x, float y, float z, float u, float v, int width, int height) const
    {
        float w = z;
        // Keeps the divisions below finite for a point level with the camera. Larger negative
        // depths keep their sign.
        if (std::fabs(w) < 1e-6f)
            w = 1e-6f;
        // With x scale 1, a point whose x equals its depth lands on the right border. The screen's
        // y runs downwards, hence the 1 - ny in the line below.
        const float nx = x / w, ny = y * yScale / w, nz = (z * q - qNear) / w;
        return {(nx + 1.0f) * 0.5f * float(width), (1.0f - ny) * 0.5f * float(height), nz, 1.0f / w, 0xFFFFFFFFu, u, v};
    }

    // Row-major, for the device's projection transform.
    void Matrix(float m[16]) const
    {
        std::fill(m, m + 16, 0.0f);
        m[0] = 1.0f;
        m[5] = yScale;
        m[10] = q;
        m[11] = 1.0f;
        m[14] = -qNear;
    }
};

struct Point {
    float x, y;
};

// Where the segments a1-a2 and b1-b2 cross; b1 when they do not.
Point Intersect(Point a1, Point a2, Point b1, Point b2)
{
    // Solves a1 + s × da = b1 + r × db by cross products. For (0,0)-(2,2) and (0,2)-(2,0) the
    // denominator is -8 and s is 0.5, which gives (1,1).
    const float dax = a2.x - a1.x, day = a2.y - a1.y, dbx = b2.x - b1.x, dby = b2.y - b1.y;
    const float denominator = dax * dby - day * dbx;
    // Parallel segments, and segments of no length, have no single crossing.
    if (denominator == 0.0f)
        return b1;
    const float s = ((b1.x - a1.x) * dby - (b1.y - a1.y) * dbx) / denominator;
    const float r = ((b1.x - a1.x) * day - (b1.y - a1.y) * dax) / denominator;
    // Written as a negation so that a NaN also ends in b1.
    if (!(s >= 0.0f && s <= 1.0f && r >= 0.0f && r <= 1.0f))
        return b1;
    return {a1.x + s * dax, a1.y + s * day};
}

} // namespace

// ---------------------------------------------------------------------------
// Card flip: the screen quad at depth 55 turns about its centre.

namespace {
constexpr float kFlipDepth = 55.0f;
}

bool CDXTransitionRotate::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    return quad_.Create(engine, 4, false);
}

bool CDXTransitionRotate::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    const Perspective projection(10.0f, 100.0f);
    const float turn = reversed_ ? 1.0f - t : t;
    // The angle goes from 0 to 90 degrees, jumps to -90 and returns to 0. The quad is edge-on at
    // the jump, which hides the change of picture, and the second picture is never seen mirrored.
    // At t = 0.75 the angle is -45 degrees, or 45 when reversed.
    const float angle = Radians(turn < 0.5f ? 180.0f * turn : -180.0f * (1.0f - turn));
    // These half sides fill the screen exactly at angle 0, because the projection divides them by
    // the same depth.
    const float halfX = kFlipDepth, halfY = kFlipDepth / projection.yScale;
    const float c = std::cos(angle), s = std::sin(angle);
    std::vector<Vertex> quad;
    for (const auto& [x, y, u, v] :
         {std::array<float, 4>{-halfX, halfY, 0, 0}, std::array<float, 4>{halfX, halfY, 1, 0},
          std::array<float, 4>{-halfX, -halfY, 0, 1}, std::array<float, 4>{halfX, -halfY, 1, 1}}) {
        if (horizontalAxis_)
            quad.push_back(projection.Project(x, y * c, kFlipDepth + y * s, u, v, width_, height_));
        else
            quad.push_back(projection.Project(x * c, y, kFlipDepth + x * s, u, v, width_, height_));
    }
    if (!quad_.Write(quad))
        return false;
    // The turned quad leaves parts of the screen uncovered, so what was there is wiped first.
    engine->ClearTargetAndDepth(0, 1.0f);
    return SetTextureState(engine, t < 0.5f ? out : in, Blend::Opaque, Filter::Linear) && quad_.DrawStrip();
}

// ---------------------------------------------------------------------------
// Spin.

bool CDXTransitionRotateZ::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    if (!below_.Create(engine, 4, false) || !spinning_.Create(engine, 4, false))
        return false;
    return WriteFullScreen(below_);
}

bool CDXTransitionRotateZ::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    const float scale = shrink_ ? 1.0f - t : t;
    // One whole turn, so the picture is upright at both ends whichever way it spins.
    const float angle = Radians(anticlockwise_ ? -360.0f * t : 360.0f * t);
    const float c = std::cos(angle), s = std::sin(angle);
    const float cx = float(width_) / 2, cy = float(height_) / 2;
    const float hx = cx * scale, hy = cy * scale;
    std::vector<Vertex> quad;
    for (const auto& [x, y, u, v] : {std::array<float, 4>{-hx, -hy, 0, 0}, std::array<float, 4>{hx, -hy, 1, 0},
                                     std::array<float, 4>{-hx, hy, 0, 1}, std::array<float, 4>{hx, hy, 1, 1}})
        quad.push_back({cx + x * c - y * s, cy + x * s + y * c, 0.5f, 1.0f, 0xFFFFFFFFu, u, v});
    if (!spinning_.Write(quad))
        return false;
    return SetTextureState(engine, shrink_ ? in : out, Blend::Opaque, Filter::Point) && below_.DrawStrip() &&
        SetTextureState(engine, shrink_ ? out : in, Blend::Opaque, Filter::Linear) && spinning_.DrawStrip();
}

// ---------------------------------------------------------------------------
// Star zoom.

bool CDXTransitionZoomStar::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    // The vertex counts match the index tables in Draw: two triangles for six points, four for
    // five.
    if (!full_.Create(engine, 4, false) || !star_.Create(engine, sixPoints_ ? 6 : 12, false))
        return false;
    return WriteFullScreen(full_);
}

bool CDXTransitionZoomStar::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    const float size = grow_ ? t : 1.0f - t;
    const float step = sixPoints_ ? 60.0f : 72.0f;
    const float w = float(width_), h = float(height_);
    // Squaring the size makes a growing star start slowly: half size has a quarter of the full
    // radius.
    const float radius = std::max(std::tan(Radians(step)) * w / 2, (h / 2) / std::cos(Radians(step))) * size * size;
    Point p[7];
    const int points = sixPoints_ ? 6 : 5;
    for (int i = 0; i < points; ++i) {
        // The first point starts straight up, as 270 degrees does where y runs downwards, and the
        // star makes one turn as size goes from 0 to 1.
        const float a = Radians(float(i) * step + 360.0f * size + 270.0f);
        p[i] = {w / 2 + radius * std::cos(a), h / 2 + radius * std::sin(a)};
    }
    static constexpr int kSix[] = {0, 2, 4, 1, 3, 5};
    // Tips are 0 to 4 and inner corners 5 and 6. The first two triangles cover tips 0, 2 and 3,
    // the last two cover 1, 3 and 4. They overlap, which does not show because the star is drawn
    // opaque.
    static constexpr int kFive[] = {0, 2, 5, 3, 0, 5, 6, 1, 3, 4, 1, 6};
    if (!sixPoints_) {
        // At size 0 all tips coincide and Intersect returns that same point, so the triangles are
        // merely empty.
        p[5] = Intersect(p[3], p[1], p[2], p[4]);
        p[6] = Intersect(p[4], p[2], p[0], p[3]);
    }
    std::vector<Vertex> star;
    // Texture coordinates come from the screen position, so the star is a window onto a picture
    // that stands still.
    for (const int i : sixPoints_ ? std::span<const int>(kSix) : std::span<const int>(kFive))
        star.push_back({p[i].x, p[i].y, 0.5f, 1.0f, 0xFFFFFFFFu, p[i].x / w, p[i].y / h});
    if (!star_.Write(star))
        return false;
    return SetTextureState(engine, grow_ ? out : in, Blend::Opaque, Filter::Point) && full_.DrawStrip() &&
        SetTextureState(engine, grow_ ? in : out, Blend::Opaque, Filter::Point) && star_.DrawList();
}

// ---------------------------------------------------------------------------
// Explosion into pieces.

namespace {

constexpr float kExplosionNear = 1.0f, kExplosionFar = 1001.0f;
// Where the pieces start: far enough that their speeds carry them past the viewer over the transition.
constexpr float kExplosionDepth = 1000.0f;
constexpr int kSplitDepth = 3;

struct Corner3 {
    float x, y, u, v;
};

Corner3 Cut(const Corner3& a, const Corner3& b, float f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.u + (b.u - a.u) * f, a.v + (b.v - a.v) * f};
}

class CSplitter {
public:
    explicit CSplitter(std::vector<CDXTransitionPolyExplosion::Piece>& pieces) : pieces_(pieces) {}

    // Each pass cuts the three sides, recurses into the three corner triangles and goes on with
    // the middle one, so depth d gives 4^d pieces: 64 for depth 3. Neighbours may cut a shared
    // side at different places, yet the pieces still tile, because every cut lies on the side
    // itself.
    void Split(Corner3 a, Corner3 b, Corner3 c, int depth)
    {
        for (int level = 0; level < depth; ++level) {
            const Corner3 ab = Cut(a, b, Fraction()), bc = Cut(b, c, Fraction()), ca = Cut(c, a, Fraction());
            Split(a, ab, ca, depth - level - 1);
            Split(ab, b, bc, depth - level - 1);
            Split(ca, bc, c, depth - level - 1);
            a = ab;
            b = bc;
            c = ca;
        }
        Emit(a, b, c);
    }

private:
    int Next() { return static_cast<int>(random_() & 0x7FFFFFFF); }
    // Lies between about 0.25 and 0.75, which keeps cuts away from the corners and avoids slivers.
    float Fraction() { return float((Next() % 128) - 64) / 255.0f + 0.5f; }

    void Emit(const Corner3& a, const Corner3& b, const Corner3& c)
    {
        CDXTransitionPolyExplosion::Piece piece;
        // Corners are stored relative to the piece's centre so that Draw can spin it in place; the
        // texture coordinates stay those of the whole picture.
        piece.cx = (a.x + b.x + c.x) / 3;
        piece.cy = (a.y + b.y + c.y) / 3;
        const Corner3* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i)
            piece.corners[i] = {corners[i]->x - piece.cx, corners[i]->y - piece.cy, 0.0f, corners[i]->u, corners[i]->v};
        piece.spinY = 720.0f - 4.0f * float(Next() % 360);
        piece.spinX = 720.0f - 4.0f * float(Next() % 360);
        // From a depth of 1000, a speed of -1000 just reaches the viewer at t = 1, while -2000
        // passes at t² = 0.5, about t = 0.71.
        piece.speed = -(1000.0f + float(Next() % 2000));
        pieces_.push_back(piece);
    }

    std::vector<CDXTransitionPolyExplosion::Piece>& pieces_;
    // The fixed seed gives the same pieces on every Init of one size. An added or reordered draw
    // of a number changes all the pieces after it.
    std::minstd_rand random_{1};
};

} // namespace

bool CDXTransitionPolyExplosion::Init(IGraphEngine* engine, int width, int height)
{
    SetSize(width, height);
    const Perspective projection(kExplosionNear, kExplosionFar);
    projection.Matrix(projection_);
    depth_ = kExplosionDepth;
    // The inverse of the projection at that depth: the half-extents that fill the screen.
    const float halfX = depth_, halfY = depth_ / projection.yScale;
    const Corner3 lt{-halfX, halfY, 0, 0}, rt{halfX, halfY, 1, 0}, lb{-halfX, -halfY, 0, 1}, rb{halfX, -halfY, 1, 1};
    // Without this a second Init would add its pieces to the old ones.
    pieces_.clear();
    CSplitter splitter(pieces_);
    splitter.Split(lt, rt, lb, kSplitDepth);
    splitter.Split(lb, rt, rb, kSplitDepth);
    // Comes after the splitting, since the buffer is sized by the pieces: 2 × 64 × 3 = 384
    // vertices.
    if (!in_.Create(engine, 4, false) || !piecesBuffer_.Create(engine, int(pieces_.size()) * 3, false))
        return false;
    return WriteFullScreen(in_);
}

bool CDXTransitionPolyExplosion::Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float t)
{
    const Perspective projection(kExplosionNear, kExplosionFar);
    // Depth and spin both follow t², so the pieces start slowly. At t = 0 they lie unturned and
    // together form the whole outgoing picture.
    const float s = t * t;
    std::vector<Vertex> list;
    list.reserve(pieces_.size() * 3);
    for (const Piece& piece : pieces_) {
        const float depth = depth_ + s * piece.speed;
        const float ay = Radians(s * piece.spinY), ax = Radians(s * piece.spinX);
        const float cy = std::cos(ay), sy = std::sin(ay), cx = std::cos(ax), sx = std::sin(ax);
        for (const Corner& corner : piece.corners) {
            // Turns the corner about the vertical axis first, then about the horizontal one;
            // swapping the two would change the tumbling.
            const float x1 = corner.x * cy + corner.z * sy, z1 = -corner.x * sy + corner.z * cy;
            const float y2 = corner.y * cx - z1 * sx, z2 = corner.y * sx + z1 * cx;
            list.push_back(
                projection.Project(piece.cx + x1, piece.cy + y2, depth + z2, corner.u, corner.v, width_, height_));
        }
    }
    if (!piecesBuffer_.Write(list))
        return false;
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    engine->ClearDepth(1.0f);
    bool ok = SetTextureState(engine, in, Blend::Opaque, Filter::Point) && in_.DrawStrip();
    ok = ok && SetTextureState(engine, out, Blend::Opaque, Filter::Linear);
    if (ok) {
        engine->SetWorldMatrix(kIdentity);
        engine->SetViewMatrix(kIdentity);
        engine->SetProjectionMatrix(projection_);
        // The pieces are listed in the order they were cut, not by distance, so the depth test
        // decides which one is in front.
        engine->SetZEnable(true);
        engine->SetZWriteEnable(true);
        ok = piecesBuffer_.DrawList();
        // Switched off whether or not DrawList succeeded, so the depth test does not carry over
        // into later drawing.
        engine->SetZWriteEnable(false);
        engine->SetZEnable(false);
    }
    return ok;
}

} // namespace viewtrans
