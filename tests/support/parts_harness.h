#pragma once
// Shared set-up of the parts engine tests: a main system with a game view and
// a script machine whose error box keeps what it is shown, the components the
// engine takes at initialisation, and an input engine fed frame by frame.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/interfaces/parts_input.h"
#include "base/interfaces/parts_sound.h"
#include "parts/engine/gui_engine.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/fake_text_input.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partstest {

// The fake main system as the parts engine asks it: a game view of width x
// height, the script machine's error box and the start-up settings (with the
// settings file's defaults). It is the program's main system while it lives.
class PartsMainSystem final : public testsupport::FakeMainSystem {
public:
    explicit PartsMainSystem(int width = 1024, int height = 768);
    ~PartsMainSystem() override;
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

// Text input of one frame, once the harness takes it (EngineHarness::UseTextInput):
// Shift-JIS text the IME commits before the frame (kept, as the window keeps
// typed bytes, only while collecting), the IME's composing flag and open
// candidate list, and a text put on the clipboard before the frame.
struct TextInputFrame {
    std::string committed;
    bool composing = false;
    bool candidates = false;
    std::optional<std::string> clipboard;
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
    // Memory sounds read as number -1; an empty block does not load.
    bool LoadFromMemory(int channel, const void* data, std::size_t size) override;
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

// An initialised engine over the real surface factory, Graph, archive, CG
// manager and sprite engine components, with the fake input and sound
// channels installed.
class EngineHarness {
public:
    EngineHarness();
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;
    partsengine::CGUIEngine& engine() { return *engine_; }
    partsengine::CGUIControllerStack& stack() { return engine_->Stack(); }
    // Runs one frame with this input.
    void Frame(const InputFrame& frame, int elapsed = 16, bool messageWindow = true);
    void Frame(const InputFrame& frame, const TextInputFrame& text, int elapsed = 16, bool messageWindow = true);
    // From now on the main system offers the text-input object (textInput)
    // and the Clipboard component stands, over the headless clipboard.
    void UseTextInput();
    // Pops every queued message: "part:type(a,b,...)".
    std::vector<std::string> Drain();
    // A plain part with a CG of w x h at (x, y), clickable unless said otherwise.
    partsengine::CGUIComponent* MakeCGPart(int number, float x, float y, int w, int h, bool clickable = true);
    // A CG of the archive from now on.
    void AddCG(const std::string& name, int w, int h);
    // The engine sprite of a number, or null.
    chipmunk::CSprite* Sprite(int number) { return sprites.Sprite(number); }
    // The engine sprite of a plain part's slot, or null.
    chipmunk::CSprite* SlotSprite(partsengine::CGUIComponent* part, int slot);
    // What the engines hold, for checks that something changed none of it:
    // the save image of every part, the part numbers and the sprite list.
    // read is false when the save or the sprite list failed; a test checks it
    // (benchmarks use the harness too, without gtest), and a snapshot read in
    // full never equals one that was not.
    struct Snapshot {
        std::vector<std::int32_t> image, numbers, sprites;
        bool read = false;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take();

    PartsMainSystem main;
    testsupport::SpriteEngineFixture sprites{main};
    FakePartsInput input;
    FakePartsSoundChannels sounds;
    testsupport::FakeTextInput textInput;

private:
    partsengine::CGUIEngine* engine_ = nullptr;
    bool textInputOn_ = false;
};

} // namespace partstest
