// The parts inspector's view window: the zoomed view of one engine sprite
// with its tool bar and read-out.
#include "devtools/monitors/parts/view_window.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/win32only/registry.h"
#include "devtools/monitors/parts/lines_pane.h"
#include "devtools/monitors/parts/parts_commands.h"
#include "devtools/monitors/parts/parts_engine_wrapper.h"
#include "devtools/monitors/parts/parts_list.h"
#include "platform/registry/registry_store.h"
#include "platform/text/sjis.h"
#include "platform/ui/message_box.h"
#include "services/system_service.h"

namespace dpparts {

namespace ui = platform::ui;
namespace win = platform::window;
using inspectorkit::PaneHandle;
using inspectorkit::RgbOf;
using platform::text::Sjis;

namespace {

constexpr const char* kDrawTypeValue = "CViewWindowDrawType";
constexpr const char* kBackgroundValue = "CViewWindowBGColor";
constexpr std::uint32_t kViewGrey = 0xC8C8C8, kReadOutGrey = 0x808080;

// Tool bar entries in order: -1 for a separator, else the command.
constexpr int kToolbarEntries[7] = {int(kCommandViewAlpha),     int(kCommandViewColour), -1,
                                    int(kCommandZoomIn),        int(kCommandZoomOut),    -1,
                                    int(kCommandScreenPosition)};
// Labels share their index with kToolbarEntries; the empty ones belong to separators, which
// DrawToolbar skips.
const char* const kButtonLabels[7] = {"α", "色", "", "＋", "－", "", "画"};

// The picture drawn into the rectangle by the nearest pixel, inside the clip.
void BlitScaled(win32only::CDIBSurface& source, win32only::CDIBSurface& target, const SRect& to, const SRect& clip)
{
    // The target size divides further down, so an empty rectangle has to stop here.
    if (!source.HasPixel() || !target.HasPixel() || to.width <= 0 || to.height <= 0)
        return;
    // A sprite a script placed far out reaches past int: the edges in 64 bits.
    const std::int64_t left = std::max<std::int64_t>({to.x, clip.x, 0});
    const std::int64_t top = std::max<std::int64_t>({to.y, clip.y, 0});
    // What is drawn is the overlap of rectangle, clip and target: x of -20 and width 100 against a
    // clip from 0 leave columns 0 to 79. Without an overlap the loops do not run.
    const std::int64_t right =
        std::min<std::int64_t>({std::int64_t(to.x) + to.width, std::int64_t(clip.x) + clip.width, target.GetWidth()});
    const std::int64_t bottom = std::min<std::int64_t>(
        {std::int64_t(to.y) + to.height, std::int64_t(clip.y) + clip.height, target.GetHeight()});
    for (std::int64_t y = top; y < bottom; ++y) {
        // Measured from the rectangle's own top, even when that is cut off, so clipping does not
        // shift the picture. At three times the size, rows 0 to 2 all read source row 0.
        const int sy = int((y - to.y) * source.GetHeight() / to.height);
        unsigned char* d = target.GetPixelAddress(0, int(y));
        for (std::int64_t x = left; d && x < right; ++x) {
            const int sx = int((x - to.x) * source.GetWidth() / to.width);
            if (const unsigned char* p = source.GetPixelAddress(sx, sy))
                std::copy(p, p + 4, d + 4 * x);
        }
    }
}

} // namespace

CViewWindow::CViewWindow() : CScrollingPane("DPPartsViewWindow")
{
    // The zoom by double click depends on this: Windows sends double-click messages only to
    // windows whose class asks for them.
    paneStyle.doubleClicks = true;
    LoadSettings();
}

void CViewWindow::LoadSettings()
{
    // Without stored settings alpha and colour are on and the screen view is off. The bits are 1,
    // 2 and 4 in that order, so 5 means alpha and screen; SaveSettings packs them the same way.
    std::uint32_t bits = 3, colour = background;
    win32only::CRegistry key;
    if (key.Open(win32only::HKEY_CURRENT_USER, kRegistryKey)) {
        key.ReadDWORD(kDrawTypeValue, &bits);
        key.ReadDWORD(kBackgroundValue, &colour);
    }
    checked[kAlpha] = (bits & 1) != 0;
    checked[kColour] = (bits & 2) != 0;
    checked[kScreen] = (bits & 4) != 0;
    background = colour;
}

void CViewWindow::SaveSettings() const
{
    const std::string key = std::string("HKEY_CURRENT_USER\\") + kRegistryKey;
    const std::uint32_t bits = (checked[kAlpha] ? 1 : 0) | (checked[kColour] ? 2 : 0) | (checked[kScreen] ? 4 : 0);
    platform::registry::WriteDWORD(key, kDrawTypeValue, bits);
    platform::registry::WriteDWORD(key, kBackgroundValue, background);
}

int CViewWindow::ButtonAt(int x, int y)
{
    // Takes window coordinates and answers an index into kToolbarEntries, separators counted, so
    // the zoom buttons are 3 and 4. The bar's start at 4, 3 and the widths must match DrawToolbar,
    // or presses would land beside the drawn buttons.
    if (y < 3 || y >= 3 + kButtonHeight)
        return -1;
    int left = 4;
    for (int i = 0; i < 7; ++i) {
        const int width = kToolbarEntries[i] < 0 ? kSeparatorWidth : kButtonWidth;
        if (x >= left && x < left + width)
            return kToolbarEntries[i] < 0 ? -1 : i;
        left += width;
    }
    return -1;
}

std::intptr_t CViewWindow::WindowProc(PaneHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam)
{
    switch (message) {
    case win::WM_CREATE:
        scroll_.Attach(window);
        font_.Create(16);
        small_.Create(CLinesPane::kLineHeight);
        return 0;
    case win::WM_DESTROY: SaveSettings(); return 0;
    case win::WM_SIZE: OnSize(inspectorkit::SizeWidth(lparam), inspectorkit::SizeHeight(lparam)); return 0;
    case win::WM_PAINT: Paint(); return 0;
    case win::WM_MOUSEMOVE: {
        // The mouse record has to take the message first, as the drag below uses its new and
        // previous positions.
        scroll_.mouse.OnMessage(window, message, wparam, lparam);
        // The picture follows a held button.
        if (scroll_.mouse.down && pressed_ < 0) {
            ui::ScrollInfo info;
            if (ui::GetPaneScrollInfo(window, win::SB_HORZ, info)) {
                // A move of 5 to the right lowers the position by 5, so the picture goes along
                // with the pointer. Only the bar changes here; Redraw reads the position from it.
                info.pos += scroll_.mouse.previousX - scroll_.mouse.x;
                ui::SetPaneScrollInfo(window, win::SB_HORZ, info, win::SIF_POS);
            }
            if (ui::GetPaneScrollInfo(window, win::SB_VERT, info)) {
                info.pos += scroll_.mouse.previousY - scroll_.mouse.y;
                ui::SetPaneScrollInfo(window, win::SB_VERT, info, win::SIF_POS);
            }
        }
        return 0;
    }
    case win::WM_LBUTTONDOWN: {
        scroll_.mouse.OnMessage(window, message, wparam, lparam);
        Activate();
        const int button = ButtonAt(win::PointX(lparam), win::PointY(lparam));
        // The button number indexes checked directly, so kAlpha and kColour have to be 0 and 1.
        if (button == 0 || button == 1)
            checked[button] = !checked[button];
        else if (button == 6)
            checked[kScreen] = !checked[kScreen];
        else if (button == 3 || button == 4)
            pressed_ = button;
        else
            ui::SetPaneCapture(window);
        return 0;
    }
    case win::WM_LBUTTONUP:
        scroll_.mouse.OnMessage(window, message, wparam, lparam);
        pressed_ = -1;
        ui::ReleasePaneCapture(window.window);
        return 0;
    case win::WM_LBUTTONDBLCLK:
    case win::WM_RBUTTONDBLCLK:
        // The tool bar takes a quick second press as a press, as a tool bar of its own would.
        if (win::PointY(lparam) < kToolbarHeight)
            return message == win::WM_LBUTTONDBLCLK ? WindowProc(window, win::WM_LBUTTONDOWN, wparam, lparam) : 0;
        // Over the picture a left double click zooms in by a step and a right one zooms out; the
        // next Redraw picks up the new zoom.
        toolbar.zoom = ClampZoom(toolbar.zoom + (message == win::WM_LBUTTONDBLCLK ? kZoomStep : -kZoomStep));
        return 0;
    default: return OtherMessage(window, message, wparam, lparam);
    }
}

void CViewWindow::OnSize(int width, int height)
{
    // back_ is the client less the tool bar, so a height within the tool bar would leave it no
    // rows.
    if (width <= 0 || height <= kToolbarHeight)
        return;
    if (!scroll_.SetPages(GetHandle(), height - kReadOutHeight - kToolbarHeight, width, width, height))
        return;
    // The new buffers hold no drawing yet, while the view's state may equal the one drawn last;
    // without this Redraw could take the view as up to date and leave them unfilled.
    drawn_.Forget();
    if (back_.Create(width, height - kToolbarHeight, 32) && whole_.Create(width, height, 32))
        Redraw();
}

bool CViewWindow::SetTarget(int number)
{
    // Counted even when the copy fails, so the next Redraw sees a change. Neither target nor
    // picture_ is set here; the picture comes from BuildPicture.
    ++pictureVersion_;
    return copy_.CopyFromSprite(number);
}

void CViewWindow::BuildPicture()
{
    ++pictureVersion_;
    if (!dpparts::BuildPicture(copy_, toolbar.drawType, background, picture_))
        picture_.Destroy();
}

void CViewWindow::Redraw()
{
    // Done before the version is recorded below, so a rebuilt picture counts as a change in the
    // same call.
    if (toolbar.Read(checked[kAlpha], checked[kColour], pressed_ == 3, pressed_ == 4))
        BuildPicture();
    readOut_.clear();
    if (!back_.HasPixel())
        return;
    const int width = back_.GetWidth(), height = back_.GetHeight();
    // Collects what the drawing depends on, to compare with the last drawing. Anything new that
    // affects the view has to go in here too, or its change would not be shown.
    SDrawnFrom from;
    from.picture = pictureVersion_;
    from.hx = scroll_.hbar.GetPosition();
    from.vy = scroll_.vbar.GetPosition();
    from.zoom = toolbar.zoom;
    const bool screen = checked[kScreen] && target >= 0;
    from.screen = screen;
    from.background = background;
    std::copy(std::begin(checked), std::end(checked), from.checked);
    from.pressed = pressed_;
    SViewLayout layout;
    if (copy_.IsValid()) {
        const int w = int(copy_.Width()), h = int(copy_.Height());
        if (from.screen) {
            from.sx = CSpriteEngine::GetSpriteX(target);
            from.sy = CSpriteEngine::GetSpriteY(target);
            // Without the system service the game screen counts as 0 x 0.
            systemservice::CApp* app = GetSystemService();
            from.gameWidth = app ? app->GetGameViewWidth() : 0;
            from.gameHeight = app ? app->GetGameViewHeight() : 0;
            layout = ScreenLayout(w, h, from.zoom, from.hx, from.vy, from.sx, from.sy, from.gameWidth, from.gameHeight);
        } else {
            layout = PictureLayout(w, h, from.zoom, from.hx, from.vy);
        }
        // The bars are updated only when the layout's ranges differ from theirs, not at every
        // call.
        if (scroll_.hbar.range != layout.horizontalRange || scroll_.vbar.range != layout.verticalRange) {
            scroll_.hbar.range = layout.horizontalRange;
            scroll_.vbar.range = layout.verticalRange;
            scroll_.hbar.UpdateInfo();
            scroll_.vbar.UpdateInfo();
        }
    }
    readOut_ =
        ReadOut(copy_, scroll_.mouse.x, scroll_.mouse.y, from.hx, from.vy, from.zoom, from.screen, from.sx, from.sy);
    from.readOut = readOut_;
    // Nothing changed since the last drawing: back_ is still right and no paint is asked for.
    if (!drawn_.Changed(std::move(from)))
        return;
    devkit::FillRect(back_, 0, 0, width, height, kViewGrey);
    if (copy_.IsValid()) {
        if (screen) {
            const SRect& r = layout.screen;
            devkit::FillRect(back_, r.x, r.y, r.x + r.width, r.y + r.height, RgbOf(background));
            // A sprite reaching past the game screen is cut at its edge.
            BlitScaled(picture_, back_, layout.sprite, r);
        } else {
            // The clip begins under the read-out; its bottom lies past the buffer, where
            // BlitScaled stops at the target's height.
            BlitScaled(picture_, back_, layout.sprite, {0, kReadOutHeight, width, height});
        }
    }
    // Drawn after the picture, so a sprite scrolled upward cannot cover the read-out. Its text
    // lines start at 1, 18, 35 and so on.
    devkit::FillRect(back_, 0, 0, width, kReadOutHeight, kReadOutGrey);
    for (std::size_t i = 0; i < readOut_.size(); ++i)
        font_.Draw(back_, 0, 1 + int(i) * 17, readOut_[i], 0x000000);
    ui::InvalidatePane(GetHandle());
}

void CViewWindow::DrawToolbar()
{
    devkit::FillRect(whole_, 0, 0, whole_.GetWidth(), kToolbarHeight, 0xE0E0E0);
    int left = 4;
    for (int i = 0; i < 7; ++i) {
        if (kToolbarEntries[i] < 0) {
            left += kSeparatorWidth;
            continue;
        }
        // A toggle looks pressed while its setting is on, a zoom button while it is held.
        const bool down = (i == 0 && checked[kAlpha]) || (i == 1 && checked[kColour]) || (i == 6 && checked[kScreen]) ||
            i == pressed_;
        // The right edge stops a pixel short to leave a gap between buttons; ButtonAt still counts
        // that pixel as the button.
        devkit::FillRect(whole_, left, 3, left + kButtonWidth - 1, 3 + kButtonHeight, down ? 0xA0A0A0 : 0xF8F8F8);
        small_.Draw(whole_, left + 7, 8, Sjis(kButtonLabels[i]), 0x000000);
        left += kButtonWidth;
    }
}

void CViewWindow::Paint()
{
    if (!whole_.HasPixel())
        return;
    // The tool bar is drawn anew at each paint and the view is copied in below it, so a row of
    // back_ lies kToolbarHeight lower in the window.
    DrawToolbar();
    devkit::Blit(back_, whole_, 0, kToolbarHeight);
    inspectorkit::ShowBackBuffer(GetHandle(), whole_);
}

} // namespace dpparts
