#pragma once
#include <memory>

#include "base/component/component_descriptor.h"
#include "base/component/ref_ptr.h"
#include "base/interfaces/interface.h"
#include "base/interfaces/parts_input.h"

class IInputDevice;
class IJoystick;
class IMouseWheel;
class IMouseCursorPos;
class IHideMouseCursorByGame;
class IWindowActiveState;

namespace ibis {

class CMouseCursor;

// The input engine: keys, mouse, wheel and controllers for the script and
// the parts engine, read through the game window's services, which it fetches
// on first use.
class CIbisInputEngine final : public partsengine::IPartsInput {
public:
    CIbisInputEngine();
    ~CIbisInputEngine();
    CIbisInputEngine(const CIbisInputEngine&) = delete;
    CIbisInputEngine& operator=(const CIbisInputEngine&) = delete;

    // Fetches the window's services once; false while the mouse position or the window's activity is missing.
    bool Initialize();
    CMouseCursor& GetMouseCursor();
    bool IsKeyDown(int virtualKey) override;

    // What the parts engine reads each input pass.
    bool IsReady() override { return Initialize(); }
    bool IsWindowActive() override;
    bool GetCursorPos(int& x, int& y) override { return GetMousePos(&x, &y); }
    void GetWheel(int& forward, int& backward) override { GetWheel(&forward, &backward); }

    // Script functions.
    bool GetMousePos(std::int32_t* x, std::int32_t* y);
    bool SetMousePos(int x, int y);
    bool SetHideMouseCursorByGame(bool hide);
    bool IsHideMouseCursorByGame();
    void HideMouseCursorByRequest();
    void ResetWheel();
    void GetWheel(std::int32_t* forward, std::int32_t* backward);
    void ClearJoystickPolled() { joystickPolled_ = false; }
    int GetJoystickCount();
    bool IsJoystickDown(int device, int index);
    float GetJoystickAxis(int device, int axis);

private:
    // Polls the controllers once per frame (until the script clears the flag).
    bool PollOnce();

    bool ready_ = false;
    RefPtr<IJoystick> joystick_;
    IInputDevice* inputDevice_ = nullptr;
    IMouseWheel* wheel_ = nullptr;
    IMouseCursorPos* cursorPos_ = nullptr;
    IHideMouseCursorByGame* hideByGame_ = nullptr;
    IWindowActiveState* activeState_ = nullptr;
    std::unique_ptr<CMouseCursor> cursor_;
    bool joystickPolled_ = false;
};

} // namespace ibis

// The IbisInputEngine component as the main system lists it, with its script library "IbisInputEngine".
extern const ComponentDescriptor kIbisInputEngineComponent;
// The slot's object without a reference added, or null.
ibis::CIbisInputEngine* GetIbisInputEngine();
// The input engine's mouse cursor, made on first request; null without the engine.
ibis::CMouseCursor* GetMouseCursor();
