// The parts save image: the int-array container, whole-state and single-part
// round trips, and damaged images.
#include <gtest/gtest.h>

#include "base/zlib/deflate.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_sprite.h"
#include "render/sprites/sprite.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/message_capture.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

constexpr int kFirst = CGUIControllerStack::kFirstAutomaticNumber;

// A failed pack is only recorded by EXPECT_TRUE, and whatever elements holds is still returned, so
// the calling test goes on with it.
std::vector<std::int32_t> Pack(const std::vector<unsigned char>& bytes)
{
    std::vector<std::int32_t> elements;
    EXPECT_TRUE(PackImageToIntArray(bytes, elements));
    return elements;
}

TEST(Container, SizeFirstThenTheZlibStreamFourBytesToAnElement)
{
    // Seven shares no factor with 256, so the pattern runs through all 256 byte values before it
    // repeats; index 37 gives 259, stored as 3. A byte lost, doubled or moved in the round trip
    // changes the vector.
    std::vector<unsigned char> bytes(1000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    const std::vector<std::int32_t> elements = Pack(bytes);
    EXPECT_EQ(elements[0], 1000);
    // Bytes fill an element from its low end: 78 lands in bits 0 to 7 and 9C in bits 8 to 15, so
    // the low half reads 0x9C78.
    EXPECT_EQ(elements[1] & 0xFFFF, 0x9C78); // the zlib header 78 9C
    std::vector<unsigned char> back;
    ASSERT_TRUE(UnpackImageFromIntArray(elements, back));
    EXPECT_EQ(back, bytes);

    testsupport::FakeArray<int> array({5, 6, 7});
    // Empty input still counts as success, so the return value alone does not tell a caller that
    // the array was filled.
    EXPECT_TRUE(PackImageToIntArray(std::vector<unsigned char>{}, &array)); // empty: untouched
    EXPECT_EQ(array.values, (std::vector<int>{5, 6, 7}));
}

TEST(Container, DamagedArraysAreRefused)
{
    const std::vector<std::int32_t> good = Pack(std::vector<unsigned char>(64, 'a'));
    struct Case {
        const char* what;
        std::vector<std::int32_t> elements;
    };
    std::vector<Case> cases = {{"empty", {}}, {"size only", {64}}};
    // Swaps element 0 and leaves the compressed stream intact, so a refusal can come from nothing
    // but the size not fitting the stream.
    auto withSize = [&](std::int32_t size) {
        std::vector<std::int32_t> e = good;
        e[0] = size;
        return e;
    };
    cases.push_back({"negative size", withSize(-1)});
    // Deflate shrinks data by a factor of roughly a thousand at best, so a stream this short
    // cannot hold 2147483647 bytes.
    cases.push_back({"size beyond what the stream can hold", withSize(0x7FFFFFFF)});
    // The stream unpacks to exactly 64 bytes. 65 and 63 are one off on either side, so the stored
    // size has to match and is not treated as an upper limit.
    cases.push_back({"size larger than the image", withSize(65)});
    cases.push_back({"size smaller than the image", withSize(63)});
    // A zlib stream ends in its Adler-32 checksum, so dropping the last element takes away the
    // tail that the data is checked against.
    std::vector<std::int32_t> cut = good;
    cut.pop_back();
    cases.push_back({"stream cut short", cut});
    for (const Case& c : cases) {
        // The output starts with known bytes because a refusal must also leave the caller's vector
        // as it was.
        std::vector<unsigned char> out = {1, 2, 3};
        EXPECT_FALSE(UnpackImageFromIntArray(c.elements, out)) << c.what;
        EXPECT_EQ(out, (std::vector<unsigned char>{1, 2, 3})) << c.what;
    }
}

TEST(SaveImage, WholeStateRoundTrip)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    CGUIEngine& e = h.engine();
    // Goes through the root's own list, so part 1 lands in the root. The parts looked up through
    // the stack below land in stacked layers.
    s.GetRoot()->Parts().GetComponent(1)->Model().tag = 11;
    CGUIComponent* parent = h.MakeCGPart(5, 10, 20, 8, 8);
    parent->Model().tag = 55;
    CGUIComponent* child = s.FindComponent(6);
    child->SetParent(5);
    child->MakeWidgetView(kCheckBoxView)->SetChecked(true);
    CGUIComponent* automatic = s.CreateComponent();
    const int automaticNumber = automatic->GetNumber();
    s.PushLayer(s.AllocateNumber(), -1);
    const int topId = s.Layers().back()->GetId();
    s.FindComponent(7)->Model().x = 3.5f;
    // Makes the bottom layer current while another lies on top of it, so a load that simply took
    // the last layer as current would fail the id check below.
    s.SelectCurrentLayer(s.Layers().front()->GetId());
    s.ActivateInput();
    s.FindComponent(5)->OnEvent(nullptr, MakeEvent(kClick, 1, 2, 1));
    s.FindComponent(5)->SetAlphaClipperNumber(9);
    s.backgroundPressSound = 77;
    // The shake ends at 1000 and gives the length checked below; the sound is due at 500. Stepping
    // to 100 leaves the motion under way with the sound still ahead when the state is saved.
    e.AddShake(4, 4, 0, 1000);
    e.AddMotionSound(3, 500);
    e.BeginMotion();
    e.SetMotionStep(100, false);
    h.Frame({});
    e.Activities().Add("walk");

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(e.SaveAll(SaveMode::All, saved));
    // Ids and the message count are noted before Clear. After it each part is looked up again by
    // number, and the pointers parent, child and automatic are not used.
    const int currentId = s.GetCurrent()->GetId();
    const int rootId = s.GetRoot()->GetId();
    const std::size_t messages = e.Messages().Size();

    e.Clear();
    e.Stack().EnsureRoot();
    ASSERT_TRUE(e.LoadAll(saved));
    // EnsureRoot has just made a root, so equality here shows that the load puts the saved id back
    // over it.
    EXPECT_EQ(s.GetRoot()->GetId(), rootId);
    ASSERT_EQ(s.Layers().size(), 2u);
    EXPECT_EQ(s.Layers().back()->GetId(), topId);
    EXPECT_EQ(s.GetCurrent()->GetId(), currentId);
    EXPECT_TRUE(s.GetCurrent()->IsInputActive());
    EXPECT_EQ(s.backgroundPressSound, 77);
    // One part was given clipper 9, so the count must be 1 after the load: neither lost nor
    // counted twice.
    EXPECT_EQ(s.AlphaClippers().GetCount(9), 1);
    EXPECT_EQ(s.FindComponent(1)->Model().tag, 11);
    EXPECT_EQ(s.FindComponent(7)->Model().x, 3.5f);
    CGUIComponent* loadedChild = s.FindComponent(6);
    EXPECT_EQ(loadedChild->GetParent(), s.FindComponent(5));
    EXPECT_TRUE(loadedChild->GetWidgetView()->model.checked);
    EXPECT_EQ(s.FindComponent(5)->GetPartsView()->GetCGName(2), "cg8x8");
    EXPECT_EQ(e.Messages().Size(), messages);
    EXPECT_EQ(e.Messages().GetFrontPartNumber(), 6); // the check box's change came first
    EXPECT_EQ(e.Messages().GetFrontType(), 22);
    EXPECT_TRUE(e.playing);
    EXPECT_EQ(e.time, 100);
    EXPECT_EQ(e.length, 1000);
    EXPECT_EQ(e.Activities().Names(), (std::vector<std::string>{"walk"}));
    // Numbers in use stay in use.
    EXPECT_TRUE(s.IsComponentExists(automaticNumber));
    for (int i = 0; i < 4; ++i) {
        // Layer ids and part numbers are drawn from the same pool, so a new number must avoid the
        // layers and the root as well as the automatic part.
        const int n = s.AllocateNumber();
        EXPECT_NE(n, automaticNumber);
        EXPECT_NE(n, topId);
        EXPECT_NE(n, rootId);
    }
    // The motion sound still to come plays once.
    h.Frame({});
    for (int i = 0; i < 5; ++i)
        h.Frame({});
    // Six frames run after the load and carry the motion past 500. The exact list also fails if
    // the sound is started again in a later frame.
    EXPECT_EQ(h.sounds.played, (std::vector<int>{3}));
}

