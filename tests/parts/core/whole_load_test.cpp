// A whole-state load keeps the parts it finds and re-reads them in place; what
// it leaves must be what a load into a new engine leaves, whatever the engine
// held before, and after a failed load what the same load leaves after every
// part was released.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/message_capture.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

using Builder = std::function<void(partstest::EngineHarness&)>;

// The keys are those held in that frame. A press is a frame with key 1 after one without it, and a
// release is the reverse.
partstest::InputFrame At(int x, int y, bool leftHeld = false)
{
    partstest::InputFrame frame;
    frame.x = x;
    frame.y = y;
    if (leftHeld)
        frame.keys = {1};
    return frame;
}

// The list decides which layer the part goes into, and a part already there is reused and given a
// plain view. Slots 1 to 3 share one CG and slot 0 is left alone. The view is returned so that
// callers can chain further settings.
CGUIPartsView* CGPart(CGUIComponentList& list, int number, float x, float y, const std::string& cg)
{
    CGUIComponent* part = list.GetComponent(number);
    part->Model().x = x;
    part->Model().y = y;
    CGUIPartsView* view = part->MakePartsView();
    view->SetClickable(true);
    for (int slot = 1; slot <= 3; ++slot)
        view->Parts().GetCGSprite(slot)->SetCG(cg, 0);
    return view;
}

// The saved scene: parts of every shape in the root and two stacked layers.
void BuildScene(partstest::EngineHarness& h)
{
    CGUIControllerStack& s = h.stack();
    CGUIComponentList& root = s.GetRoot()->Parts();
    CGPart(root, 1, 10, 10, "a")->SetStateSound(2, 7);
    root.GetComponent(2)->SetParent(1);
    root.GetComponent(2)->Model().marginLeft = 6;
    root.GetComponent(2)->Model().marginBottom = -3;
    root.GetComponent(2)->MakePartsView()->Parts().GetTextSprite(1)->SetText("text");
    s.PushLayer(s.AllocateNumber(), -1);
    CGUIComponentList& low = s.Layers().back()->Parts();
    // Take aims its pointer at 110,110, which lies inside this 16x16 picture at 100,100. Moving
    // the part or shrinking the CG would leave the later frames without a target.
    CGUIPartsView* big = CGPart(low, 5, 100, 100, "a");
    big->SetStateSound(3, 8);
    big->SetDraggable(true);
    CGPart(low, 6, 300, 100, "b")->GetComponent()->SetZ(3);
    low.GetComponent(7)->MakeWidgetView(kCheckBoxView)->SetChecked(true);
    low.GetComponent(8)->MakeWidgetView(kListBoxView)->InsertItem(0, "item");
    low.GetComponent(9)->SetCheckBoxLink(7);
    low.GetComponent(9)->SetAlphaClipperNumber(5);
    // Started but far from its end at 1000, so the image holds a motion in progress.
    low.GetComponent(9)->Model().AddMoveMotion(0, 0, 50, 50, 0, 1000, "");
    low.GetComponent(9)->Model().StartMotions();
    s.PushLayer(s.AllocateNumber(), -1);
    CGUIComponentList& top = s.Layers().back()->Parts();
    // Number 5 is used in the lower layer too. A load that matches kept parts by number alone
    // would mix the two up.
    CGPart(top, 5, 400, 300, "b");
    CGUIComponent* automatic = top.GetComponent(s.AllocateNumber());
    automatic->Model().tag = 42;
    // A part of every sprite kind, each with its own look.
    for (int kind = kCGSprite; kind <= kMovieSprite; ++kind) {
        // Adding 20 keeps these numbers clear of the parts 1 to 9 above.
        CGUIComponent* part = top.GetComponent(kind + 20);
        part->Model().x = float(kind * 10);
        part->Model().blendMode = kind;
        part->Model().addColor[0] = kind;
        // 1 + kind % 3 gives slot 1, 2 or 3, so the kinds are spread over the slots. Code that
        // fetches such a sprite later has to repeat the same sum, as the constructed picture below
        // does.
        part->MakePartsView()->Parts().SetSpriteType(kind, 1 + kind % 3);
    }
    // A constructed picture, built again from its steps by the load.
    CConstructionSprite* built = top.GetComponent(kConstructionSprite + 20)
                                     ->GetPartsView()
                                     ->Parts()
                                     .GetConstructionSprite(1 + kConstructionSprite % 3);
    built->AddCreateProcess(12, 8);
    built->AddRectangleProcess(0, 0, 12, 8, 255, 0, 0);
    built->Build();
    // A gauge and a numeral of many glyphs that draw.
    CHGaugeSprite* gauge = top.GetComponent(kHGaugeSprite + 20)->GetPartsView()->Parts().GetHGaugeSprite(1);
    gauge->SetCG("a");
    gauge->SetRate(1, 4);
    gauge->SetClipRect(1, 1, 12, 12);
    CNumeralSprite* numeral = top.GetComponent(kNumeralSprite + 20)->GetPartsView()->Parts().GetNumeralSprite(1);
    // A negative value with commas and a minimum of seven digits needs a sign and separators
    // besides its digits, so one numeral takes up many engine sprites.
    numeral->value = -12345;
    numeral->showComma = true;
    numeral->spacing = 1;
    numeral->showLeadingZeros = false;
    numeral->SetMinDigits(7);
    numeral->SetCGStrip("a", {2, 3, 1, 2, 2, 2, 2, 2, 2, 2, 1, 1});
    // Makes the lower of the two layers current, so the saved choice differs from the topmost
    // layer.
    s.SelectCurrentLayer(s.Layers().front()->GetId());
    s.ActivateInput();
    h.Frame({});
    // Queued messages go into the image as well.
    low.GetComponent(7)->GetWidgetView()->SetChecked(false);
}

