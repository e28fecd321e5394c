#pragma once
// Shared set-up of the parts engine tests: a main system with a game view and
// a script machine whose error box keeps what it is shown, the components the
// engine takes at initialisation, an input engine fed frame by frame, and a
// script int array over a vector.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/interfaces/error_msg_box.h"
#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/parts_input.h"
#include "base/interfaces/parts_sound.h"
#include "base/interfaces/vm.h"
#include "base/interfaces/vm_array.h"
#include "parts/core/gui_engine.h"
#include "startup/ini_file.h"

namespace partstest {

// Registered as the program's main system while it lives.
class PartsMainSystem final : public IMainSystem {
public:
    explicit PartsMainSystem(int width = 1024, int height = 768);
    ~PartsMainSystem() override;
    void* QueryInterface(const GUID& id) override;

    int width;
    int height;
    std::vector<std::string> scriptErrors; // UTF-8
    startup::CIniFile settings;            // the start-up settings, answered while answersSettings
    bool answersSettings = true;

private:
    struct Window final : IMainWindow2 {
        explicit Window(PartsMainSystem& s) : s_(s) {}
        void* GetHWND() override { return nullptr; }
        bool ResetPlacement() override { return true; }
        bool IsActive() override { return true; }
        bool Present() override { return true; }
        int GetViewWidth() override { return s_.width; }
        int GetViewHeight() override { return s_.height; }
        int GetBaseClientWidth() override { return s_.width; }
        int GetBaseClientHeight() override { return s_.height; }
        PartsMainSystem& s_;
    };
    struct ErrorBox final : IErrorMsgBox {
        explicit ErrorBox(PartsMainSystem& s) : s_(s) {}
        bool Show(const char* text) override;
        PartsMainSystem& s_;
    };
    struct VM final : IVM {
        explicit VM(PartsMainSystem& s) : box_(s) {}
        int AddRef() override { return 1; }
        int Release() override { return 1; }
        bool Init(IMainSystem*, IInitMainSystem*) override { return true; }
        bool Run() override { return true; }
        void* QueryInterface(const GUID* id) override;
        int Reserved(int) override { return 0; }
        ErrorBox box_;
    };
    Window window_{*this};
    VM vm_{*this};
};

// One frame of input.
struct InputFrame {
    int x = 0;
    int y = 0;
    bool inside = true; // the cursor is in the client area
    std::set<int> keys; // virtual keys down (1 left, 2 right, 4 middle)
    int wheelFirst = 0;
    int wheelSecond = 0;
};

class FakePartsInput final : public partsengine::IPartsInput {
public:
    FakePartsInput() { partsengine::CIbisInputWrapper::SetInput(this); }
    ~FakePartsInput() { partsengine::CIbisInputWrapper::SetInput(nullptr); }
    bool IsReady() override { return true; }
    bool IsWindowActive() override { return active; }
    bool GetCursorPos(int& x, int& y) override
    {
        x = frame.x;
        y = frame.y;
        return frame.inside;
    }
    bool IsKeyDown(int key) override { return frame.keys.count(key) != 0; }
    void GetWheel(int& first, int& second) override
    {
        first = frame.wheelFirst;
        second = frame.wheelSecond;
    }

    InputFrame frame;
    bool active = true;
};

// Effect channels that keep what they are asked: the sound each channel
// holds, the channels playing (until a test stops them) and every play.
class FakePartsSoundChannels final : public partsengine::IPartsSoundChannels {
public:
    FakePartsSoundChannels();
    ~FakePartsSoundChannels();
    bool LoadSound(int channel, int soundNumber) override;
    bool Play(int channel) override;
    bool IsPlaying(int channel) override { return playing.count(channel) != 0; }
    bool Stop(int channel) override;
    void DeleteChannel(int channel) override;

    std::map<int, int> loaded; // channel -> sound number
    std::set<int> playing;     // channels
    std::vector<int> played;   // sound numbers, in order
    std::set<int> refused;     // sound numbers that do not load
    // A millisecond clock for the sound managers: each read is a second later.
    static std::uint32_t SteppingClock();
};

// A script int array over a vector.
class IntArray final : public IVMArray {
public:
    IntArray() = default;
    explicit IntArray(std::vector<int> v) : values(std::move(v)) {}
    int GetType() override { return 10; }
    const char* GetStructName() override { return ""; }
    int GetNumof() override { return int(values.size()); }
    int GetRank() override { return 1; }
    int* GetIntPointer(int i) override { return In(i) ? &values[std::size_t(i)] : nullptr; }
    float* GetFloatPointer(int) override { return nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int i, int v) override { return In(i) ? (values[std::size_t(i)] = v, true) : false; }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    bool Alloc(const int* dims, int count) override
    {
        if (count != 1 || dims[0] < 0)
            return false;
        values.assign(std::size_t(dims[0]), 0);
        return true;
    }
    bool Realloc(const int* dims, int count) override { return Alloc(dims, count); }
    bool Free() override
    {
        values.clear();
        return true;
    }
    std::vector<int> values;

private:
    bool In(int i) const { return i >= 0 && std::size_t(i) < values.size(); }
};

// An initialised engine over the real surface factory, Graph and archive
// components, with the recording sprite engine reset and the fake input and
// sound channels installed.
class EngineHarness {
public:
    EngineHarness();
    ~EngineHarness();
    partsengine::CGUIEngine& engine() { return *engine_; }
    partsengine::CGUIControllerStack& stack() { return engine_->Stack(); }
    // Runs one frame with this input.
    void Frame(const InputFrame& frame, int elapsed = 16, bool messageWindow = true);
    // Pops every queued message: "part:type(a,b,...)".
    std::vector<std::string> Drain();
    // A plain part with a CG of w x h at (x, y), clickable unless said otherwise.
    partsengine::CGUIComponent* MakeCGPart(int number, float x, float y, int w, int h, bool clickable = true);

    PartsMainSystem main;
    FakePartsInput input;
    FakePartsSoundChannels sounds;

private:
    partsengine::CGUIEngine* engine_ = nullptr;
};

} // namespace partstest
