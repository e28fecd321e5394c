#include "render/graphics/view_fit.h"

#include <cstdint>

namespace kelp0 {

int MulDiv(int a, int b, int c) { return static_cast<int>(std::int64_t(a) * b / c); }

PixelSize ComputeFittedSize(PixelSize view, PixelSize client)
{
    if (view.width <= 0 || view.height <= 0)
        return view;
    // Never shrunk below 1 : 1 while the client is no larger either way; a
    // client larger one way and smaller the other (a window manager sizes the
    // window freely) takes the whole view fitted inside it, not cut.
    const bool larger = client.width > view.width || client.height > view.height;
    const int heightForWidth = MulDiv(client.width, view.height, view.width);
    if (heightForWidth > client.height) {
        const int widthForHeight = MulDiv(view.width, client.height, view.height);
        if (widthForHeight >= view.width || larger)
            return {widthForHeight, client.height};
    } else if (heightForWidth >= view.height || larger) {
        return {client.width, heightForWidth};
    }
    return view;
}

PixelSize FittedImageOffset(const ViewFit& fit)
{
    const int x = (fit.client.width - fit.fitted.width) / 2;
    const int y = (fit.client.height - fit.fitted.height) / 2;
    return {x < 0 ? 0 : x, y < 0 ? 0 : y};
}

bool ClientToView(const ViewFit& fit, int x, int y, int& viewX, int& viewY)
{
    if (fit.fitted.width <= 0 || fit.fitted.height <= 0)
        return false;
    const PixelSize offset = FittedImageOffset(fit);
    const std::int64_t dx = std::int64_t(x) - offset.width;
    const std::int64_t dy = std::int64_t(y) - offset.height;
    // Rounded down, so that the pixel left of the image is -1, not 0.
    const auto scale = [](std::int64_t d, int view, int fitted) {
        const std::int64_t n = d * view;
        return static_cast<int>(n >= 0 ? n / fitted : -((-n + fitted - 1) / fitted));
    };
    viewX = scale(dx, fit.view.width, fit.fitted.width);
    viewY = scale(dy, fit.view.height, fit.fitted.height);
    return dx >= 0 && dx < fit.fitted.width && dy >= 0 && dy < fit.fitted.height;
}

bool ViewToClient(const ViewFit& fit, int x, int y, int& clientX, int& clientY)
{
    if (fit.view.width <= 0 || fit.view.height <= 0)
        return false;
    const PixelSize offset = FittedImageOffset(fit);
    const std::int64_t cx = offset.width + std::int64_t(x) * fit.fitted.width / fit.view.width;
    const std::int64_t cy = offset.height + std::int64_t(y) * fit.fitted.height / fit.view.height;
    clientX = static_cast<int>(cx);
    clientY = static_cast<int>(cy);
    return cx >= 0 && cx < fit.client.width && cy >= 0 && cy < fit.client.height;
}

} // namespace kelp0