// What a load leaves that a script or the screen can tell.
struct Snapshot {
    bool loaded = false;
    // The state saved again straight after the load. Comparing it element by element catches a
    // difference in any field that the image carries.
    std::vector<std::int32_t> image;
    std::vector<std::string> sprites;
    // Sounds held by the sound double. One left over from the prior state, or one not loaded
    // again, changes the map.
    std::map<int, int> channels;
    std::vector<std::string> messages;
    std::vector<std::string> spritesAfterFrames;
    // The next three automatic numbers. They differ if the load leaves numbers taken that should
    // be free, or the other way round.
    std::vector<int> numbers;
    std::vector<std::string> slots;
    std::vector<std::string> slotsAfterFrames;
};

// Uses EXPECT throughout, so one run reports each way in which two snapshots differ; what names
// the prior state in the output.
void ExpectSame(const Snapshot& got, const Snapshot& expected, const std::string& what)
{
    EXPECT_EQ(got.loaded, expected.loaded) << what;
    EXPECT_EQ(got.image, expected.image) << what;
    EXPECT_EQ(got.sprites, expected.sprites) << what;
    EXPECT_EQ(got.channels, expected.channels) << what;
    EXPECT_EQ(got.messages, expected.messages) << what;
    EXPECT_EQ(got.spritesAfterFrames, expected.spritesAfterFrames) << what;
    EXPECT_EQ(got.numbers, expected.numbers) << what;
    EXPECT_EQ(got.slots, expected.slots) << what;
    EXPECT_EQ(got.slotsAfterFrames, expected.slotsAfterFrames) << what;
}

// Every plain part's state sprites: kind and the settings they were given.
std::vector<std::string> Slots(partstest::EngineHarness& h)
{
    // The root goes first and the stacked layers follow from bottom to top, so a part in the wrong
    // layer shows up as a line in another place.
    std::vector<CGUIController*> layers{h.stack().GetRoot()};
    layers.insert(layers.end(), h.stack().Layers().begin(), h.stack().Layers().end());
    std::vector<std::string> out;
    for (CGUIController* layer : layers)
        for (CGUIComponent* part : layer->Parts().DrawOrder()) {
            CGUIPartsView* view = part->GetPartsView();
            // Parts with a widget view have no state sprites and give no lines.
            if (!view)
                continue;
            for (int slot = 0; slot < 4; ++slot) {
                const CSprite* sprite = view->Parts().GetSprite(slot);
                const CSprite::Settings& c = sprite->GetSettings();
                // A line for part 5, slot 1 starts with 5/1 and then the kind. Flags such as dirty
                // and shown are written only when set, and the floats below come out with six
                // decimals.
                std::string line = std::to_string(part->GetNumber()) + "/" + std::to_string(slot) + " kind " +
                    std::to_string(sprite->GetType()) + (sprite->IsDirty() ? " dirty" : "") + " z" +
                    std::to_string(c.z) + (c.shown ? " shown" : "") + " a" + std::to_string(c.alpha) + " type" +
                    std::to_string(c.drawType) + " clip" + std::to_string(c.alphaClipper) + " tex" +
                    std::to_string(c.textureOption) + (c.textureFlag ? "+" : "");
                for (int v : c.addColor)
                    line += " " + std::to_string(v);
                for (int v : c.multiplyColor)
                    line += " " + std::to_string(v);
                for (float v : c.transform)
                    line += " " + std::to_string(v);
                out.push_back(line);
            }
        }
    return out;
}

