#pragma once
#include <cstdint>

// The game window's menu commands, accelerator commands and timer, shared by
// the files of the main window.
namespace kelp0 {

enum : std::uint32_t {
    kMenuBar = 101,
    kCommandScreenshot = 40001,
    kCommandReturnToTitle = 40002,
    kCommandQuit = 40003,
    kCommandAbout = 40004,
    kCommandDebugPluginFirst = 40010,
    kCommandDebugPluginLast = 40019,
    kCommandManual = 40106,
    kCommandResetPlacement = 40112,
    kAccelFullScreen = 40020,
    kAccelReturnToTitle = 40021,
    kAccelScreenshot = 40022,
    kAccelFullScreenF11 = 40212,
    kTimerId = 1,
    kTimerPeriodMs = 200,
};

} // namespace kelp0
