#pragma once

// Where the view's image lands in a larger client area: scaled up with its
// aspect kept and centred. The presenter draws by it and the window maps the
// cursor by it.
namespace kelp0 {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Sizes are screen-sized, but products of two of them need 64 bits.
int MulDiv(int a, int b, int c);

// The view image drawn in the client area: scaled up with its aspect kept, never below 1 : 1.
PixelSize ComputeFittedSize(PixelSize view, PixelSize client);

struct ViewFit {
    PixelSize view;
    PixelSize client;
    PixelSize fitted;
};
// Top-left of the centred image in the client area, never negative.
PixelSize FittedImageOffset(const ViewFit& fit);
// Gives the point, also one outside the image (beside it or past the
// client area's edge); false for such a point, and without an image.
bool ClientToView(const ViewFit& fit, int x, int y, int& viewX, int& viewY);
// Always gives the point; false when it falls outside the client area.
bool ViewToClient(const ViewFit& fit, int x, int y, int& clientX, int& clientY);

} // namespace kelp0