// Each engine compared here needs the same CGs before anything is built or loaded. BuildScene uses
// a and b but not c, so a 4x4 picture after a load points to something left from a prior state.
void AddCGs(partstest::EngineHarness& h)
{
    h.AddCG("a", 16, 16);
    h.AddCG("b", 8, 4);
    h.AddCG("c", 4, 4);
}

// The engine sprites, by number; the CGs are told apart by their sizes.
std::vector<std::string> Sprites(partstest::EngineHarness& h)
{
    std::vector<std::string> out;
    // The engine's sprite numbers are part of the text, so a load must also hand out the same
    // numbers as one into a new engine, not just make sprites that look alike.
    for (int n : h.sprites.Engine().RefreshSpriteList()) {
        const chipmunk::CSprite* s = h.Sprite(n);
        out.push_back(std::to_string(n) + " " + std::to_string(s->GetWidth()) + "x" + std::to_string(s->GetHeight()) +
                      " at " + std::to_string(s->x) + "," + std::to_string(s->y) + " z" + std::to_string(s->z) +
                      (s->show ? " shown" : " hidden") + " a" + std::to_string(s->alpha) +
                      (s->transformed ? " projected" : ""));
    }
    return out;
}

Snapshot Take(partstest::EngineHarness& h, bool loaded)
{
    Snapshot shot;
    shot.loaded = loaded;
    // Comes before the frames, which change the state. It must also succeed after a failed load,
    // because whatever such a load leaves has to be a state that can be saved.
    EXPECT_TRUE(h.engine().SaveAll(SaveMode::All, shot.image));
    shot.sprites = Sprites(h);
    shot.slots = Slots(h);
    shot.channels = h.sounds.loaded;
    // Input over the first layer's big part: hover, press, drag, release.
    h.Frame({});
    h.Frame(At(110, 110));
    h.Frame(At(110, 110, true));
    // The pointer moves by 20,30 with the key still held, which drags part 5, set draggable by
    // BuildScene. The next frame lets go at the same spot.
    h.Frame(At(130, 140, true));
    h.Frame(At(130, 140));
    h.engine().Stack().ActivateInput();
    h.Frame(At(410, 305));
    // Drained after the last frame, so the list holds the messages restored by the load followed
    // by those the input caused. A wrong order between them shows up too.
    shot.messages = h.Drain();
    shot.spritesAfterFrames = Sprites(h);
    shot.slotsAfterFrames = Slots(h);
    // Allocating takes numbers out of the pool, so it is left until the rest has been recorded.
    for (int i = 0; i < 3; ++i)
        shot.numbers.push_back(h.engine().Stack().AllocateNumber());
    return shot;
}

// Builds the prior state in a new engine, then loads.
Snapshot LoadAfter(const Builder& prior, const std::vector<std::int32_t>& saved, bool releaseFirst = false)
{
    partstest::EngineHarness h;
    AddCGs(h);
    // A null builder means the load goes into an engine that has held nothing but its CGs.
    if (prior)
        prior(h);
    // Gives the reference for failed loads: sprites and parts are released first, so the load
    // finds nothing it could keep.
    if (releaseFirst) {
        h.engine().Sprites().ClearSprites();
        h.engine().Clear();
    }
    // The result is recorded and not asserted, because cut images are expected to fail here.
    const bool loaded = h.engine().LoadAll(saved);
    return Take(h, loaded);
}

std::vector<std::int32_t> SavedScene()
{
    partstest::EngineHarness h;
    AddCGs(h);
    BuildScene(h);
    std::vector<std::int32_t> saved;
    EXPECT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    // The engine that built the scene ends here. Only the packed numbers go on, so later engines
    // share nothing else with it.
    return saved;
}

