/*
 * Paints the game window black as its frame and converts points between client area and view. Both
 * conversions and the image transform start from the same Fit result, so they agree on where the
 * fitted image lies.
 */
#include "startup/surface_updater.h"

#include "platform/window/gl_window.h"

namespace kelp0 {

void CSurfaceUpdater::SetWindow(platform::window::Handle window, InstanceHandle) { window_ = window; }

bool CSurfaceUpdater::Update(InstanceHandle, int)
{
    if (!window_)
        return false;
    platform::window::PaintClientBlack(window_);
    return true;
}

ViewFit CSurfaceUpdater::Fit() const
{
    // Until a client size with two positive sides is set, the view is fitted onto itself, which
    // keeps the mapping usable before the window has been measured.
    const PixelSize client = client_.width > 0 && client_.height > 0 ? client_ : view_;
    return {view_, client, ComputeFittedSize(view_, client)};
}

bool CSurfaceUpdater::ClientToView(int& x, int& y) const { return kelp0::ClientToView(Fit(), x, y, x, y); }

bool CSurfaceUpdater::ViewToClient(int& x, int& y) const { return kelp0::ViewToClient(Fit(), x, y, x, y); }

void CSurfaceUpdater::GetImageTransform(int& offsetX, int& offsetY, float& scaleX, float& scaleY) const
{
    const ViewFit fit = Fit();
    const PixelSize offset = FittedImageOffset(fit);
    offsetX = offset.width;
    offsetY = offset.height;
    scaleX = fit.view.width > 0 ? float(fit.fitted.width) / float(fit.view.width) : 1.0f;
    scaleY = fit.view.height > 0 ? float(fit.fitted.height) / float(fit.view.height) : 1.0f;
}

bool CSurfaceUpdater::CaptureView(ISurface*) { return true; }

} // namespace kelp0
