#pragma once
#include <vector>

#include "platform/window/window.h"

namespace win32only {

// The list of the display's modes and the setting of one of them for the
// game window's full screen: the smallest mode, at the desktop's colour depth
// or more, that holds the size asked for.
class CDisplayModeDD {
public:
    CDisplayModeDD() = default;
    virtual ~CDisplayModeDD() { Restore(); }
    CDisplayModeDD(const CDisplayModeDD&) = delete;
    CDisplayModeDD& operator=(const CDisplayModeDD&) = delete;

    void SetWindow(platform::window::Handle window) { window_ = window; }
    // Lists the modes of at least 640 x 480 once, without repeats.
    bool Initialize();
    bool SetMode(int width, int height, int& outWidth, int& outHeight);
    bool Restore();
    bool IsModeSet() const { return modeSet_; }
    const std::vector<platform::window::DisplayMode>& GetModes() const { return modes_; }

private:
    platform::window::Handle window_ = nullptr;
    bool created_ = false;
    std::vector<platform::window::DisplayMode> modes_;
    bool modeSet_ = false;
};

// How full screen treats the display: a mode from the list (0), the smallest
// listed mode that holds the view (1), or the desktop's own (2).
class CDisplaySetting {
public:
    enum : int { kModeList = 0, kSmallestMode = 1, kNoChange = 2 };

    CDisplaySetting() = default;
    virtual ~CDisplaySetting() { Restore(); }
    CDisplaySetting(const CDisplaySetting&) = delete;
    CDisplaySetting& operator=(const CDisplaySetting&) = delete;

    void SetWindow(platform::window::Handle window)
    {
        window_ = window;
        modes_.SetWindow(window);
    }
    void SetMethod(int method) { method_ = method; }
    int GetMethod() const { return method_; }
    // The screen size full screen will have for a view of width x height.
    bool Change(int width, int height, int& outWidth, int& outHeight);
    // Gives the desktop its mode back; a failure keeps the change in effect, to be tried again.
    bool Restore();
    bool IsChanged() const { return changed_; }

private:
    bool ChangeToSmallest(int width, int height, int& outWidth, int& outHeight);

    platform::window::Handle window_ = nullptr;
    bool initialised_ = false;
    int method_ = kModeList;
    bool changed_ = false;
    int changedBy_ = kModeList;
    CDisplayModeDD modes_;
};

} // namespace win32only
