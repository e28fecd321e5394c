#pragma once
#include "base/interfaces/guid.h"

// The game window as components and the script machine reach it.

class IWindow {
public:
    virtual void* GetHWND() = 0;
    virtual bool ResetPlacement() = 0;
    virtual bool IsActive() = 0;
    virtual ~IWindow() = default;
};

class IMainWindow : public IWindow {
public:
    // Brings the current frame to the screen.
    virtual bool Present() = 0;
};

class IMainWindow2 : public IMainWindow {
public:
    virtual int GetViewWidth() = 0;
    virtual int GetViewHeight() = 0;
    virtual int GetBaseClientWidth() = 0;
    virtual int GetBaseClientHeight() = 0;
};

class IMainWindow3 : public IMainWindow2 {
public:
    virtual void SetViewFollowsWindow(bool follow) = 0;
    virtual bool GetViewFollowsWindow() = 0;
};

class IWindowActiveState {
public:
    virtual bool IsActive() = 0;
    virtual ~IWindowActiveState() = default;
};

class IShutdown {
public:
    virtual void RequestClose() = 0;
    virtual ~IShutdown() = default;
};

// Player options of the window, by type: 0 keep desktop resolution, 1 scaling
// filter, 2 presenter always, 3 restore placement, 4 minimise when inactive,
// 5 confirm return to title, 6 confirm quit.
class IWindowSetting {
public:
    virtual bool Set(int type, int value) = 0;
    virtual bool Get(int type, int* value) = 0;
    virtual ~IWindowSetting() = default;
};

// The script's message pump.
class IWinMsg {
public:
    virtual bool PumpMessages() = 0;
    virtual bool IsRunning() = 0;
    virtual ~IWinMsg() = default;
};

class IWinMsg2 : public IWinMsg {
public:
    // A pump inside one of the script's frames (the script machine's debug
    // loop): as PumpMessages, but the game's key and button input stays
    // queued for the frame's own pump, so that each change still comes in a
    // frame of its own.
    virtual bool PumpLeavingGameInput() = 0;
};

// Switching the game window between full screen and a framed window.
class IFullScreen {
public:
    virtual bool IsFullScreen() = 0;
    virtual bool SwitchToFullScreen() = 0;
    virtual bool SwitchToWindow() = 0;
    virtual ~IFullScreen() = default;
};

namespace guids {
inline constexpr GUID IWindow = MakeGUID("C8F8BCB0-014D-42FC-A36F-61BD185F05CF");
inline constexpr GUID IMainWindow = MakeGUID("860DCAD5-DE1F-4B97-A27A-14FFF74A0CF5");
inline constexpr GUID IMainWindow2 = MakeGUID("39042592-FFE5-4E7E-8524-7EE341709D68");
inline constexpr GUID IMainWindow3 = MakeGUID("5DCED26B-E90F-44E8-ABDD-B5A1B1A745FE");
inline constexpr GUID IWinMsg = MakeGUID("17540B16-68CB-49C0-9960-8BF5DA1E2B37");
inline constexpr GUID IWinMsg2 = MakeGUID("89DD9CB8-7A66-44F0-90F4-65B8292688D4");
inline constexpr GUID IWindowActiveState = MakeGUID("E8799FC1-0D83-4611-AC6F-B947337C6EA6");
inline constexpr GUID IShutdown = MakeGUID("F9E568C8-0B04-4360-96F4-A1AE3C58A805");
inline constexpr GUID IWindowSetting = MakeGUID("F66E7994-A2E7-4CA4-80E2-B96D709364DF");
inline constexpr GUID IFullScreen = MakeGUID("7B19A52D-5891-42E3-B080-4D623450B238");
} // namespace guids
