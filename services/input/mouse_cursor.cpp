/*
 * Decides when the system cursor is hidden and keeps the options for it in a small settings file.
 * Hides come from three sides: Update on idle time, HideFor on a key, controller or script event,
 * and SetHiddenByGame; each leaves a flag saying why the cursor is hidden. Update brings the
 * cursor back on movement, or at once when the window is in the background, the pointer leaves the
 * client area or visibility is forced. Times come from the clock given to SetClock.
 */
#include "services/input/mouse_cursor.h"

#include <vector>

#include "base/common/path.h"
#include "base/fileimage/file_image_analyser.h"
#include "base/fileimage/file_image_maker.h"
#include "base/filesystem/settings_file.h"
#include "base/interfaces/i_main_system_tools.h"

namespace ibis {

namespace pw = platform::window;

// While no clock has ever been set, elapsed times are 0, so neither the idle hide nor HideFor
// takes effect.
std::uint32_t CMouseCursor::Now() const { return clock_ ? clock_->GetTime() : 0; }

void CMouseCursor::Show()
{
    if (shown_)
        return;
    shown_ = true;
    pw::ShowSystemCursor(true);
}

void CMouseCursor::Hide()
{
    if (!shown_)
        return;
    shown_ = false;
    pw::ShowSystemCursor(false);
}

void CMouseCursor::Update(pw::Handle window)
{
    int x = 0, y = 0;
    pw::GetCursorScreenPos(x, y);
    // Movement is measured from the last Update or ResetIdleTimer, whichever came later, and
    // recorded before the early returns below.
    const bool moved = x != lastX_ || y != lastY_;
    lastX_ = x;
    lastY_ = y;

    int originX = 0, originY = 0, width = 0, height = 0;
    const bool inside = pw::ClientToScreen(window, originX, originY) && pw::GetClientSize(window, width, height) &&
        x >= originX && y >= originY && x < originX + width && y < originY + height;
    // The order of the tests is the priority: background or outside, then forced visible, then
    // hidden by the game, and only then the options.
    if (!window || pw::GetForegroundWindow() != window || !inside) {
        Show();
        ResetIdleTimer();
        return;
    }
    if (forceVisible_) {
        Show();
        ResetIdleTimer();
        return;
    }
    if (hiddenByGame_) {
        Hide();
        return;
    }
    if (hideWhenIdle_) {
        if (moved) {
            if (hiddenIdle_) {
                hiddenIdle_ = false;
                Show();
            }
            lastMoveTime_ = Now();
        } else if (!hiddenIdle_ && Now() - lastMoveTime_ >= kIdleTimeoutMs) {
            // Unsigned subtraction keeps the idle test right across a clock wrap: a last move at
            // 4294966296 and a time of 2000 give 3000, which hides.
            hiddenIdle_ = true;
            Hide();
        }
    }
    if (hideOnKeyOrPad_ && hiddenKey_ && moved) {
        hiddenKey_ = hiddenRequest_ = false;
        Show();
        ResetIdleTimer();
    }
    if (hideOnRequest_ && hiddenRequest_ && moved) {
        hiddenKey_ = hiddenRequest_ = false;
        Show();
        ResetIdleTimer();
    }
}

void CMouseCursor::HideFor(bool optionOn, bool& reason)
{
    // One hide per second at most, whichever option asked for the last one.
    if (!optionOn || reason || Now() - lastHideTime_ < kRehideDelayMs)
        return;
    reason = true;
    Hide();
    // Shared by both reasons: after a key hide at 5000 and a move at 5200, a script request at
    // 5900 is ignored and one at 6000 hides again.
    lastHideTime_ = Now();
}

void CMouseCursor::HideOnKeyOrPad() { HideFor(hideOnKeyOrPad_, hiddenKey_); }

void CMouseCursor::HideOnRequest() { HideFor(hideOnRequest_, hiddenRequest_); }

void CMouseCursor::ResetIdleTimer()
{
    pw::GetCursorScreenPos(lastX_, lastY_);
    hiddenIdle_ = false;
    lastMoveTime_ = Now();
}

void CMouseCursor::SetHiddenByGame(bool hidden)
{
    if (hidden && !hiddenByGame_) {
        Hide();
    } else if (!hidden && hiddenByGame_) {
        if (!hiddenKey_ && !hiddenIdle_)
            Show();
        ResetIdleTimer();
    }
    hiddenByGame_ = hidden;
}

bool CMouseCursor::SetOption(int option, bool on)
{
    bool* flags[] = {&hideWhenIdle_, &hideOnKeyOrPad_, &hideOnRequest_};
    if (option < 0 || option > 2)
        return false;
    if (*flags[option] == on)
        return true;
    if (option == 0) {
        if (!on && !hiddenByGame_)
            Show();
        ResetIdleTimer();
    } else if (!on) {
        // Update lifts a reason only while its option is on, so it must be lifted here or the
        // cursor would stay hidden.
        bool& reason = option == 1 ? hiddenKey_ : hiddenRequest_;
        if (reason) {
            reason = false;
            if (!hiddenByGame_)
                Show();
        }
    }
    *flags[option] = on;
    return true;
}

bool CMouseCursor::GetOption(int option, bool& on) const
{
    const bool flags[] = {hideWhenIdle_, hideOnKeyOrPad_, hideOnRequest_};
    if (option < 0 || option > 2)
        return false;
    on = flags[option];
    return true;
}

bool CMouseCursor::ParseImage(const unsigned char* data, std::size_t size)
{
    fileimage::CFileImageAnalyser reader(data, size);
    std::string tag;
    std::uint32_t version = 0;
    std::int32_t value = 0;
    if (!reader.ReadFixedString(4, tag) || tag != "QMC" || !reader.ReadU32(version) || version > 2)
        return false;
    if (!reader.ReadInt(value))
        return false;
    // Options are set directly, without SetOption, so parsing neither shows nor hides the cursor.
    hideWhenIdle_ = value != 0;
    // Older files lack the later options: they are off. A file cut short keeps what was read.
    if (version < 1) {
        hideOnKeyOrPad_ = false;
    } else {
        if (!reader.ReadInt(value))
            return false;
        hideOnKeyOrPad_ = value != 0;
    }
    if (version < 2) {
        hideOnRequest_ = false;
    } else {
        if (!reader.ReadInt(value))
            return false;
        hideOnRequest_ = value != 0;
    }
    return true;
}

bool CMouseCursor::Load(const std::string& folder)
{
    if (folder.empty())
        return true;
    const std::string path = common::AddBackslashIfMissing(folder) + kFileName;
    std::vector<unsigned char> bytes;
    const filesystem::ReadResult read = filesystem::ReadSettingsFile(path, bytes, {.stamp = &loaded_.stamp});
    loaded_.bytes = bytes;
    // An absent file counts as success, with the options unchanged; other read failures return
    // false.
    if (read != filesystem::ReadResult::Read)
        return read == filesystem::ReadResult::Absent;
    return ParseImage(bytes.data(), bytes.size());
}

bool CMouseCursor::Save(const std::string& folder) const
{
    // No folder must not turn into the file-system root.
    if (folder.empty())
        return false;
    const std::string path = common::AddBackslashIfMissing(folder) + kFileName;
    fileimage::CFileImageMaker maker;
    maker.WriteString("QMC");
    maker.WriteInt(kFileVersion);
    // Same order as ParseImage reads them. A further option belongs at the end with a higher
    // kFileVersion, and ParseImage's version limit must rise with it.
    maker.WriteInt(hideWhenIdle_ ? 1 : 0);
    maker.WriteInt(hideOnKeyOrPad_ ? 1 : 0);
    maker.WriteInt(hideOnRequest_ ? 1 : 0);
    return filesystem::WriteSettingsFile(path, maker.GetBuffer(),
                                         {.atomic = {.keepIfSame = true, .lastRead = &loaded_}, .makeFolder = true});
}

} // namespace ibis
