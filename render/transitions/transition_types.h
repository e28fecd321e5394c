#pragma once
#include <vector>

#include "render/transitions/transition_type.h"

// The transition kinds. "in" is the incoming screen's texture, "out" the outgoing one; t the progress.
namespace viewtrans {

// "out" opaque, then "in" over it with alpha int(255 t).
class CDXTransitionCrossFade : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    CVertexBuffer out_, in_;
};

// A soft edge 254 pixels wide sweeps "in" over "out" along one axis.
class CDXTransitionSoftWipe : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

protected:
    CDXTransitionSoftWipe(bool vertical, bool reversed) : vertical_(vertical), reversed_(reversed) {}

private:
    bool vertical_, reversed_;
    CVertexBuffer out_, in_;
};

class CDXTransitionCrossFadeLR : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeLR() : CDXTransitionSoftWipe(false, false) {}
};
class CDXTransitionCrossFadeRL : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeRL() : CDXTransitionSoftWipe(false, true) {}
};
class CDXTransitionCrossFadeTB : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeTB() : CDXTransitionSoftWipe(true, false) {}
};
class CDXTransitionCrossFadeBT : public CDXTransitionSoftWipe {
public:
    CDXTransitionCrossFadeBT() : CDXTransitionSoftWipe(true, true) {}
};

// Fifteen narrowing strips ahead of a front; "in" shows through them.
class CDXTransitionBlind : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

protected:
    CDXTransitionBlind(bool rows, bool columns) : rows_(rows), columns_(columns) {}

private:
    bool rows_, columns_;
    CVertexBuffer out_, in_;
};

class CDXTransitionBlindTB : public CDXTransitionBlind {
public:
    CDXTransitionBlindTB() : CDXTransitionBlind(true, false) {}
};
class CDXTransitionBlindLR : public CDXTransitionBlind {
public:
    CDXTransitionBlindLR() : CDXTransitionBlind(false, true) {}
};
class CDXTransitionBlindTBLR : public CDXTransitionBlind {
public:
    CDXTransitionBlindTBLR() : CDXTransitionBlind(true, true) {}
};

// Both pictures squeezed side by side; the border moves with t.
class CDXTransitionStretchLR : public CDXTransitionType {
public:
    explicit CDXTransitionStretchLR(bool inFromLeft) : inFromLeft_(inFromLeft) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    bool inFromLeft_;
    CVertexBuffer left_, right_;
};

// The screen turns over like a card: "out" until half-way, then "in".
class CDXTransitionRotate : public CDXTransitionType {
public:
    CDXTransitionRotate(bool horizontalAxis, bool reversed) : horizontalAxis_(horizontalAxis), reversed_(reversed) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    bool horizontalAxis_, reversed_;
    CVertexBuffer quad_;
};

// One picture spins about the screen centre while it shrinks away or grows in.
class CDXTransitionRotateZ : public CDXTransitionType {
public:
    CDXTransitionRotateZ(bool shrink, bool anticlockwise) : shrink_(shrink), anticlockwise_(anticlockwise) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    bool shrink_, anticlockwise_;
    CVertexBuffer below_, spinning_;
};

// "out" grows about the centre while it fades away over "in".
class CDXTransitionZoomInCrossFade : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    CVertexBuffer in_, out_;
};

// A turning star of five or six points opens or closes on the centre.
class CDXTransitionZoomStar : public CDXTransitionType {
public:
    CDXTransitionZoomStar(bool grow, bool sixPoints) : grow_(grow), sixPoints_(sixPoints) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    bool grow_, sixPoints_;
    CVertexBuffer full_, star_;
};

// Rows sway sideways and wrap around while the pictures cross-fade.
class CDXTransitionCrossFadeUneuneY : public CDXTransitionType {
public:
    CDXTransitionCrossFadeUneuneY(float amplitude, bool scroll) : amplitude_(amplitude), scroll_(scroll) {}
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

private:
    bool WriteRows(CVertexBuffer& buffer, float progress, bool incoming);

    float amplitude_;
    bool scroll_;
    CVertexBuffer out_, in_;
};

// "out" breaks into 128 pieces that spin towards the viewer over "in".
class CDXTransitionPolyExplosion : public CDXTransitionType {
public:
    bool Init(IGraphEngine* engine, int width, int height) override;
    bool Draw(IGraphEngine* engine, IRenderTexture* in, IRenderTexture* out, float progress) override;

    struct Corner {
        float x, y, z, u, v; // relative to the piece's centre
    };
    struct Piece {
        float cx, cy;
        Corner corners[3];
        float spinY, spinX; // degrees over the whole transition
        float speed;        // depth change over the whole transition
    };

private:
    float projection_[16] = {};
    float depth_ = 0.0f;
    std::vector<Piece> pieces_;
    CVertexBuffer in_, piecesBuffer_;
};

} // namespace viewtrans
