#pragma once
// The main-system services the system service library reaches that the fake
// main system has no fields for, each answering from fields.
#include <map>
#include <string>

#include "base/interfaces/i_graph_engine.h"
#include "base/interfaces/i_kelpx_path.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/volume_valancer.h"
#include "base/interfaces/window_input.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_option.h"

namespace testsupport {

class FakeSystemServices final : public IVolumeValancer,
                                 public IFullScreen,
                                 public IWindowSetting,
                                 public IDisableScreensaver {
public:
    // Makes `main` the main system as the library finds it: these services and
    // the fake's own version, settings, folders, game window, web pages and reset.
    void Offer(FakeMainSystem& main)
    {
        OfferServices(main);
        main.version = 123;
        main.regName = main.codeName = "";
        main.folder = "C:\\Game\\";
        main.viewWidth = main.clientWidth = 800;
        main.viewHeight = main.clientHeight = 600;
    }
    // The same services over a main system whose names, folder and sizes stay its own.
    void OfferServices(FakeMainSystem& main)
    {
        main.Provide(guids::IVolumeValancer, static_cast<IVolumeValancer*>(this));
        main.Provide(guids::IFullScreen, static_cast<IFullScreen*>(this));
        main.Provide(guids::IWindowSetting, static_cast<IWindowSetting*>(this));
        main.Provide(guids::IMouseCursorConfig, static_cast<IMouseCursorConfig*>(&cursorConfig));
        main.Provide(guids::IDisableScreensaver, static_cast<IDisableScreensaver*>(this));
        for (const GUID& id : {guids::IGameVersion, guids::IKelp0Ini, guids::IKelpxPath, guids::IMainWindow3,
                               guids::IOpenWeb, guids::IReset2, guids::DXOption, guids::GraphEngine})
            main.Answer(id);
    }

    // Volume groups.
    void SetGroupCount(int) override {}
    void SetGroupName(int group, const char* name) override { names[group] = name; }
    void SetGroupVolume(int group, int volume) override { volumes[group] = volume; }
    void SetGroupMute(int group, bool m) override { muted[group] = m; }
    int GetGroupCount() override { return 3; }
    const char* GetGroupName(int group) override { return names[group].empty() ? nullptr : names[group].c_str(); }
    int GetGroupVolume(int group) override { return volumes[group]; }
    int GetGroupDefaultVolume(int group) override { return 10 + group; }
    bool IsGroupMuted(int group) override { return muted[group]; }
    void AddChangeVolumeCallback(IChangeVolumeCallback*) override {}
    // Full screen.
    bool IsFullScreen() override { return fullScreen; }
    bool SwitchToFullScreen() override { return fullScreen = true; }
    bool SwitchToWindow() override
    {
        ++toWindow;
        fullScreen = !switchWorks;
        return switchWorks;
    }
    // Numbered settings: the main system's own answer is passed through.
    bool Set(int type, int value) override
    {
        settings[type] = value;
        return true;
    }
    bool Get(int type, int* value) override
    {
        *value = settings[type];
        return true;
    }
    struct CursorConfig final : IMouseCursorConfig {
        bool Set(int option, bool flag) override
        {
            options[option] = flag;
            return true;
        }
        bool Get(int option, int* value) override
        {
            *value = options[option] ? 1 : 0;
            return true;
        }
        std::map<int, bool> options;
    } cursorConfig;
    FakeOption options;
    void Set(bool on) override { screensaverCalls += on; }
    bool InEffect() override { return screensaverCalls > 0; }

    std::map<int, std::string> names{{0, "BGM"}, {1, ""}};
    std::map<int, int> volumes{{0, 80}}, settings;
    std::map<int, bool> muted;
    bool fullScreen = false, switchWorks = true;
    int toWindow = 0, screensaverCalls = 0;
};

} // namespace testsupport
