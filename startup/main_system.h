#pragma once
#include <string>
#include <vector>

#include "base/component/ref_ptr.h"
#include "base/interfaces/i_main_system.h"
#include "startup/component_manager.h"
#include "startup/debug_mode.h"
#include "startup/debug_plugin.h"
#include "startup/dual_boot.h"
#include "startup/game_version.h"
#include "startup/ide_wnd.h"
#include "startup/ini_file.h"
#include "startup/kelpx_path.h"
#include "startup/load_dll.h"
#include "startup/main_system_tools.h"
#include "startup/main_window.h"
#include "startup/sound_volume_manager.h"
#include "startup/vm_holder.h"

namespace kelp0 {

class CComponentSupplier;

// The spine of the run-time: owns the start-up settings and the member
// services, creates the components and the script machine, runs the script,
// restarts it on a reset request and tears everything down in a fixed order.
class CMainSystem : public IMainSystem, public IInitMainSystem {
public:
    CMainSystem();
    ~CMainSystem() override;
    CMainSystem(const CMainSystem&) = delete;
    CMainSystem& operator=(const CMainSystem&) = delete;

    // Exit code of a start (or a restart after a reset) that failed after its message.
    static constexpr int kStartFailed = 1;
    // Exit code of a run whose script stopped on an error, however its window then closed.
    static constexpr int kScriptFailed = 1;

    bool Init(const std::string& commandLine, InstanceHandle instance);
    int Run();
    void Shutdown();

    bool InitComponents() override;
    void* QueryInterface(const GUID& id) override;

    std::string GetVersionText();
    void ParseCommandLine(const std::string& commandLine);
    bool LoadStartupSettings();

    // Set through IReset; cleared when the reset is carried out.
    bool IsResetPending() const { return resetRequested_; }
    void SetResetPending() { resetRequested_ = true; }

    bool IsInitialised() const { return initialised_; }
    const std::string& GetDLLText() const { return dllText_; }
    const startup::CIniFile& GetStartupSettings() const { return ini_; }
    CMainWindow& GetWindow() { return window_; }
    CDebugPlugin& GetDebugPlugins() { return debugPlugins_; }
    CLoadDLL& GetLoadedDLLs() { return loadDLL_; }
    IComponentSupplier* GetSupplier() const;
    CVM& GetVMHolder() { return vm_; }
    const std::string& GetGameName() const { return gameName_; }
    LTimer& GetTimer() { return timer_; }
    LOpenWeb& GetOpenWeb() { return openWeb_; }
    CSoundVolumeManager& GetVolumes() { return volumes_; }
    CSetCallback& GetSetCallback() { return finalisers_; }
    CEXFile& GetEXFile() { return exFile_; }
    void CallFinalizers() { finalisers_.CallFinalizers(); }

private:
    bool SetUpComponents();
    void ReleaseSupplier();
    bool StartComponents();
    bool StartVM();

    CDualBoot dualBoot_;
    bool initialised_ = false;
    InstanceHandle instance_ = nullptr;
    startup::CIniFile ini_;
    CMainWindow window_;
    LTimer timer_;
    LOpenWeb openWeb_;
    CKelpxPath paths_;
    CIDEWnd ideWnd_;
    CMouseCursorPos cursorPos_{window_};
    CFullScreen fullScreen_{window_};
    CSoundVolumeManager volumes_;
    CLoadDLL loadDLL_;
    std::string dllText_;
    std::string dllFolder_;
    CEXFile exFile_;
    CComponentManager components_;
    RefPtr<CComponentSupplier> supplier_;
    CVM vm_;
    CSetCallback finalisers_;
    CGameVersion gameVersion_;
    std::string gameName_;
    CDebugPlugin debugPlugins_;
    CDebugMode debugMode_{vm_};
    bool resetRequested_ = false;
    bool timerRaised_ = false;
};

// Warns when the drive of the temporary files has less than 512 MB free.
void CheckTempDriveFreeSpace();

} // namespace kelp0
