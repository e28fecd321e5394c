/*
 * Declares abstract interfaces for the cursor, mouse wheel and screensaver, each paired with a
 * GUID that identifies it. None derives from a reference-counted base or declares AddRef or
 * Release, so a caller holding one of these pointers has no count to give back.
 */
#pragma once
#include "base/interfaces/guid.h"

// Mouse and cursor services of the game window, in view coordinates.

class IInputDevice {
public:
    virtual bool GetCursorPosInView(int* x, int* y) = 0;
    virtual ~IInputDevice() = default;
};

class IMouseCursorPos {
public:
    virtual bool SetCursorPosInView(int x, int y) = 0;
    virtual ~IMouseCursorPos() = default;
};

// Options: 0 hide after idle time, 1 hide on a key press, 2 hide on joystick use.
class IMouseCursorConfig {
public:
    virtual bool Set(int option, bool flag) = 0;
    // The option's state comes back through value, as an int although Set takes a bool; the
    // returned bool is separate and must not be read as the state.
    virtual bool Get(int option, int* value) = 0;
    virtual ~IMouseCursorConfig() = default;
};

class IHideMouseCursorByGame {
public:
    virtual void SetHidden(bool hidden) = 0;
    virtual bool IsHidden() = 0;
    virtual ~IHideMouseCursorByGame() = default;
};

class IMouseWheel {
public:
    virtual void Reset() = 0;
    // Forward and backward turns are counted apart, so opposite turns don't cancel: 3 forward and
    // 1 backward net 2 only once the caller subtracts.
    virtual int GetForwardCount() = 0;
    virtual int GetBackwardCount() = 0;
    virtual ~IMouseWheel() = default;
};

class IDisableScreensaver {
public:
    virtual void Set(bool on) = 0;
    virtual bool InEffect() = 0;
    virtual ~IDisableScreensaver() = default;
};

namespace guids {
inline constexpr GUID IInputDevice = MakeGUID("BB684490-CB5A-4F65-87C1-759495155205");
inline constexpr GUID IMouseWheel = MakeGUID("A7DA89EA-C1BB-48C9-BD0D-7F1EBD5A042A");
inline constexpr GUID IMouseCursorPos = MakeGUID("4C59A2AD-2752-4E0B-86DD-C27400D32963");
inline constexpr GUID IMouseCursorConfig = MakeGUID("D0B5F8ED-8B8C-4992-A336-1E18E2013475");
inline constexpr GUID IHideMouseCursorByGame = MakeGUID("CA7B00C8-DBF5-4419-8686-860493EFC5C4");
inline constexpr GUID IDisableScreensaver = MakeGUID("CD76455F-53E4-4589-B94E-6B87172FCD76");
inline constexpr GUID InputStringService = MakeGUID("6DD02307-C02F-4259-90E9-092F597B233D");
} // namespace guids
