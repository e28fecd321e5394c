#pragma once
// The game window's tests' fixture: the game folder, home and fake script
// they share, and the main system over them; a developer window of the
// test's, and what the queue holds for a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/filesystem/base_folder.h"
#include "base/interfaces/i_window.h"
#include "base/usernotice/message_box.h"
#include "platform/fs/native_path.h"
#include "platform/ui/message_box.h"
#include "platform/window/window.h"
#include "startup/main_system.h"
#include "tests/support/fake_vm.h"
#include "tests/support/test_support.h"

namespace mainwindowtest {

namespace pw = platform::window;

inline void DrainQueue()
{
    pw::Message message;
    while (pw::PeekMessage(message)) {}
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrainQueue();
        // The script pumps messages until the window tells it to stop.
        script_.answersDebugMode = false;
        script_.run = [](IMainSystem* mainSystem) {
            auto* pump = static_cast<IWinMsg*>(mainSystem->QueryInterface(guids::IWinMsg));
            for (int frames = 0; frames < 1000 && pump->PumpMessages(); ++frames) {}
        };
        game_.Write("TobinStart.ini",
                    "GameName = \"Window\"\nBootName = \"MainWindowTest" + std::to_string(::getpid()) +
                        "\"\nVolumeValancer[0] = \"BGM\", 80\n");
        game_.Write("InstallInfo/SaveFolderSetting.ini", std::string("SFSF\0\0\0\0\2\0\0\0", 12));
        filesystem::SetBaseFolder(platform::fs::FromNativePath(game_.Path()));
    }
    void TearDown() override
    {
        platform::ui::SetMessageAnswerProvider({});
        // The game's name captions every message box: later tests get theirs back.
        usernotice::SetMessageCaption(caption_.c_str());
        DrainQueue();
    }

    testsupport::FakeVMScript script_;
    testsupport::ScopedFakeVM fakeVM_{script_};
    std::string SaveFile(const std::string& name) const { return game_.Join("SaveData/" + name); }
    void Answer(platform::ui::MessageAnswer answer)
    {
        platform::ui::SetMessageAnswerProvider([answer](const platform::ui::MessageBoxRequest&) { return answer; });
    }

    testsupport::TempFolder home_;
    testsupport::TempFolder game_;
    testsupport::ScopedEnv homeEnv_{"HOME", home_.Path()};
    testsupport::ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", home_.Path()};
    kelp0::CMainSystem mainSystem_;
    std::string caption_ = usernotice::GetMessageCaption();
};

// A developer window of the test's: notes the messages it receives.
inline pw::Handle DeveloperWindow(std::function<void(std::uint32_t message)> received)
{
    pw::CreateParams params;
    params.messageOnly = true;
    params.procedure = [received](pw::Handle w, std::uint32_t m, std::uintptr_t wp, std::intptr_t lp) {
        received(m);
        return pw::DefaultProcedure(w, m, wp, lp);
    };
    return pw::Create(params);
}

// The messages queued for a window, in the order the pump takes them.
inline std::vector<std::uint32_t> QueuedFor(pw::Handle window)
{
    std::vector<std::uint32_t> queued;
    pw::TakeQueuedMessages([&](const pw::Message& m) {
        if (m.window == window)
            queued.push_back(m.message);
        return pw::QueueScan::Leave;
    });
    return queued;
}

} // namespace mainwindowtest
