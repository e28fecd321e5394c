#pragma once
#include "base/interfaces/guid.h"
#include "base/interfaces/interface.h"

// The game controllers as the input engine reads them (the window owns the object).
class IJoystick : public IInterface {
public:
    // Reads every controller once; the readings stay until the next poll.
    virtual bool Poll() = 0;
    virtual int GetDeviceCount() = 0;
    // State 1-4: stick left, right, up, down; 5-36: buttons 1-32.
    virtual bool IsButtonDown(int device, int index) = 0;
    // Axis 0 X, 1 Y, 2 Z, 5 rotation about Z, each -1.0 to 1.0; others 0.
    virtual float GetAxis(int device, int axis) = 0;

protected:
    ~IJoystick() override = default;
};

namespace guids {
inline constexpr GUID IJoystick = MakeGUID("6693000C-EFA5-43F5-9E77-DED9398F1422");
} // namespace guids
