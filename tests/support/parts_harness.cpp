/*
 * Sets up a parts engine over fake surroundings and lets a test drive it frame by frame. The main
 * system fake registers itself for the engine to find, and the sound fake records loads and plays
 * instead of making sound. A test adds parts, feeds input through Frame, then reads the results
 * with Drain, SlotSprite or Take. Registries, components and the sound hook are global, so
 * constructors install them and destructors take them out again.
 */
#include "tests/support/parts_harness.h"

#include "base/interfaces/window_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/cg_sprite.h"
#include "platform/ui/clipboard.h"
#include "render/graph.h"
#include "render/imaging_supplier.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "services/libraries/clipboard.h"

namespace partstest {

PartsMainSystem::PartsMainSystem(int width, int height)
    : FakeMainSystem({guids::IMainWindow2, guids::IVM, guids::IKelp0Ini2})
{
    viewWidth = clientWidth = width;
    viewHeight = clientHeight = height;
    gameName = regName = "";
    codeName = "code.jab";
    // The registry has to exist before this object can be registered in it.
    CreateMainSystemRegistry();
    RegisterMainSystemObject(this);
}

PartsMainSystem::~PartsMainSystem() { ReleaseMainSystemRegistry(); }

// The hook holds one object, and the destructor clears it instead of restoring an earlier one, so
// two of these should not overlap.
FakePartsSoundChannels::FakePartsSoundChannels() { partsengine::SetPartsSoundChannels(this); }

FakePartsSoundChannels::~FakePartsSoundChannels() { partsengine::SetPartsSoundChannels(nullptr); }

bool FakePartsSoundChannels::LoadSound(int channel, int soundNumber)
{
    // A refused number changes nothing: the channel keeps its earlier sound and goes on playing if
    // it was.
    if (refused.count(soundNumber))
        return false;
    loaded[channel] = soundNumber;
    // A newly loaded sound is silent until Play is called, even if the channel was playing before.
    playing.erase(channel);
    return true;
}

bool FakePartsSoundChannels::LoadFromMemory(int channel, const void* data, std::size_t size)
{
    if (!data || size == 0)
        return false;
    // Sounds from memory have no number, so -1 stands for them here and in the `played` list.
    loaded[channel] = -1;
    playing.erase(channel);
    return true;
}

// Needs a loaded channel. Each successful call adds to `played`, even when the channel is already
// playing, so a test can count restarts.
bool FakePartsSoundChannels::Play(int channel)
{
    const auto it = loaded.find(channel);
    if (it == loaded.end())
        return false;
    playing.insert(channel);
    played.push_back(it->second);
    return true;
}

bool FakePartsSoundChannels::Stop(int channel)
{
    // Fails only for a channel with nothing loaded; stopping a loaded but silent one succeeds.
    if (!loaded.count(channel))
        return false;
    playing.erase(channel);
    return true;
}

void FakePartsSoundChannels::DeleteChannel(int channel)
{
    playing.erase(channel);
    loaded.erase(channel);
}

std::uint32_t FakePartsSoundChannels::SteppingClock()
{
    // Shared by the whole process and never reset: readings go 1000, 2000, 3000 and on across
    // tests, so only the differences between them mean anything.
    static std::uint32_t now = 0;
    return now += 1000;
}

EngineHarness::EngineHarness()
{
    // The sprite engine is started first, so it is running when the parts engine is created and
    // initialised.
    sprites.Start();
    kPartsEngineComponent.create(ComponentContext{nullptr, &GetImagingSupplier()});
    engine_ = GetPartsEngine();
    engine_->Init();
    engine_->Sounds().SetClock(&FakePartsSoundChannels::SteppingClock);
}

EngineHarness::~EngineHarness()
{
    kPartsEngineComponent.release();
    // The clipboard component exists only if UseTextInput made it.
    if (textInputOn_)
        kClipboardComponent.release();
}

void EngineHarness::UseTextInput()
{
    // A repeated call does nothing, so the component is created once and matches the single
    // release in the destructor.
    if (textInputOn_)
        return;
    textInputOn_ = true;
    main.Provide(guids::InputStringService, static_cast<IInputString*>(&textInput));
    kClipboardComponent.create({});
}

void EngineHarness::Frame(const InputFrame& frame, const TextInputFrame& text, int elapsed, bool messageWindow)
{
    // The text is put in place before the update so the engine meets it in this same frame;
    // without UseTextInput it is dropped. While collecting, "a", a newline and "b" add "ab". Bytes
    // are compared as unsigned because those of UTF-8 characters above ASCII would be negative in
    // a signed char and get lost.
    if (textInputOn_) {
        if (text.clipboard)
            platform::ui::SetClipboardText(*text.clipboard);
        textInput.composing = text.composing;
        textInput.candidates = text.candidates;
        // The window keeps printable bytes only, and only while collecting.
        for (const char c : text.committed)
            if (textInput.collecting && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
                textInput.typed += c;
    }
    Frame(frame, elapsed, messageWindow);
}

void EngineHarness::Frame(const InputFrame& frame, int elapsed, bool messageWindow)
{
    // Stored before Update, which is what runs the frame.
    input.frame = frame;
    engine_->Update(elapsed, false, messageWindow);
}

// Empties the queue, giving each message as part:type(arguments). Part 7, type 2 with the integer
// 5 and a true flag reads "7:2(5,1)".
std::vector<std::string> EngineHarness::Drain()
{
    std::vector<std::string> out;
    auto& messages = engine_->Messages();
    while (!messages.Empty()) {
        std::string text =
            std::to_string(messages.GetFrontPartNumber()) + ":" + std::to_string(messages.GetFrontType());
        text += "(";
        for (int i = 0; i < messages.GetArgumentCount(); ++i) {
            if (i)
                text += ",";
            // Type 3 is read as a bool and written as 0 or 1; every other type is read as an
            // integer.
            text += std::to_string(messages.GetArgumentType(i) == 3 ? int(messages.GetBoolArgument(i))
                                                                    : messages.GetIntArgument(i));
        }
        out.push_back(text + ")");
        // Popped last, since the calls above read the message at the front.
        messages.Pop();
    }
    return out;
}

partsengine::CGUIComponent* EngineHarness::MakeCGPart(int number, float x, float y, int w, int h, bool clickable)
{
    // Named after its size, so parts of equal size share one name: 32 by 16 gives "cg32x16".
    const std::string cg = "cg" + std::to_string(w) + "x" + std::to_string(h);
    AddCG(cg, w, h);
    partsengine::CGUIComponent* part = engine_->Stack().FindComponent(number);
    part->Model().x = x;
    part->Model().y = y;
    partsengine::CGUIPartsView* view = part->MakePartsView();
    // All three slots get the same picture.
    for (int slot = 1; slot <= 3; ++slot)
        view->Parts().GetCGSprite(slot)->SetCG(cg, 0);
    view->SetClickable(clickable);
    return part;
}

void EngineHarness::AddCG(const std::string& name, int w, int h)
{
    testsupport::SpriteEngineFixture::CG cg;
    cg.name = name;
    cg.width = w;
    cg.height = h;
    sprites.AddCG(cg);
}

// Goes from the part's own sprite for the slot, by its number, to the sprite engine's one. A
// missing part, view or slot sprite gives null.
chipmunk::CSprite* EngineHarness::SlotSprite(partsengine::CGUIComponent* part, int slot)
{
    partsengine::CGUIPartsView* view = part ? part->GetPartsView() : nullptr;
    partsengine::CSprite* sprite = view ? view->Parts().GetSprite(slot) : nullptr;
    return sprite ? Sprite(sprite->GetSpriteNumber()) : nullptr;
}

EngineHarness::Snapshot EngineHarness::Take()
{
    Snapshot s;
    const bool saved = engine_->SaveAll(partsengine::SaveMode::All, s.image);
    engine_->CollectAllComponentNumbers(s.numbers);
    int count = 0;
    const std::int32_t* list = nullptr;
    const bool listed = ChipmunkGetSpriteList(&count, &list);
    // The numbers are copied, so later sprite changes leave the snapshot as it was.
    if (list)
        s.sprites.assign(list, list + count);
    // True only if both the save and the sprite list succeeded; check it before comparing
    // snapshots.
    s.read = saved && listed;
    return s;
}

} // namespace partstest
