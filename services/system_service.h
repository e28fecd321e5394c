#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "base/component/component_descriptor.h"
#include "base/interfaces/interface.h"

class IString;
class IVMArray;
class IVolumeValancer;
class IGameVersion;
class IFullScreen;
class IKelp0Ini;
class IKelpxPath;
class IWindowSetting;
class IMouseCursorConfig;
class IDisableScreensaver;
class IMainWindow3;
class IOpenWeb;
class IReset2;
class IComponentSupplier;
class ISurface;

namespace systemservice {

// The script's way to the main system's services. It borrows the interfaces
// it fetches (no reference is added or released) and keeps no other state.
class CApp {
public:
    // The supplier hands out the surface factory and the pixel operations; it is borrowed.
    explicit CApp(IComponentSupplier* supplier = nullptr) : supplier_(supplier) {}
    CApp(const CApp&) = delete;
    CApp& operator=(const CApp&) = delete;
    virtual ~CApp() = default;

    // Fetches the main system's interfaces; retried on every call until all are there.
    bool Initialize();
    // The game window, once Initialize succeeded (the parts engine reads its sizes).
    IMainWindow3* GetMainWindow() { return ready_ ? mainWindow_ : nullptr; }

    int GetNumofVolumeGroup();
    bool GetVolumeGroupName(int group, IString* name);
    bool GetVolumeGroupVolume(int group, std::int32_t* volume);
    bool GetVolumeGroupDefaultVolume(int group, std::int32_t* volume);
    bool GetVolumeGroupMute(int group, std::int32_t* mute);
    bool SetVolumeGroupName(int group, const char* name);
    bool SetVolumeGroupVolume(int group, int volume);
    bool SetVolumeGroupMute(int group, bool mute);
    int GetGameVersion();
    void GetGameNameText(IString* name);
    bool IsWindowFullScreen();
    bool ChangeToWindow();
    bool ChangeToFullScreen();
    bool ActivateWindow();
    bool UpdateScreen();
    int GetGameViewWidth();
    int GetGameViewHeight();
    int GetWindowWidth();
    int GetWindowHeight();
    bool CaptureScreen(IVMArray* pixels) { return CaptureScreenReduced(pixels, 1); }
    bool CaptureScreenReduced(IVMArray* pixels, int divisor);
    void SetWindowSizeLock(bool lock);
    bool GetWindowSizeLock();
    bool IsServiceAvailable() { return Initialize(); }
    int PrepareService();
    bool SetDXOption0(int value) { return SetDXOption(0, value); }
    int GetDXOption0() { return GetDXOption(0); }
    bool SetDXOption1(int value) { return SetDXOption(1, value); }
    int GetDXOption1() { return GetDXOption(1); }
    bool SetWindowSetting(int type, int value);
    bool GetWindowSetting(int type, std::int32_t* value);
    bool SetMouseCursorConfig(int type, int flag);
    bool GetMouseCursorConfig(int type, std::int32_t* flag);
    void GetBaseFolderPath(IString* folder);
    void GetDate(std::int32_t* year, std::int32_t* month, std::int32_t* day, std::int32_t* weekday);
    void GetTime(std::int32_t* hour, std::int32_t* minute, std::int32_t* second);
    bool IsResetPending();
    void OpenManual();
    bool ExistsManual();
    bool HasQueuedValue() { return !queue_.empty(); }
    bool PopQueuedValue(std::int32_t* value);
    void DisableScreensaver();
    int GetGraphicsMemorySize();
    void SetMipmapColorMode(bool on);
    bool GetMipmapColorMode();
    void GetFixedText(IString* text);

    // The 23-character constant of GetFixedText.
    static constexpr const char* kFixedText = "TobinRun SystemService!";

protected:
    // Renders the current frame's blue, green and red bytes into the surface
    // of the client size; false when the frame cannot be read back.
    virtual bool CaptureFrame(ISurface* target);

private:
    bool ValidGroup(int group);
    bool CopyCapture(ISurface* full, int divisor, IVMArray* pixels);
    bool SetDXOption(int option, int value);
    int GetDXOption(int option);
    std::string ManualPath();

    IComponentSupplier* supplier_ = nullptr;
    bool ready_ = false;
    IVolumeValancer* volume_ = nullptr;
    IGameVersion* version_ = nullptr;
    IFullScreen* fullScreen_ = nullptr;
    IKelp0Ini* ini_ = nullptr;
    IKelpxPath* path_ = nullptr;
    IWindowSetting* windowSetting_ = nullptr;
    IMouseCursorConfig* cursorConfig_ = nullptr;
    IDisableScreensaver* screensaver_ = nullptr;
    IMainWindow3* mainWindow_ = nullptr;
    IOpenWeb* openWeb_ = nullptr;
    IReset2* reset_ = nullptr;
    std::deque<std::int32_t> queue_; // nothing fills it; the script only finds it empty
};

} // namespace systemservice

// The SystemService component as the main system lists it, with its script library "SystemService".
extern const ComponentDescriptor kSystemServiceComponent;
// The slot's object without a reference added, or null.
systemservice::CApp* GetSystemService();