TEST(SaveImage, ShownOnlyDropsHiddenPartsButKeepsMessageWindowOnes)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    s.FindComponent(1)->Model().show = false;
    // Part 2 is not hidden itself. It is dropped because its parent, part 1, is.
    s.FindComponent(2)->SetParent(1);
    s.FindComponent(3)->Model().messageWindowLink = true;
    s.FindComponent(4)->Model().saveFlag = false;
    s.FindComponent(8);
    // Written straight into the model, so 8 names 4 as a child although 4 itself was never given a
    // parent.
    s.FindComponent(8)->Model().children = {4};
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SaveAll(SaveMode::ShownOnly, saved));
    // Loads over the live stack without a Clear, so parts 1 and 2, which still exist at this
    // point, have to be removed by the load.
    ASSERT_TRUE(h.engine().LoadAll(saved));
    // Existence is asked with IsComponentExists because FindComponent on the stack makes a part
    // that is not there, which would hide the result.
    EXPECT_FALSE(s.IsComponentExists(1));
    EXPECT_FALSE(s.IsComponentExists(2));
    EXPECT_TRUE(s.IsComponentExists(3));
    // Part 4 was not saved; its number in 8's children makes an empty part again.
    ASSERT_TRUE(s.IsComponentExists(4));
    EXPECT_EQ(s.FindComponent(4)->GetParent(), s.FindComponent(8));
}

