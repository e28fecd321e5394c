#pragma once
#include <string>

class ITimer;

namespace ibis {

// The input engine's mouse cursor as the window drives it. The input engine
// creates it; until that exists, nothing hands one out and the window skips it.
class CMouseCursor {
public:
    // Option flags.
    bool hideAfterIdle = false;
    bool hideOnKey = false;
    bool hideOnJoystick = false;
    // Why the cursor is hidden.
    bool hiddenAfterIdle = false;
    bool hiddenByKey = false;
    bool hiddenByJoystick = false;
    bool hiddenByGame = false;
    bool systemCursorShown = true;
    bool menuOpen = false;
    ITimer* timer = nullptr;

    void Update(void* window);
    void HideOnKeyOrPad();
    void ResetIdleTimer();
    void SetHiddenByGame(bool hidden);
    bool Load(const std::string& settingsFolder);
    bool Save(const std::string& settingsFolder);
};

} // namespace ibis
