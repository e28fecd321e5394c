/*
 * Runs assembled scripts in a machine whose main system is a fake that tests can steer and
 * inspect. Machine assembles the source, attaches the fake, loads the debug header if a key is
 * given and only then starts the image. Tests run it with RunSteps or Run and look at the operand
 * stack, page texts, the fake's counters and the collected error output. MainProgram wraps a short
 * body into a complete program for it.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/interfaces/ide_wnd.h"
#include "base/interfaces/kelp0_ini.h"
#include "base/interfaces/kelpx_path.h"
#include "base/interfaces/main_system.h"
#include "base/interfaces/main_system_services.h"
#include "base/interfaces/main_system_tools.h"
#include "base/interfaces/window.h"
#include "tests/vm/flow/script_run.h"
#include "tools/qinasm/assembler.h"
#include "tools/qinasm/image_writer.h"
#include "vm/heap/page.h"
#include "vm/heap/page_manager.h"
#include "vm/image/debug_file.h"
#include "vm/jaffa_vm.h"

// A machine over an assembled image with the main system's member services faked.
namespace kelp3vm::systemrun {

// One object stands in for the main system and its services. The services are private bases, so
// the machine reaches them through QueryInterface, while tests use the public fields to set
// answers and read what was requested.
class FakeSystem : public IMainSystem,
                   IWinMsg2,
                   IWindow,
                   IShutdown,
                   IReset,
                   IIDEWnd,
                   IKelpxPath,
                   IKelp0Ini2,
                   ITimer,
                   IOpenWeb {
public:
    // Each cast picks the base that belongs to the id. The bases lie at different addresses inside
    // the object and a void pointer carries no type, so returning plain this would give the caller
    // the wrong one. Unknown ids get null.
    void* QueryInterface(const GUID& id) override
    {
        if (id == guids::IWinMsg2)
            return static_cast<IWinMsg2*>(this);
        if (id == guids::IWindow)
            return static_cast<IWindow*>(this);
        if (id == guids::IShutdown)
            return static_cast<IShutdown*>(this);
        if (id == guids::IReset)
            return static_cast<IReset*>(this);
        if (id == guids::IIDEWnd)
            return static_cast<IIDEWnd*>(this);
        if (id == guids::IKelpxPath)
            return static_cast<IKelpxPath*>(this);
        if (id == guids::IKelp0Ini2)
            return static_cast<IKelp0Ini2*>(this);
        if (id == guids::ITimer)
            return static_cast<ITimer*>(this);
        if (id == guids::IOpenWeb)
            return static_cast<IOpenWeb*>(this);
        return nullptr;
    }

    std::string userData = "/nonexistent";
    // Each pump calls this; its answer is the pump's (false: the window closed).
    std::function<bool(int pumpNumber)> onPump = [](int) { return true; };
    // Counters and records of what the script asked for. A close or reset is only counted, so the
    // test decides through onPump what happens next.
    int pumps = 0;
    int closes = 0;
    int resets = 0;
    bool active = true;
    unsigned time = 0;
    std::vector<std::string> opened;

private:
    // The count goes up before the call, so onPump sees 1 for the first pump.
    bool PumpMessages() override { return onPump(++pumps); }
    bool IsRunning() override { return true; }
    void* GetHWND() override { return nullptr; }
    bool ResetPlacement() override { return true; }
    bool IsActive() override { return active; }
    void RequestClose() override { ++closes; }
    void RequestReset() override { ++resets; }
    const char* GetBaseFolder() override { return userData.c_str(); }
    const char* GetGameFolder() override { return userData.c_str(); }
    const char* GetUserDataFolder() override { return userData.c_str(); }
    int GetIniFileVersion() override { return 1; }
    const char* GetGameName() override { return "Game Name"; }
    const char* GetRegName() override { return "Reg"; }
    const char* GetCodeName() override { return "Game.jab"; }
    const char* GetDLL() override { return ""; }
    const char* GetLoadDLL(int) override { return nullptr; }
    const char* GetSaveFolder() override { return "SaveData"; }
    unsigned GetTime() override { return time; }
    // A null address is recorded as an empty string, so the call still shows up in the list.
    void OpenAfterConnectionConfirm(const char* address) override { opened.push_back(address ? address : ""); }
    int OpenHtmlDocument(const char*) override { return 0; }
};

using scriptrun::Lines;

// The program "main main / func main int / <body>; PUSH 0; RETURN" with extra text before and after.
inline std::string MainProgram(const std::string& body, const std::string& head = "", const std::string& tail = "")
{
    // head lands between the main line and the function, tail after its end. The added PUSH 0 and
    // RETURN end main, so a body needs neither.
    return "main main\n" + head + "func main int\nlocal int l0\nlocal int l1\n" + Lines(body + "; PUSH 0; RETURN") +
        "end\n" + tail;
}

// Owns the fake, the image bytes and the machine. After a failed assembly or load, loaded stays
// false and the run methods execute nothing.
struct Machine {
    // debugKey: the key of a debug-information file paired with the image (the image gets it too); none when negative.
    explicit Machine(const std::string& source, int debugKey = -1)
    {
        qinasm::AssembleOutput out;
        std::string error;
        // A key of 0 counts as a key; only negative values mean none. The same number goes into
        // the image and the debug file so that they pair up.
        const std::string text = debugKey >= 0 ? "key " + std::to_string(debugKey) + "\n" + source : source;
        if (!qinasm::Assemble(text, out, error)) {
            ADD_FAILURE() << error << "\n" << text;
            return;
        }
        image = out.image;
        EXPECT_TRUE(vm->AttachSystemInterfaces(&system));
        if (debugKey >= 0) {
            const std::vector<unsigned char> header = qinasm::MakeDebugFile(debugKey);
            EXPECT_TRUE(vm->DebugFile().LoadHeader(header.data(), header.size()));
        }
        testing::internal::CaptureStderr();
        loaded = vm->InitFromImage(image.data(), image.size());
        Collect();
        EXPECT_TRUE(loaded) << errors;
    }
    // The machine is released in the destructor's body, before the members are destroyed, so
    // system and image are still alive while it shuts down.
    ~Machine() { vm->Release(); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Runs up to `steps` instructions (the run loop's way).
    void RunSteps(std::size_t steps = 100000)
    {
        testing::internal::CaptureStderr();
        if (loaded)
            vm->RunSteps(steps);
        Collect();
    }
    // Runs as the main system does, through the debug loop when it is entered.
    void Run()
    {
        testing::internal::CaptureStderr();
        if (loaded)
            vm->Run();
        Collect();
    }

    std::vector<std::int32_t> Stack() const { return vm->OperandStack().CopyUsed(); }
    std::string Text(std::int32_t page) const
    {
        // The length comes from the page, and a number without a page gives a marker text instead
        // of a crash.
        const CPage* p = vm->PageManager().GetPage(page);
        return p ? std::string(p->GetText(), static_cast<std::size_t>(p->GetTextLength())) : "<no page>";
    }
    // Searches everything collected since construction, not just the last run.
    bool Reported(const std::string& text) const { return errors.find(text) != std::string::npos; }

    FakeSystem system;
    CJaffaVM* vm = new CJaffaVM(nullptr);
    std::vector<unsigned char> image;
    bool loaded = false;
    std::string errors; // standard error (reports, message boxes), UTF-8

private:
    // Ends the capture that the caller began, so each CaptureStderr needs one call of this.
    // Carriage returns are dropped to let tests compare with plain line breaks, and a sanitizer
    // report in the output fails the test.
    void Collect()
    {
        errors += testing::internal::GetCapturedStderr();
        std::erase(errors, '\r');
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors; // UBSan
    }
};

using scriptrun::kMainEnded;

} // namespace kelp3vm::systemrun