TEST(SaveImage, SinglePartKeepsItsLinks)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    CGUIComponent* part = h.MakeCGPart(3, 1, 2, 4, 4);
    part->SetParent(9);
    part->Model().tag = 33;
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SavePart(3, saved));
    // The record is loaded under another number, so part 4 becomes a copy of part 3 and both stay
    // in the stack. The parent is kept as the number 9.
    ASSERT_TRUE(h.engine().LoadPart(4, saved));
    CGUIComponent* copy = s.FindComponent(4);
    EXPECT_EQ(copy->Model().tag, 33);
    EXPECT_EQ(copy->Model().parent, 9);
    EXPECT_EQ(copy->GetPartsView()->GetCGName(1), "cg4x4");
    EXPECT_FALSE(h.engine().SavePart(0, saved));
    EXPECT_FALSE(h.engine().LoadPart(4, std::vector<std::int32_t>{1}));

    testsupport::FakeArray<int> array;
    ASSERT_TRUE(h.engine().SavePart(3, &array));
    ASSERT_TRUE(h.engine().LoadPart(5, &array));
    EXPECT_EQ(s.FindComponent(5)->Model().tag, 33);
    // The cast picks the script array overload; a null array is refused and not read.
    EXPECT_FALSE(h.engine().LoadPart(5, static_cast<IVMArray*>(nullptr)));
}

// A button view whose record fails half-way: its fields are written, then it reports failure.
class FailingSaveView final : public CGUIWidgetView {
public:
    explicit FailingSaveView(CGUIComponent* part) : CGUIWidgetView(part, kButtonView) {}
    int GetType() const override { return kButtonView; }
    // The base class writes its fields first and its result is ignored, so the image already holds
    // part of a record when false is returned. A saver that skips this part must also take those
    // bytes out again, or the records after it would be read from the wrong place.
    bool Save(fileimage::CFileImageMaker& image) const override
    {
        CGUIWidgetView::Save(image);
        return false;
    }
};

TEST(SaveImage, AFailingPartIsAbsentInShownOnlySavesOfStackedLayersAndFailsEverythingElse)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    s.FindComponent(7)->Model().tag = 70; // in the stacked layer the first lookup pushes
    CGUIComponent* failing = s.FindComponent(8);
    failing->SetView(new FailingSaveView(failing));
    // Part 9 is made after the failing part 8 and hangs under 7, so its tag and parent come back
    // right only if the half-written record does not disturb its neighbours.
    s.FindComponent(9)->Model().tag = 90;
    s.FindComponent(9)->SetParent(7);
    // The root follows a stricter rule than stacked layers, so the first half is meaningful only
    // while 8 is not in the root.
    ASSERT_EQ(s.GetRoot()->Parts().FindComponent(8), nullptr);

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SaveAll(SaveMode::ShownOnly, saved));
    ASSERT_TRUE(h.engine().LoadAll(saved));
    EXPECT_FALSE(s.IsComponentExists(8));
    EXPECT_EQ(s.FindComponent(7)->Model().tag, 70);
    EXPECT_EQ(s.FindComponent(9)->Model().tag, 90);
    EXPECT_EQ(s.FindComponent(9)->GetParent(), s.FindComponent(7));

    // Saving everything, or a failing part of the root layer, fails and leaves the array alone.
    for (bool inRoot : {false, true}) {
        // The load dropped 8, so the first round makes it again in the stacked layer and saves
        // with All. The second round adds another 8 to the root and uses ShownOnly, which forgives
        // the stacked one but not the root's.
        CGUIComponent* part = inRoot ? s.GetRoot()->Parts().GetComponent(8) : s.FindComponent(8);
        part->SetView(new FailingSaveView(part));
        std::vector<std::int32_t> kept = {1, 2};
        EXPECT_FALSE(h.engine().SaveAll(inRoot ? SaveMode::ShownOnly : SaveMode::All, kept)) << inRoot;
        EXPECT_EQ(kept, (std::vector<std::int32_t>{1, 2}));
        testsupport::FakeArray<int> array({3});
        EXPECT_FALSE(h.engine().SaveAll(SaveMode::All, &array));
        EXPECT_EQ(array.values, (std::vector<int>{3}));
    }
}