// The image cut after that many bytes.
std::vector<std::int32_t> Cut(const std::vector<std::int32_t>& saved, std::size_t keep)
{
    std::vector<unsigned char> bytes;
    // Unpacks, cuts and packs again, so the size and stream still agree and the container is
    // accepted. Cutting the packed array itself would fail in the unpack, which changes nothing,
    // and would not reach the reading of parts.
    EXPECT_TRUE(UnpackImageFromIntArray(saved, bytes));
    // Without the min, a keep beyond the end would make resize add zero bytes to the image.
    bytes.resize(std::min(keep, bytes.size()));
    std::vector<std::int32_t> cut;
    EXPECT_TRUE(PackImageToIntArray(bytes, cut));
    return cut;
}

// Prior states: the same numbers in other shapes, more, fewer, held sounds.
std::vector<std::pair<const char*, Builder>> PriorStates(const std::vector<std::int32_t>& saved)
{
    return {
        {"empty", nullptr},
        {"the same scene", BuildScene},
        {"the same scene, used",
         [](partstest::EngineHarness& h) {
             BuildScene(h);
             // Focus, hover and a press on parts the load will keep.
             h.Frame(At(110, 110));
             // The press is let go over part 1, not over the part it began on, so the engine has
             // handled focus, hover and a release before the load comes.
             h.Frame(At(110, 110, true));
             h.Frame(At(12, 12));
             // BuildScene touches neither of these two settings, so loading the same scene has to
             // set them right by itself.
             h.engine().Stack().FindComponent(1)->fadeTime = 5;
             h.engine().Stack().SetCGReductionSize(4);
         }},
        {"the same numbers in other kinds, trees and layers",
         [](partstest::EngineHarness& h) {
             CGUIControllerStack& s = h.stack();
             CGUIComponentList& root = s.GetRoot()->Parts();
             root.GetComponent(1)->MakeWidgetView(kButtonView);
             // Sounds 7 and 8 are the scene's own, here held by other parts and states. The load
             // must move them to their new owners without dropping or doubling them.
             CGPart(root, 5, 1, 1, "c")->SetStateSound(2, 8);
             root.GetComponent(5)->GetPartsView()->Parts().GetTextSprite(0)->SetText("old");
             root.GetComponent(6)->SetParent(5);
             root.GetComponent(7)->MakePartsView()->Parts().GetTextSprite(2)->SetText("old");
             root.GetComponent(7)->MakePartsView()->SetStateRestart(1, true);
             root.GetComponent(8)->Model().AddShakeMotion(4, 4, 0, 100);
             // The scene sets the left and bottom margins of part 2. These are other margins, so
             // they disappear only if the load also writes the values that are zero.
             root.GetComponent(1)->Model().marginTop = 9;
             root.GetComponent(2)->Model().marginRight = 5;
             root.GetComponent(8)->Model().PushMotions();
             s.PushLayer(s.AllocateNumber(), -1);
             CGPart(s.Layers().back()->Parts(), 2, 50, 50, "c")->SetStateSound(3, 7);
             s.Layers().back()->Parts().GetComponent(9)->MakeWidgetView(kVScrollbarView);
             s.Layers().back()->Parts().GetComponent(1)->SetAlphaClipperNumber(2);
             // The kinds' parts in other kinds, their sprites given other settings.
             s.PushLayer(s.AllocateNumber(), -1);
             for (int kind = kCGSprite; kind <= kMovieSprite; ++kind) {
                 CGUIPartsView* view = CGPart(s.Layers().back()->Parts(), kind + 20, 5, 5, "c");
                 for (int slot = 0; slot < 4; ++slot) {
                     // The modulo adds 0 to 11 to the first kind, and the slot shifts it, so the
                     // four slots of one part get four different kinds.
                     CSprite* sprite = view->Parts().SetSpriteType(kCGSprite + (kind + slot) % 12, slot);
                     // Odd values that Slots prints: a sprite kept without being reset would show
                     // z77, type7, clip3 or tex5+ in its line.
                     sprite->SetDrawType(7);
                     sprite->SetAlphaClipper(3);
                     sprite->SetAddColor(9, 9, 9);
                     sprite->SetMultiplyColor(1, 2, 3);
                     sprite->SetTextureOptions(5, true);
                     sprite->SetZ(77);
                     sprite->AdvanceTime(500);
                 }
             }
             h.Frame({});
         }},
        {"more parts and layers",
         [](partstest::EngineHarness& h) {
             BuildScene(h);
             CGUIControllerStack& s = h.stack();
             for (int i = 0; i < 4; ++i)
                 s.PushLayer(s.AllocateNumber(), -1);
             // BuildScene's two layers and the four pushed here make six, so n % 6 is a valid
             // index: 20 goes to layer 2, 23 to layer 5, 24 to layer 0. Fewer pushes would index
             // past the end.
             for (int n = 20; n < 60; ++n)
                 CGPart(s.Layers()[std::size_t(n % 6)]->Parts(), n, float(n), 0, "a");
             s.CreateComponent();
         }},
        {"fewer parts", [](partstest::EngineHarness& h) { CGPart(h.stack().GetRoot()->Parts(), 5, 0, 0, "a"); }},
        {"a numeral's and a gauge's engine sprites under the first numbers",
         [](partstest::EngineHarness& h) {
             CGUIComponentList& root = h.stack().GetRoot()->Parts();
             CNumeralSprite* n = root.GetComponent(kNumeralSprite + 20)->MakePartsView()->Parts().GetNumeralSprite(1);
             n->value = 987654321;
             n->SetCGStrip("b", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
             // The scene's gauge sits in slot 1, this one in slot 2, so both the slot and the
             // engine sprite numbers have to be given up by the load.
             root.GetComponent(kHGaugeSprite + 20)->MakePartsView()->Parts().GetHGaugeSprite(2)->SetCG("c");
             h.Frame({});
         }},
        {"a load that failed midway",
         [saved](partstest::EngineHarness& h) {
             BuildScene(h);
             // The builder holds its own copy of the image, so it does not depend on the caller's
             // vector. The cut must fall inside the image: if the scene shrank to 1500 bytes or
             // fewer, the load would succeed and this prior state would no longer be a failed one.
             EXPECT_FALSE(h.engine().LoadAll(Cut(saved, 1500)));
         }},
    };
}

TEST(WholeLoad, LeavesWhatALoadIntoANewEngineLeaves)
{
    testsupport::MessageCapture boxes;
    const std::vector<std::int32_t> saved = SavedScene();
    const Snapshot fresh = LoadAfter(nullptr, saved);
    ASSERT_TRUE(fresh.loaded);
    // Two empty lists compare equal, so these checks make sure that the reference has sprites,
    // sounds and messages worth comparing.
    ASSERT_FALSE(fresh.sprites.empty());
    ASSERT_FALSE(fresh.channels.empty());
    ASSERT_FALSE(fresh.messages.empty());
    // The first prior state is empty and repeats the reference run, which shows that two identical
    // runs give the same snapshot before the others are judged.
    for (const auto& [what, prior] : PriorStates(saved))
        ExpectSame(LoadAfter(prior, saved), fresh, what);
}

TEST(WholeLoad, AFailedLoadLeavesWhatItLeavesAfterEveryPartWasReleased)
{
    testsupport::MessageCapture boxes;
    const std::vector<std::int32_t> saved = SavedScene();
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(UnpackImageFromIntArray(saved, bytes));
    for (const auto& [what, prior] : PriorStates(saved))
        for (std::size_t keep : {std::size_t(40), bytes.size() / 3, bytes.size() / 2, bytes.size() * 4 / 5}) {
            // The cuts run from the first 40 bytes to four fifths of the image. With 3000 bytes
            // they would keep 40, 1000, 1500 and 2400, so the load stops at different depths.
            const std::vector<std::int32_t> cut = Cut(saved, keep);
            // The reference is built from the same prior state and the same cut, with the release
            // as the one difference, so a mismatch must come from parts that the load kept.
            const Snapshot released = LoadAfter(prior, cut, true);
            // A cut that still loaded would turn the comparison into one of two good loads, so the
            // test stops here.
            ASSERT_FALSE(released.loaded);
            ExpectSame(LoadAfter(prior, cut), released, what + std::string(", cut at ") + std::to_string(keep));
        }
}

} // namespace
} // namespace partsengine
