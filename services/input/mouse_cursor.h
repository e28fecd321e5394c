#pragma once
#include <cstdint>
#include <string>

#include "platform/fs/atomic_write.h"
#include "platform/window/window.h"

class ITimer;

namespace ibis {

// The mouse cursor's automatic hiding, driven by the game window: hidden after
// a while without movement (option 0), on a key press or controller use
// (option 1), on the script's request (option 2), or by the game itself.
// Every hide or show changes the system cursor once.
class CMouseCursor {
public:
    static constexpr const char* kFileName = "MouseCursorSetting.sav";
    static constexpr std::uint32_t kIdleTimeoutMs = 3000;
    static constexpr std::uint32_t kRehideDelayMs = 1000;
    static constexpr int kFileVersion = 2;

    // Called every 200 ms and on every mouse move.
    void Update(platform::window::Handle window);
    void HideOnKeyOrPad();
    void HideOnRequest();
    void ResetIdleTimer();
    void SetHiddenByGame(bool hidden);
    bool IsHiddenByGame() const { return hiddenByGame_; }

    // Options 0-2; false for another number.
    bool SetOption(int option, bool on);
    bool GetOption(int option, bool& on) const;

    // The settings file in the folder; a missing file leaves the options as they are.
    bool Load(const std::string& folder);
    bool Save(const std::string& folder) const;
    // Parses the file's bytes; false for a wrong tag or version or a short file.
    bool ParseImage(const unsigned char* data, std::size_t size);

    // Shown regardless of the options while set (a menu is open).
    void SetForceVisible(bool on) { forceVisible_ = on; }
    void SetClock(ITimer* clock) { clock_ = clock; }
    bool IsShown() const { return shown_; }

private:
    std::uint32_t Now() const;
    void Show();
    void Hide();
    void HideFor(bool optionOn, bool& reason);

    bool hideWhenIdle_ = false;
    bool hideOnKeyOrPad_ = false;
    bool hideOnRequest_ = false;
    bool forceVisible_ = false;
    bool hiddenIdle_ = false;
    int lastX_ = -1, lastY_ = -1;
    std::uint32_t lastMoveTime_ = 0;
    std::uint32_t lastHideTime_ = 0;
    bool hiddenKey_ = false;
    bool hiddenRequest_ = false;
    bool hiddenByGame_ = false;
    bool shown_ = true;
    ITimer* clock_ = nullptr;
    // The file as Load read it: a close that saves the same bytes to the same
    // file then checks it with one lstat.
    platform::fs::FileSnapshot loaded_;
};

} // namespace ibis