// The record of one part with its view type replaced.
std::vector<std::int32_t> PartWithViewType(partstest::EngineHarness& h, int type)
{
    // Writes the model and then the view type, the order in which a part's record begins, and
    // stops there. The load therefore gets as far as the type before it can object.
    CGUIComponent* part = h.stack().FindComponent(3);
    fileimage::CFileImageMaker image;
    part->Model().Save(image);
    image.WriteInt(type);
    return Pack(image.GetBuffer());
}

// A load asks about each CG once for a run of sprites showing it: the sizes
// and the missing CG must still be each sprite's own.
TEST(SaveImage, EachLoadedSpriteTakesItsOwnCGsSizeAndAMissingCGLeavesTheSlotEmpty)
{
    // The order mixes changes with runs: wide twice at indexes 3 and 4, gone twice at 5 and 6. An
    // answer kept from the previous sprite must be reused within a run and dropped at each change.
    const std::vector<std::string> names = {"wide", "tall", "gone", "wide", "wide", "gone", "gone", "tall"};
    std::vector<std::int32_t> saved;
    {
        // The saving engine ends with this block. The one that loads is new and is not given the
        // CG named gone, though the saved sprites still name it.
        partstest::EngineHarness h;
        h.AddCG("wide", 40, 10);
        h.AddCG("tall", 10, 40);
        h.AddCG("gone", 5, 5);
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(
                h.stack().FindComponent(int(i) + 1)->MakePartsView()->Parts().GetCGSprite(1)->SetCG(names[i], 0));
        ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    }
    partstest::EngineHarness h;
    h.AddCG("wide", 40, 10);
    h.AddCG("tall", 10, 40);
    ASSERT_TRUE(h.engine().LoadAll(saved));
    for (std::size_t i = 0; i < names.size(); ++i) {
        CCGSprite* sprite = h.stack().FindComponent(int(i) + 1)->GetPartsView()->Parts().GetCGSprite(1);
        if (names[i] == "gone") {
            EXPECT_EQ(sprite->GetCGName(), "") << i;
            EXPECT_TRUE(sprite->GetSpriteNumbers().empty()) << i;
            continue;
        }
        // The two sizes add up to 50, so the height follows from the width: 40 wide gives 10 high
        // and 10 wide gives 40 high.
        const int w = names[i] == "wide" ? 40 : 10;
        ASSERT_EQ(sprite->GetSpriteNumbers().size(), 1u) << i;
        const chipmunk::CSprite* made = h.Sprite(sprite->GetSpriteNumbers()[0]);
        ASSERT_NE(made, nullptr) << i;
        EXPECT_EQ(made->GetWidth(), w) << i;
        EXPECT_EQ(made->GetHeight(), 50 - w) << i;
        EXPECT_EQ(sprite->GetWidth(), w) << i;
        EXPECT_EQ(sprite->GetHeight(), 50 - w) << i;
    }
}

TEST(SaveImage, ViewTypeOutsideTheTenKindsFailsAndThePartKeepsAView)
{
    partstest::EngineHarness h;
    for (int type : {11, -1, 99}) {
        EXPECT_FALSE(h.engine().LoadPart(3, PartWithViewType(h, type))) << type;
        ASSERT_NE(h.stack().FindComponent(3)->GetView(), nullptr);
        EXPECT_EQ(h.stack().FindComponent(3)->GetViewType(), kPartsView);
    }
    // Runs a frame with the part as the failed loads left it, since a view that exists must also
    // survive an update.
    h.Frame({});
}

