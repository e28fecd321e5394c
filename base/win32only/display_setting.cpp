/*
 * Picks a display mode for full screen, sets it and later undoes it. CDisplaySetting::Change works
 * by one of three methods: the filtered list of CDisplayModeDD, its own search for a small mode,
 * or the desktop as it stands. changed_ and changedBy_ record which method switched the display,
 * and Restore goes by them. SetWindow belongs before Change, because the window is handed to every
 * call that sets or gives back a mode.
 */
#include "base/win32only/display_setting.h"

#include <algorithm>

#include "base/usernotice/message_box.h"
#include "platform/text/sjis.h"

namespace win32only {

namespace pw = platform::window;
using platform::text::Sjis;

bool CDisplayModeDD::Initialize()
{
    // created_ is set after a successful listing, so a failed one is tried again on the next call.
    if (created_)
        return true;
    std::vector<pw::DisplayMode> listed;
    if (!pw::ListDisplayModes(listed))
        return ShowErrorMessage("%s", Sjis("ディスプレイモードの列挙に失敗しました"));
    modes_.clear();
    for (const pw::DisplayMode& mode : listed)
        if (mode.width >= 640 && mode.height >= 480 && std::find(modes_.begin(), modes_.end(), mode) == modes_.end())
            modes_.push_back(mode);
    created_ = true;
    return true;
}

bool CDisplayModeDD::SetMode(int width, int height, int& outWidth, int& outHeight)
{
    // A mode set by an earlier call is given back before the desktop's depth is read below. If
    // that fails, modeSet_ stays true and Restore can try again.
    if (modeSet_) {
        if (!pw::SetFullScreenDisplayMode(window_, nullptr))
            return ShowErrorMessage("%s", Sjis("DirectDrawによる画面モード復帰に失敗しました"));
        modeSet_ = false;
    }
    if (!Initialize())
        return false;
    pw::DisplayMode desktop;
    pw::GetDesktopDisplayMode(desktop);
    const int bits = desktop.bitsPerPixel;
    const pw::DisplayMode* best = nullptr;
    // A fitting mode replaces the best one when it is no larger in width, height and depth alike.
    // For 800 x 600 with equal depths, 800 x 600 replaces an earlier 1024 x 768. For 1000 x 700, a
    // listed 1280 x 720 stays ahead of a later 1024 x 768, which is narrower but taller.
    for (const pw::DisplayMode& mode : modes_) {
        if (mode.width < width || mode.height < height || mode.bitsPerPixel < bits)
            continue;
        // Of two equal candidates the later one wins.
        if (!best ||
            (mode.width <= best->width && mode.height <= best->height && mode.bitsPerPixel <= best->bitsPerPixel))
            best = &mode;
    }
    if (!best)
        return ShowErrorMessage(Sjis("画面モード(%d, %d, %d bpp)への切り替えに失敗しました"), width, height, bits);
    if (!pw::SetFullScreenDisplayMode(window_, best))
        return ShowErrorMessage(Sjis("DirectDrawによる画面モード(%d, %d, %d bpp)切り替えに失敗しました"), best->width,
                                best->height, best->bitsPerPixel);
    // The size goes out on success alone; on every failing path the caller's variables keep their
    // values.
    outWidth = best->width;
    outHeight = best->height;
    modeSet_ = true;
    return true;
}

bool CDisplayModeDD::Restore()
{
    // On failure modeSet_ stays true, so a later call tries again; with no mode set this succeeds
    // without touching the display.
    if (modeSet_ && !pw::SetFullScreenDisplayMode(window_, nullptr))
        return ShowErrorMessage("%s", Sjis("DirectDrawによる画面モード復帰に失敗しました"));
    modeSet_ = false;
    return true;
}

bool CDisplaySetting::Change(int width, int height, int& outWidth, int& outHeight)
{
    if (!initialised_) {
        // Runs on the first Change. If the modes cannot be listed, method_ itself is switched to
        // kSmallestMode, so later calls and GetMethod see the fallback too.
        if (method_ == kModeList && !modes_.Initialize())
            method_ = kSmallestMode;
        initialised_ = true;
    }
    switch (method_) {
    case kModeList:
        if (!modes_.SetMode(width, height, outWidth, outHeight))
            return false;
        changed_ = true;
        changedBy_ = kModeList;
        return true;
    case kSmallestMode: return ChangeToSmallest(width, height, outWidth, outHeight);
    // Reports the desktop's size and leaves changed_ alone, so this method adds nothing for
    // Restore to undo.
    case kNoChange: return pw::GetDesktopSize(outWidth, outHeight);
    default: return false;
    }
}

bool CDisplaySetting::ChangeToSmallest(int width, int height, int& outWidth, int& outHeight)
{
    std::vector<pw::DisplayMode> modes;
    pw::ListDisplayModes(modes);
    const pw::DisplayMode* best = nullptr;
    int bestWidth = 9999, bestHeight = 9999;
    for (const pw::DisplayMode& mode : modes)
        if (mode.width >= width && mode.height >= height && mode.width < bestWidth && mode.height < bestHeight) {
            best = &mode;
            bestWidth = mode.width;
            bestHeight = mode.height;
        }
    if (!best)
        return false;
    outWidth = best->width;
    outHeight = best->height;
    int screenWidth = 0, screenHeight = 0;
    // When the desktop already has the chosen size no switch is made, and changed_ is not set.
    if (pw::GetDesktopSize(screenWidth, screenHeight) && screenWidth == best->width && screenHeight == best->height)
        return true;
    const pw::DisplayMode size{best->width, best->height, 0};
    // Up to three tries. changed_ is set just when one succeeds, so that Restore does not undo a
    // switch that never took place.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (pw::SetFullScreenDisplayMode(window_, &size)) {
            changed_ = true;
            changedBy_ = kSmallestMode;
            break;
        }
    return true;
}

bool CDisplaySetting::Restore()
{
    if (!changed_)
        return true;
    // Goes by the method that made the change, not by method_, which SetMethod may have altered
    // since.
    switch (changedBy_) {
    case kModeList:
        if (!modes_.Restore())
            return false;
        break;
    case kSmallestMode: pw::SetFullScreenDisplayMode(window_, nullptr); break;
    case kNoChange: break;
    default: return false;
    }
    changed_ = false;
    return true;
}

} // namespace win32only
