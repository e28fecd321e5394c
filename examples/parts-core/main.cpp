// parts-core: the parts engine driven from C++, without a script. CG parts in
// the root layer and in two stacked layers are hovered, pressed, dragged,
// dropped and focused, the screen shakes, and every queued message is printed.
// The input comes from a table replayed frame by frame; with --check <log> the
// program compares what it printed with a golden log and fails on a difference.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/interfaces/i_main_system.h"
#include "base/interfaces/i_window.h"
#include "base/interfaces/parts_input.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/core/gui_parts_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "render/graph.h"
#include "render/imaging_supplier.h"
#include "render/sact_engine.h"
#include "render/surface_factory.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/sprite_engine_fixture.h"

namespace {

using namespace partsengine;

// One frame of the replayed input.
struct Step {
    int x;
    int y;
    const char* keys;   // L left, R right button, E Enter
    const char* action; // what the program does before the frame
};

class TableInput final : public IPartsInput {
public:
    bool IsReady() override { return true; }
    bool IsWindowActive() override { return true; }
    bool GetCursorPos(int& x, int& y) override
    {
        x = x_;
        y = y_;
        return true;
    }
    bool IsKeyDown(int key) override { return keys_.count(key) != 0; }
    void GetWheel(int& first, int& second) override { first = second = 0; }
    void Set(const Step& step)
    {
        x_ = step.x;
        y_ = step.y;
        keys_.clear();
        for (const char* k = step.keys; *k; ++k)
            keys_.insert(*k == 'L' ? 1 : *k == 'R' ? 2 : 13);
    }

private:
    int x_ = 0;
    int y_ = 0;
    std::set<int> keys_;
};

const Step kSteps[] = {
    {0, 0, "", "layer B"},     // the button layer takes input
    {150, 420, "", ""},        // enter the button
    {150, 420, "L", ""},       // press: it takes the focus
    {150, 420, "", ""},        // release over it: a click
    {150, 420, "E", ""},       // a key on the focused button
    {150, 420, "", ""},        //
    {600, 600, "", ""},        // leave
    {600, 600, "", "layer A"}, // the card layer takes input
    {150, 150, "", ""},        // over the card
    {150, 150, "L", ""},       // grab it
    {200, 160, "L", ""},       // drag it
    {450, 160, "L", ""},       // over the slot
    {460, 170, "L", ""},       //
    {460, 170, "", ""},        // drop it there
    {460, 170, "L", ""},       // grab it again
    {520, 200, "L", ""},       //
    {520, 200, "LR", ""},      // the right button puts it back
    {520, 200, "", ""},        //
    {700, 500, "L", ""},       // a press on the background takes the focus
    {700, 500, "", "shake"},   // the screen shakes
    {700, 500, "", ""},        //
    {700, 500, "", ""},        //
    {700, 500, "", ""},        //
    {700, 500, "", ""},        //
};

// The CGs of the example, written into the sprite engine's archive at start.
const testsupport::SpriteEngineFixture::CG kCGs[] = {
    {"title", 1024, 32}, {"card", 100, 100}, {"slot", 120, 120}, {"button", 200, 50}};

CGUIComponent* MakeCGPart(CGUIComponentList& list, int number, const char* cg, float x, float y)
{
    CGUIComponent* part = list.GetComponent(number);
    part->Model().x = x;
    part->Model().y = y;
    CGUIPartsView* view = part->MakePartsView();
    for (int slot = 1; slot <= 3; ++slot)
        view->Parts().GetCGSprite(slot)->SetCG(cg, 0);
    view->SetClickable(true);
    return part;
}

std::string Describe(CGUIMessageList& messages)
{
    std::string out;
    while (!messages.Empty()) {
        out += "  part " + std::to_string(messages.GetFrontPartNumber()) + " message " +
            std::to_string(messages.GetFrontType()) + " (";
        for (int i = 0; i < messages.GetArgumentCount(); ++i)
            out += (i ? ", " : "") + std::to_string(messages.GetIntArgument(i));
        out += ")\n";
        messages.Pop();
    }
    return out;
}

std::string Run()
{
    std::ostringstream log;
    CGUIEngine& engine = *GetPartsEngine();
    CGUIControllerStack& stack = engine.Stack();
    TableInput input;
    CIbisInputWrapper::SetInput(&input);

    // The root layer: a title bar, always in front.
    MakeCGPart(stack.GetRoot()->Parts(), 1, "title", 0, 0)->Model().tag = 1;
    // Layer A: a draggable card and a slot to drop it on.
    stack.PushLayer(stack.AllocateNumber(), -1);
    CGUIController* layerA = stack.GetCurrent();
    CGUIComponent* card = MakeCGPart(layerA->Parts(), 10, "card", 100, 100);
    card->GetPartsView()->SetDraggable(true);
    card->Model().tag = 10;
    MakeCGPart(layerA->Parts(), 20, "slot", 400, 100)->Model().tag = 20;
    // Layer B: a button.
    stack.PushLayer(stack.AllocateNumber(), -1);
    CGUIController* layerB = stack.GetCurrent();
    MakeCGPart(layerB->Parts(), 30, "button", 100, 400)->Model().tag = 30;
    stack.ActivateInput();

    int frame = 0;
    for (const Step& step : kSteps) {
        const std::string action = step.action;
        if (action == "layer A")
            stack.SelectCurrentLayer(layerA->GetId());
        else if (action == "layer B")
            stack.SelectCurrentLayer(layerB->GetId());
        else if (action == "shake") {
            engine.AddShake(16, 8, 0, 64);
            engine.BeginMotion();
            engine.SetMotionStep(16, false);
        }
        input.Set(step);
        engine.Update(16, false, true);
        log << "frame " << frame++ << " at (" << step.x << ", " << step.y << ") keys [" << step.keys << "]";
        if (!action.empty())
            log << " " << action;
        log << "\n" << Describe(engine.Messages());
        if (engine.playing) {
            const chipmunk::CSactModel& sprites = GetChipmunkSpriteEngineComponent()->GetModel();
            log << "  screen offset (" << sprites.GetScreenOffsetX() << ", " << sprites.GetScreenOffsetY() << ")\n";
            if (!engine.IsMotionPlaying()) {
                engine.EndMotion();
                log << "  shake ended\n";
            }
        }
    }
    log << "card at (" << card->Model().x << ", " << card->Model().y << ")\n";
    CIbisInputWrapper::SetInput(nullptr);
    return log.str();
}

} // namespace