TEST(SaveImage, LoadFailingBeforeTheRootLeavesAFreshEmptyRoot)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    const int oldRoot = s.GetRoot()->GetId();
    s.FindComponent(4);
    // The engine fields and nothing else.
    fileimage::CFileImageMaker image;
    // These values and the zero counts after them let the engine fields read through as empty, so
    // the data runs out just where the root's record should start.
    image.WriteU8(0).WriteInt(0).WriteInt(0);
    for (int i = 0; i < 3; ++i)
        image.WriteU32(0).WriteU32(0);
    image.WriteU32(0).WriteU32(0);
    EXPECT_FALSE(h.engine().LoadAll(Pack(image.GetBuffer())));
    ASSERT_NE(s.GetRoot(), nullptr);
    // The old root is gone by the time the load fails, and its replacement takes a new automatic
    // number.
    EXPECT_NE(s.GetRoot()->GetId(), oldRoot);
    EXPECT_GE(s.GetRoot()->GetId(), kFirst);
    EXPECT_EQ(s.GetRoot()->Parts().Size(), 0u);
    EXPECT_FALSE(s.IsComponentExists(4));
    // FindComponent makes part 4 anew, so this must come after the check that it is gone. The
    // failed unpack further down then has a part to leave alone.
    EXPECT_NE(s.FindComponent(4), nullptr);
    h.Frame({});

    // A failed unpack changes nothing.
    EXPECT_FALSE(h.engine().LoadAll(std::vector<std::int32_t>{5}));
    EXPECT_TRUE(s.IsComponentExists(4));
}

TEST(SaveImage, HugeCountsFailWithoutReserving)
{
    partstest::EngineHarness h;
    fileimage::CFileImageMaker image;
    image.WriteU8(0).WriteInt(0).WriteInt(0);
    for (int i = 0; i < 3; ++i)
        image.WriteU32(0).WriteU32(0);
    // The count promises 2147483647 entries and the image ends right after it. Reserving room for
    // them before reading would ask for gigabytes; the load must fail on the lack of data instead.
    image.WriteU32(0x7FFFFFFF); // pushed times, none following
    EXPECT_FALSE(h.engine().LoadAll(Pack(image.GetBuffer())));
    EXPECT_NE(h.stack().GetRoot(), nullptr);
}

TEST(SaveImage, LoopingParentsAreCutAndTotalsStayFinite)
{
    // Declared before the harness, so it is destroyed after it and still catches boxes raised
    // while the engine shuts down.
    testsupport::MessageCapture boxes;
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // Parent numbers written straight into the models, as a damaged save would carry them.
    s.FindComponent(5)->Model().parent = 7;
    s.FindComponent(7)->Model().parent = 5;
    s.FindComponent(9)->Model().parent = 9;
    s.FindComponent(9)->Model().children = {9};
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    // Drops whatever was raised during setup and saving, so the count of two below is the load's
    // own: one for the ring of 5 and 7, one for 9.
    boxes.texts.clear();
    ASSERT_TRUE(h.engine().LoadAll(saved));
    EXPECT_EQ(boxes.texts.size(), 2u);
    CGUIComponent* p5 = s.FindComponent(5);
    CGUIComponent* p7 = s.FindComponent(7);
    CGUIComponent* p9 = s.FindComponent(9);
    // Cutting either link opens the ring, so the check accepts both outcomes.
    EXPECT_TRUE(p5->Model().parent == 0 || p7->Model().parent == 0);
    EXPECT_EQ(p9->Model().parent, 0);
    // Totals are gathered up the chain of parents and would not come to an end in a ring, so
    // getting a value back is itself part of the check.
    EXPECT_EQ(p5->GetTotalX(), 0.0f);
    EXPECT_EQ(p7->GetTotalZ(), 0);
    EXPECT_EQ(p9->GetTotalAlpha(), 255);
    h.Frame({});
}

TEST(SaveImage, AFarPartNumberDoesNotGrowTheNumberFlags)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // One flag per number up to this one would need two billion entries, so a number this far out
    // has to be tracked in another way.
    s.FindComponent(2000000000);
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h.engine().SaveAll(SaveMode::All, saved));
    ASSERT_TRUE(h.engine().LoadAll(saved));
    EXPECT_TRUE(s.IsNumberInUse(2000000000));
    const int next = s.AllocateNumber();
    // Automatic numbering must carry on near its start and not jump past the far number.
    EXPECT_LT(next, kFirst + 10);
    s.RemoveComponent(2000000000);
    EXPECT_FALSE(s.IsNumberInUse(2000000000));
}

} // namespace
} // namespace partsengine
