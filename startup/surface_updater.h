#pragma once
#include <string>

#include "base/interfaces/interface.h"
#include "platform/window/window.h"
#include "startup/window_geometry.h"

class ISurface;

namespace kelp0 {

// Brings frames to the game window. Until the graphics engine exists it has
// no device: a frame is the black client area under the menu strip, and the
// view maps onto the client area as the fitted image will.
class CSurfaceUpdater {
public:
    void SetWindow(platform::window::Handle window, InstanceHandle instance);
    void SetViewSize(int width, int height) { view_ = {width, height}; }
    void SetClientSize(int width, int height) { client_ = {width, height}; }
    bool SetPresenterAlways(bool always)
    {
        presenterAlways_ = always;
        return true;
    }

    bool Update(InstanceHandle instance, int scalingFilter);
    bool IsFailed() const { return false; }
    bool IsSuspended() const { return false; }
    bool HasDevice() const { return false; }

    bool ClientToView(int& x, int& y) const;
    bool ViewToClient(int& x, int& y) const;
    void GetImageTransform(int& offsetX, int& offsetY, float& scaleX, float& scaleY) const;

    // Copies the current frame into the surface; without a device the surface keeps its contents.
    bool CaptureView(ISurface* surface);
    // Saves the current frame as a BMP (type 0) or JPEG (type 1) file.
    bool Capture(const std::string& fileName, int type);

private:
    ViewFit Fit() const;

    platform::window::Handle window_ = nullptr;
    PixelSize view_;
    PixelSize client_;
    bool presenterAlways_ = false;
};

} // namespace kelp0