int main(int argc, char** argv)
{
    // The game view the parts see: 1024 x 768; every setting at its default.
    testsupport::FakeMainSystem mainSystem({guids::IMainWindow2, guids::IKelp0Ini2});
    mainSystem.viewWidth = mainSystem.clientWidth = 1024;
    mainSystem.viewHeight = mainSystem.clientHeight = 768;
    CreateMainSystemRegistry();
    RegisterMainSystemObject(&mainSystem);
    int status = 0;
    {
        testsupport::SpriteEngineFixture sprites(mainSystem);
        for (const auto& cg : kCGs)
            sprites.AddCG(cg);
        kPartsEngineComponent.create(ComponentContext{nullptr, &GetImagingSupplier()});
        if (!sprites.Start() || !GetPartsEngine()->Init()) {
            status = 1;
        } else {
            const std::string log = Run();
            std::fputs(log.c_str(), stdout);
            if (argc == 3 && std::string(argv[1]) == "--check") {
                std::ifstream in(argv[2], std::ios::binary);
                const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (golden != log) {
                    std::fprintf(stderr, "parts-core: the log differs from %s\n", argv[2]);
                    status = 1;
                }
            }
        }
        kPartsEngineComponent.release();
    }
    ReleaseMainSystemRegistry();
    return status;
}
