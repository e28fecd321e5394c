// The engine's layers: numbering, lookup, push and pop, input activation,
// draw order and the message queue.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>

#include "base/interfaces/i_graph.h"
#include "base/interfaces/surface.h"
#include "data/qvk_factory.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_view.h"
#include "parts/core/gui_widget_view.h"
#include "parts/sprites/cg_sprite.h"
#include "render/cg_manager.h"
#include "render/graph.h"
#include "render/imaging_supplier.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "render/surface_factory.h"
#include "tests/support/message_capture.h"
#include "tests/support/parts_harness.h"

namespace partsengine {
namespace {

// Expected numbers are written relative to this start, so the tests hold whatever its value is.
constexpr int kFirst = CGUIControllerStack::kFirstAutomaticNumber;

// Parts and layers draw from one pool of numbers. The root has kFirst, the bare allocation takes
// +1, the part +2 and its new layer +3. Removing the part frees +2, which is handed out again
// before the count goes on with +4.
TEST(Numbering, AutomaticNumbersStartAfterTheRootAndAreReusedLowestFirst)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    EXPECT_EQ(s.GetRoot()->GetId(), kFirst);
    EXPECT_EQ(s.AllocateNumber(), kFirst + 1);
    // The number comes first, then the first stacked layer that will hold the part.
    CGUIComponent* part = s.CreateComponent();
    EXPECT_EQ(part->GetNumber(), kFirst + 2);
    EXPECT_EQ(s.Layers().front()->GetId(), kFirst + 3);
    s.RemoveComponent(kFirst + 2);
    EXPECT_EQ(s.AllocateNumber(), kFirst + 2);
    EXPECT_EQ(s.AllocateNumber(), kFirst + 4);
}

TEST(Numbering, ManyReleasedNumbersComeBackLowestFirstThenTheCountGoesOn)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    std::vector<int> numbers;
    for (int i = 0; i < 3000; ++i)
        numbers.push_back(s.CreateComponent()->GetNumber());
    // The last part made has the highest number in use: the layer's number was taken right after
    // the first part's, so it lies below.
    const int top = numbers.back();
    // Released out of order, taken back in ascending order.
    std::vector<int> expected;
    // Index 2999 is the last part, so the top number itself is released too and must come back
    // before top + 1 is handed out.
    for (int i : {2500, 7, 1200, 8, 2999}) {
        s.RemoveComponent(numbers[std::size_t(i)]);
        expected.push_back(numbers[std::size_t(i)]);
    }
    // The five released numbers are expected in ascending order, followed by one number never used
    // before.
    std::sort(expected.begin(), expected.end());
    expected.push_back(top + 1);
    std::vector<int> got;
    for (std::size_t i = 0; i < expected.size(); ++i)
        got.push_back(s.AllocateNumber());
    EXPECT_EQ(got, expected);
}

// Three layers end up with a part 50 of their own, and each newly made one hides the one found
// before. GetComponent on a layer's list makes a missing part in that layer, while FindComponent
// on the stack searches the layers first and makes a part only when none has the number.
TEST(Lookup, RootFirstThenStackedLayersFromTheTop)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    CGUIComponent* inBottom = s.FindComponent(50); // pushes a first layer, current
    s.PushLayer(s.AllocateNumber(), -1);
    CGUIComponent* inTop = s.Layers().back()->Parts().GetComponent(50);
    EXPECT_NE(inBottom, inTop);
    EXPECT_EQ(s.FindComponent(50), inTop);
    CGUIComponent* inRoot = s.GetRoot()->Parts().GetComponent(50);
    EXPECT_EQ(s.FindComponent(50), inRoot);
    EXPECT_TRUE(s.IsComponentExists(50));
    // The existence check has to be used for 51, since asking the stack for the part would make
    // it.
    EXPECT_FALSE(s.IsComponentExists(51));
}

TEST(Lookup, PartsStayFoundThroughRemovalsAndReuse)
{
    // Dense, scattered and far numbers; removals in scattered order leave
    // holes amid the others, and numbers come back after removal.
    partstest::EngineHarness h;
    CGUIComponentList& list = h.stack().GetRoot()->Parts();
    std::map<int, CGUIComponent*> expected;
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run sees the same numbers. The
    // unsigned arithmetic wraps around by definition.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 3; ++round) {
        for (int i = 1; i <= 1500; ++i) {
            // A third of the numbers are scattered up to a thousand million, a third are small and
            // close together, and a third lie seven-fold spread beyond the automatic start: 3
            // draws a random number, 4 gives 4, and 5 gives kFirst + 35.
            const int number = i % 3 == 0 ? int(next() % 1000000000u) + 1 : i % 3 == 1 ? i : kFirst + i * 7;
            expected[number] = list.GetComponent(number);
        }
        for (int i = 0; i < 900; ++i) {
            auto it = expected.begin();
            std::advance(it, next() % expected.size());
            list.RemoveComponent(it->first);
            EXPECT_FALSE(list.IsComponentExists(it->first));
            // The erase comes last because the number is still read through the iterator above.
            expected.erase(it);
        }
        // Later rounds ask again for numbers that survived, so equal sizes show that no number was
        // stored twice.
        ASSERT_EQ(list.Size(), expected.size());
        for (const auto& [number, part] : expected) {
            ASSERT_EQ(list.FindComponent(number), part) << number;
            // GetComponent has to hand back the part already there instead of making a second one
            // under the same number.
            ASSERT_EQ(list.GetComponent(number), part) << number;
        }
    }
}

TEST(Lookup, NumbersFarAheadOfTheOthersAreFoundBeforeAndAfterTheOthersReachThem)
{
    // A number far past the ones in use is kept apart until the run of
    // numbers grows up to it; it is found, removed and made again throughout.
    partstest::EngineHarness h;
    CGUIComponentList& list = h.stack().GetRoot()->Parts();
    std::map<int, CGUIComponent*> expected;
    // Made before the small numbers, so 5000, 3001 and 70000 all start out far ahead of the run
    // that the loop below grows.
    for (int number : {5000, 3001, 70000, 1})
        expected[number] = list.GetComponent(number);
    // The run passes 3001 on its way and stops at 4500, short of 5000. One far number is thus
    // overtaken while two stay ahead to the end.
    for (int number = 2; number <= 4500; ++number) {
        if (!expected.count(number))
            expected[number] = list.GetComponent(number);
        // For 3001 this compares with the part made before the loop, so reaching its number must
        // not replace it.
        ASSERT_EQ(list.GetComponent(number), expected[number]) << number;
        if (number % 500 == 0) {
            ASSERT_EQ(list.FindComponent(5000), expected[5000]) << number;
            ASSERT_EQ(list.FindComponent(70000), expected[70000]) << number;
        }
    }
    // Removes one number of each kind: still ahead (5000 and 70000), from the dense run (2), and
    // overtaken by it (3001).
    for (int number : {5000, 2, 70000, 3001}) {
        list.RemoveComponent(number);
        EXPECT_EQ(list.FindComponent(number), nullptr) << number;
        expected.erase(number);
    }
    // Made a second time after its removal. Its neighbour 4999 was never made and must not be
    // found on account of it.
    expected[5000] = list.GetComponent(5000);
    EXPECT_EQ(list.FindComponent(4999), nullptr);
    ASSERT_EQ(list.Size(), expected.size());
    for (const auto& [number, part] : expected)
        ASSERT_EQ(list.FindComponent(number), part) << number;
    // Clearing must reach both the dense run and the numbers beyond it, such as the 5000 just made
    // again.
    list.RemoveAll();
    for (int number : {1, 3000, 5000})
        EXPECT_EQ(list.FindComponent(number), nullptr) << number;
}

// The harness starts with the root alone. The part goes into the newly pushed layer and not into
// the root.
TEST(Lookup, UnknownNumberWithoutLayersPushesOneAndMakesItCurrent)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    ASSERT_TRUE(s.Layers().empty());
    CGUIComponent* part = s.FindComponent(9);
    ASSERT_EQ(s.Layers().size(), 1u);
    EXPECT_EQ(s.GetCurrent(), s.Layers()[0]);
    EXPECT_TRUE(s.Layers()[0]->Parts().IsComponentExists(9));
    EXPECT_NE(part, nullptr);
}

// Zero and negative numbers are refused with a null result, so a caller has to be ready for null
// from FindComponent on the stack.
TEST(Lookup, InvalidNumbersAreScriptErrorsAndCreateNothing)
{
    partstest::EngineHarness h;
    for (int number : {0, -5}) {
        EXPECT_EQ(h.stack().FindComponent(number), nullptr);
        ASSERT_FALSE(h.main.scriptErrors.empty());
        EXPECT_EQ(h.main.scriptErrors.back(), "無効なパーツ番号【 " + std::to_string(number) + " 】です\n");
    }
    // One error per refused lookup, two in all.
    EXPECT_EQ(h.main.scriptErrors.size(), 2u);
}

// Every push with -1 here lands on top, giving 100, 200, 300. With 100 current, the unknown id 999
// places 150 right above 100, and the new layer becomes current.
TEST(Layers, PushPopAndSelect)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    s.PushLayer(100, -1);
    s.PushLayer(200, -1);
    s.PushLayer(300, -1);
    s.SelectCurrentLayer(100);
    s.PushLayerAbove(999, 150); // unknown id: above the current one
    std::vector<int> ids;
    for (auto* l : s.Layers())
        ids.push_back(l->GetId());
    EXPECT_EQ(ids, (std::vector<int>{100, 150, 200, 300}));
    EXPECT_EQ(s.GetCurrent()->GetId(), 150);

    // Selecting an unknown id is no request to keep the old choice: it clears the current layer,
    // which sets up the pop without one below.
    s.SelectCurrentLayer(12345); // nobody: none current
    EXPECT_EQ(s.GetCurrent(), nullptr);
    std::vector<std::int32_t> tags;
    // Marks a part in layer 300, so the tag reported by the pop proves which layer went.
    s.Layers().back()->Parts().GetComponent(7)->Model().tag = 70;
    s.PopLayer(-1, tags); // no current layer: the top goes
    EXPECT_EQ(tags, (std::vector<std::int32_t>{70}));
    EXPECT_EQ(s.Layers().size(), 3u);
    EXPECT_EQ(s.GetCurrent()->GetId(), 200); // the one just below the removed layer

    s.SelectCurrentLayer(s.GetRoot()->GetId());
    EXPECT_EQ(s.GetCurrent(), s.GetRoot());
    // Removes every stacked layer left. The stack must not stay empty, so the last removal brings
    // in a replacement with an automatic id and no parts.
    for (int id : {100, 150, 200})
        s.RemoveLayer(id, tags);
    ASSERT_EQ(s.Layers().size(), 1u); // popping the last one leaves a fresh one, current
    EXPECT_GE(s.Layers()[0]->GetId(), kFirst);
    EXPECT_EQ(s.GetCurrent(), s.Layers()[0]);
    EXPECT_EQ(s.Layers()[0]->Parts().Size(), 0u);
}

TEST(Layers, RemovingScriptPartsLeavesAutomaticOnesAndTheRoot)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // A part with a script-range number but in the root layer, made there directly; the number
    // alone does not decide what the removal takes.
    s.GetRoot()->Parts().GetComponent(3);
    s.FindComponent(4)->Model().tag = 40;
    s.FindComponent(2)->Model().tag = 20;
    CGUIComponent* automatic = s.CreateComponent();
    std::vector<std::int32_t> tags;
    s.RemoveScriptComponents(tags);
    // Part 4 was made before part 2, yet the tags come back as 20 and 40: the order is that of the
    // numbers, not of creation.
    EXPECT_EQ(tags, (std::vector<std::int32_t>{20, 40}));
    EXPECT_TRUE(s.IsComponentExists(3));
    EXPECT_TRUE(s.IsComponentExists(automatic->GetNumber()));
    EXPECT_FALSE(s.IsComponentExists(4));

    // Unlike the removal of script parts, this one empties the root layer too.
    s.RemoveAllComponents(tags);
    EXPECT_FALSE(s.IsComponentExists(3));
}

TEST(Layers, RemovingScriptPartsInOneGoCutsTheirLinksWithThePartsThatStay)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // Both take automatic numbers, which is what lets them outlast the removal.
    CGUIComponent* keptParent = s.CreateComponent();
    CGUIComponent* keptChild = s.CreateComponent();
    const int keptParentNumber = keptParent->GetNumber();
    for (int number = 1; number <= 300; ++number)
        s.FindComponent(number)->Model().tag = number * 10;
    // Links of three kinds: a removed child under a kept parent, a kept child under a removed
    // parent, and one between two removed parts.
    s.FindComponent(7)->SetParent(keptParentNumber);
    keptChild->SetParent(9);
    s.FindComponent(12)->SetParent(11);
    // A frame before the removal puts all the parts and links through an update, so the removal
    // has a settled draw order to clean up.
    h.Frame({});

    std::vector<std::int32_t> tags;
    s.RemoveScriptComponents(tags);
    // The tags are ten times the numbers, so 10 in front and 3000 at the back show ascending order
    // from 1 to 300.
    ASSERT_EQ(tags.size(), 300u);
    EXPECT_EQ(tags.front(), 10);
    EXPECT_EQ(tags.back(), 3000);
    EXPECT_FALSE(s.IsComponentExists(150));
    EXPECT_TRUE(keptParent->Model().children.empty());
    EXPECT_EQ(keptChild->Model().parent, 0);
    // Read before another frame runs: the list holds plain pointers, so the removed parts must be
    // gone from it at once, not only after the next update.
    const std::vector<CGUIComponent*>& order = s.GetCurrent()->Parts().DrawOrder();
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(s.GetCurrent()->Parts().Size(), 2u);
    // The numbers left are found, and new script parts come in as before.
    EXPECT_EQ(s.FindComponent(keptParentNumber), keptParent);
    // Number 5 was just removed, so this makes a new part under it, and the frame that follows
    // runs with old and new parts together.
    EXPECT_EQ(s.FindComponent(5)->GetNumber(), 5);
    h.Frame({});
}

TEST(Layers, ActivationCountNests)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // Called for its effect: the harness has no stacked layer yet, and the checks below read
    // Layers()[0].
    s.GetTopLayer();
    s.ActivateInput();
    s.ActivateInput();
    s.DeactivateInput();
    // Two activations less one leave a count of 1, so input stays on in the root and in the
    // stacked layer until the second deactivation.
    EXPECT_EQ(s.GetActivationCount(), 1);
    EXPECT_TRUE(s.GetRoot()->IsInputActive());
    EXPECT_TRUE(s.Layers()[0]->IsInputActive());
    s.DeactivateInput();
    EXPECT_EQ(s.GetActivationCount(), 0);
    EXPECT_FALSE(s.Layers()[0]->IsInputActive());
    // One deactivation too many leaves the count at zero instead of taking it below.
    s.DeactivateInput();
    EXPECT_EQ(s.GetActivationCount(), 0);
}

TEST(DrawOrder, ZThenYThenXWithParentsAndHiddenPartsTakingNone)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    struct Row {
        int number, z;
        float y, x;
    };
    // The fields are number, Z, Y, X, in sorting order. Parts 5 and 2 tie on Z 0 and Y 10, so X -1
    // puts 5 first; part 1 follows them with Y 20.
    const Row rows[] = {{1, 0, 20, 0}, {2, 0, 10, 0}, {3, 1, 0, 0}, {4, 3, 0, 0}, {5, 0, 10, -1}};
    for (const Row& r : rows) {
        CGUIComponent* p = h.MakeCGPart(r.number, r.x, r.y, 4, 4);
        p->SetZ(r.z);
    }
    CGUIComponent* parent = h.MakeCGPart(6, 0, 0, 4, 4);
    parent->SetZ(5);
    h.MakeCGPart(7, 0, 0, 4, 4)->SetParent(6); // total Z 5: after part 4
    CGUIComponent* hidden = h.MakeCGPart(8, 0, 0, 4, 4);
    hidden->Model().show = false;
    CGUIComponent* clear = h.MakeCGPart(9, 0, 0, 4, 4);
    // Full transparency counts as hidden here, just like show being false on part 8.
    clear->SetAlpha(0);

    h.Frame({});
    std::vector<int> order;
    for (CGUIComponent* p : s.GetCurrent()->Parts().DrawOrder())
        order.push_back(p->GetNumber());
    // 8 and 9 sort among the Z-0 parts by their position and take no draw order.
    const std::vector<int> sorted = {8, 9, 5, 2, 1, 3, 4, 6, 7};
    // Z 0 gives 8 and 9 at Y 0, then 5, 2 and 1. Parts 3 and 4 follow with Z 1 and 3. Parts 6 and
    // 7 tie on a total Z of 5 and on position, so the number decides.
    EXPECT_EQ(order, sorted);

    auto z = [&](int number) { return h.SlotSprite(s.FindComponent(number), 1)->z; };
    // Each shown part takes three draw orders (slots 1 to 3) in draw order.
    EXPECT_EQ(z(5), 1);
    // Of the seven shown parts, 5 takes 1 to 3, 2 takes 4 to 6, then 1, 3, 4 and 6 start at 7, 10,
    // 13 and 16, which leaves 19 for part 7.
    EXPECT_EQ(z(2), 4);
    EXPECT_EQ(z(7), 19);
    EXPECT_EQ(z(8), 0);

    // A later frame writes the orders that changed.
    s.FindComponent(5)->SetZ(9);
    h.Frame({});
    // With part 5 moved to the end, the others each move down by three: 2 goes from 4 to 1 and 7
    // from 19 to 16, while 5 takes the last place at 19.
    EXPECT_EQ(z(2), 1);
    EXPECT_EQ(z(7), 16);
    EXPECT_EQ(z(5), 19);

    // A slot given a new engine sprite takes its draw order at the next frame
    // though the part's place in the order stays.
    h.AddCG("other", 4, 4);
    s.FindComponent(2)->GetPartsView()->Parts().GetCGSprite(1)->SetCG("other", 0);
    h.Frame({});
    EXPECT_EQ(z(2), 1);
    // So does a slot whose sprite is replaced by another kind and back.
    CLLParts& parts = s.FindComponent(7)->GetPartsView()->Parts();
    parts.SetSpriteType(kTextSprite, 1);
    parts.GetCGSprite(1)->SetCG("other", 0);
    h.Frame({});
    EXPECT_EQ(z(7), 16);
}

TEST(DrawOrder, AChainOfParentsFarDeeperThanTheStackHoldsIsWalkedWithoutRecursion)
{
    // The walks run on a thread with a small stack, where the chain would
    // overflow any walk that recursed once per ancestor.
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // Part 1 is the leaf and part 1000 the top of the chain. Each part adds 1 to X and to Z, so
    // the leaf's totals equal the depth and a walk that stops early gives a smaller number.
    constexpr int kDepth = 1000;
    for (int number = 1; number <= kDepth; ++number) {
        CGUIComponent* part = h.MakeCGPart(number, 1.0f, 0.0f, 4, 4);
        part->SetZ(1);
        part->SetAlpha(255);
        if (number < kDepth)
            part->SetParent(number + 1); // a parent that comes later
    }
    // The starting values differ from all the expected ones, so a thread that never filled them in
    // cannot pass the checks.
    struct Result {
        float x = 0;
        int z = 0;
        bool shown = false;
        int alpha = 0;
        bool dirty = true;
    } result;
    // The thread entry captures nothing, so all it needs travels through the single void pointer.
    struct Work {
        partstest::EngineHarness* h;
        CGUIComponent* leaf;
        Result* result;
    } work{&h, s.FindComponent(1), &result};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 32 KiB over 1000 ancestors is about 32 bytes a level, too little for one call frame each.
    pthread_attr_setstacksize(&attr, 32 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* w = static_cast<Work*>(p);
                      // The frame and then the single queries all run on the small stack, so both
                      // the update and the direct calls have to walk the chain without recursion.
                      w->h->Frame({});
                      w->result->x = w->leaf->GetTotalX();
                      w->result->z = w->leaf->GetTotalZ();
                      w->result->shown = w->leaf->IsTotalShow(true);
                      w->result->alpha = w->leaf->GetTotalAlpha();
                      w->result->dirty = w->leaf->IsDirtyInTree();
                      return nullptr;
                  },
                  &work),
              0);
    // The results are read only after the join. The thread writes into locals of this test, so
    // they have to stay alive until it has ended.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(result.x, float(kDepth));
    EXPECT_EQ(result.z, kDepth);
    EXPECT_TRUE(result.shown);
    // Combining full alpha through 1000 levels must lose nothing to rounding.
    EXPECT_EQ(result.alpha, 255);
    EXPECT_FALSE(result.dirty);
}

TEST(DrawOrder, APartLeftAloneForFramesStillTakesEveryChange)
{
    // Frames pass over parts in which nothing changed; each kind of change
    // must still reach the sprites in the next frame.
    partstest::EngineHarness h;
    CGUIComponent* part = h.MakeCGPart(1, 0, 0, 4, 4);
    auto sprite = [&](CGUIComponent* p, int slot) { return h.SlotSprite(p, slot); };
    // Several unchanged frames let the part become quiet, which is the state the changes below
    // have to break.
    for (int i = 0; i < 3; ++i)
        h.Frame({});
    EXPECT_TRUE(part->IsQuiet());

    part->Model().x = 50;
    // The model is written directly here, past any setter, so the dirty flag has to be raised by
    // hand for the next frame to take the new X.
    part->Model().dirty = true;
    h.Frame({});
    EXPECT_EQ(sprite(part, 1)->x, 50);

    // State 2 is drawn from slot 2, so one change has to show that sprite and hide the one in slot
    // 1.
    part->GetPartsView()->SetDisplayState(2);
    h.Frame({});
    EXPECT_TRUE(sprite(part, 2)->show);
    EXPECT_FALSE(sprite(part, 1)->show);

    // A child linked to it between frames is placed by it in the next one.
    CGUIComponent* child = h.MakeCGPart(2, 5, 0, 4, 4);
    // Lets the child go through frames unlinked first, so the link reaches a part that was already
    // placed at X 5.
    h.Frame({});
    h.Frame({});
    child->SetParent(1);
    h.Frame({});
    // The parent stands at 50 and the child at 5 of its own, which gives 55.
    EXPECT_EQ(sprite(child, 1)->x, 55);

    // So is a part given its parent by number before the parent exists.
    CGUIComponent* late = h.MakeCGPart(3, 7, 0, 4, 4);
    // Part 4 does not exist yet. A frame runs with the link unresolved before the parent is made,
    // after which 100 + 7 gives 107.
    late->SetParent(4);
    h.Frame({});
    h.MakeCGPart(4, 100, 0, 4, 4);
    h.Frame({});
    EXPECT_EQ(sprite(late, 1)->x, 107);
}

// A NaN position orders after +inf, NaNs alike go by number, and -0 equals
// +0: the order stays total however the parts are placed, and settles.
TEST(DrawOrder, NaNPositionsSortAfterInfinityAndZeroHasOneSign)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    // Comparisons with NaN are false both ways, so a plain less-than on the positions would not
    // give a consistent order for sorting.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Row {
        int number;
        float x, y;
    };
    // Made out of order, many times over, so that the general sort runs too.
    std::vector<Row> rows;
    // Forty groups of six make 240 parts, with numbers from base + 1 to base + 6. The position
    // depends only on the last digit, so each kind ties with 39 others and the number has to
    // settle it.
    for (int i = 0; i < 40; ++i) {
        const int base = 100 * i;
        rows.push_back({base + 5, 0, nan});
        rows.push_back({base + 1, nan, 1});
        rows.push_back({base + 4, 0, inf});
        rows.push_back({base + 3, -0.0f, -inf});
        rows.push_back({base + 2, 0.0f, -inf});
        rows.push_back({base + 6, -nan, 1});
    }
    for (const Row& r : rows)
        h.MakeCGPart(r.number, r.x, r.y, 4, 4);
    // The second frame changes nothing and has to give the same order again.
    for (int frame = 0; frame < 2; ++frame) {
        h.Frame({});
        std::vector<int> order;
        for (CGUIComponent* p : s.GetCurrent()->Parts().DrawOrder())
            order.push_back(p->GetNumber());
        // Y -inf (X -0 and +0 alike, by number), Y 1 (X NaN of either sign,
        // by number), Y +inf, Y NaN.
        std::vector<int> expected;
        // One list for each distinct position, filled in ascending number: 2 and 3 share one
        // because the sign of zero is ignored, 1 and 6 share one because the sign of NaN is.
        std::vector<int> twoThree, oneSix, four, five;
        for (int i = 0; i < 40; ++i) {
            twoThree.push_back(100 * i + 2);
            twoThree.push_back(100 * i + 3);
            oneSix.push_back(100 * i + 1);
            oneSix.push_back(100 * i + 6);
            four.push_back(100 * i + 4);
            five.push_back(100 * i + 5);
        }
        for (auto* group : {&twoThree, &oneSix, &four, &five})
            expected.insert(expected.end(), group->begin(), group->end());
        EXPECT_EQ(order, expected) << "frame " << frame;
    }
}

// A screen made in no order: Z, then Y, then X, then the number, whichever
// bytes of them differ (Z far apart and negative, fractions, ties in each).
TEST(DrawOrder, AScreenMadeInNoOrderGoesByZThenYThenXThenNumber)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    struct Row {
        int number, z;
        float y, x;
    };
    unsigned state = 7;
    // The low eight bits are dropped because they repeat after a short cycle in a generator whose
    // modulus is a power of two.
    auto next = [&](unsigned range) {
        state = state * 1103515245u + 12345u;
        return int((state >> 8) % range);
    };
    std::vector<Row> rows;
    // 389 shares no factor with 600, so every number from 1 to 600 occurs once, in scattered
    // order: 1, 390, 179 and so on. Z takes five values from -200000 to 200000, Y seven from
    // -3001.5 to 3001.5, and X eighths from -25 up to 24.875.
    for (int i = 0; i < 600; ++i)
        rows.push_back({1 + (i * 389) % 600, next(5) * 100000 - 200000, float(next(7) - 3) * 1000.5f,
                        float(next(400) - 200) / 8.0f});
    for (const Row& r : rows)
        h.MakeCGPart(r.number, r.x, r.y, 4, 4)->SetZ(r.z);
    h.Frame({});
    // The same rule written plainly as a tuple comparison. The numbers are unique, so no two rows
    // are equal and only one result is right.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.z, a.y, a.x, a.number) < std::tie(b.z, b.y, b.x, b.number);
    });
    std::vector<int> expected, order;
    for (const Row& r : rows)
        expected.push_back(r.number);
    for (CGUIComponent* p : s.GetCurrent()->Parts().DrawOrder())
        order.push_back(p->GetNumber());
    EXPECT_EQ(order, expected);
}

// Coordinates of 1e30 are cut to 1e9 in either direction before they reach the sprite, and a part
// out there must not be hit at the screen's origin.
TEST(DrawOrder, APositionBeyondAnyScreenIsHeldInRange)
{
    partstest::EngineHarness h;
    CGUIComponent* part = h.MakeCGPart(1, 1.0e30f, -1.0e30f, 4, 4);
    h.Frame({});
    EXPECT_EQ(h.SlotSprite(part, 1)->x, 1.0e9f);
    EXPECT_EQ(h.SlotSprite(part, 1)->y, -1.0e9f);
    EXPECT_FALSE(part->GetPartsView()->HitTest(0, 0, false));
}

TEST(DrawOrder, RootLayerIsUpdatedLastAndDrawnInFront)
{
    partstest::EngineHarness h;
    CGUIControllerStack& s = h.stack();
    h.MakeCGPart(1, 0, 0, 4, 4);
    h.stack().GetRoot()->Parts().GetComponent(2);
    CGUIComponent* rootPart = s.GetRoot()->Parts().FindComponent(2);
    h.AddCG("r", 2, 2);
    rootPart->MakePartsView()->Parts().GetCGSprite(1)->SetCG("r", 0);
    h.Frame({});
    // Takes the highest slot of the stacked part and the lowest slot of the root part, so the
    // comparison holds for the two whole parts and not just for one pair of slots.
    const int stacked = h.SlotSprite(s.FindComponent(1), 3)->z;
    const int root = h.SlotSprite(rootPart, 1)->z;
    EXPECT_GT(root, stacked);
}

TEST(Engine, CaptureWritesTheScreenReducedByTheDivisor)
{
    partstest::EngineHarness h;
    // The size of the picture a capture wrote, 0 x 0 without one.
    auto saved = [&](const char* name) {
        const std::string path = h.sprites.GamePath(name);
        // Reads the written file back through the image loader, so the check covers a picture that
        // can be decoded. The loaded surface is released once its size is taken.
        ISurface* picture = GetCGManagerComponent()->LoadCGFile(path.c_str());
        const std::pair<int, int> size =
            picture ? std::pair{picture->GetWidth(), picture->GetHeight()} : std::pair{0, 0};
        if (picture)
            picture->Release();
        return size;
    };
    // The 1024 x 768 screen divided by 2 gives 512 x 384. A divisor of 0 below gives the full size
    // instead of a division by zero.
    EXPECT_TRUE(h.engine().CaptureScreenToFile(h.sprites.GamePath("shot.png").c_str(), 2));
    EXPECT_EQ(saved("shot.png"), (std::pair{512, 384}));
    EXPECT_TRUE(h.engine().CaptureScreenToFile(h.sprites.GamePath("full.png").c_str(), 0));
    EXPECT_EQ(saved("full.png"), (std::pair{1024, 768}));
    EXPECT_EQ(h.sprites.Engine().GetModel().GetCurrentScene().sprites.Count(), 0u); // both temporary sprites are gone
}

// Hands out the imaging components it is allowed to, nothing else.
class PartialSupplier final : public IComponentSupplier {
public:
    PartialSupplier(bool factory, bool graph) : factory_(factory), graph_(graph) {}
    // The count is a constant because the supplier lives on the stack of the test; its scope ends
    // its life, not a release.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    IMainSystem* GetMainSystem() override { return nullptr; }
    void* QueryInterface(const GUID& id) override
    {
        // The factory's id answers to factory_ and the graph's id to graph_. Any other id is
        // refused even when both flags are set.
        const bool allowed = EqualGUID(id, guids::SurfaceFactory) ? factory_ : EqualGUID(id, guids::IGraph) && graph_;
        return allowed ? GetImagingSupplier().QueryInterface(id) : nullptr;
    }

private:
    bool factory_;
    bool graph_;
};

// Each case takes away one service or more and expects only the first failure to be reported: with
// both factory and graph missing, the factory's message appears alone. A failed start leaves no
// root, a successful one shows nothing.
TEST(Engine, InitWithoutAServiceShowsItsOneMessageAndMakesNoRoot)
{
    // Both imaging components exist for the whole test, so when one is missing in a case it is the
    // supplier that withholds it.
    const ComponentContext context{nullptr, &GetImagingSupplier()};
    kSurfaceFactoryComponent.create(context);
    kGraphComponent.create(context);
    const char* const kFactory = "サーフェスファクトリの初期化に失敗しました";
    const char* const kGraph = "グラフィックライブラリの初期化に失敗しました";
    // The activity engine needs what the flat engine needs, so it cannot fail once that one is set up.
    const char* const kFlat = "フラットエンジンの初期化に失敗しました";
    const struct {
        bool supplier;
        bool factory;
        bool graph;
        const char* message; // null: the start succeeds
        // Defaults to true, so only the two cases that fail at the flat engine need to spell out a
        // missing archive or missing settings.
        bool archives = true;
        bool settings = true;
    } cases[] = {
        {false, false, false, kFactory}, {true, false, false, kFactory},   {true, false, true, kFactory},
        {true, true, false, kGraph},     {true, true, true, kFlat, false}, {true, true, true, kFlat, true, false},
        {true, true, true, nullptr},
    };
    for (const auto& c : cases) {
        // Everything is made anew for each case, and the capture stands before Init so that it
        // holds just the messages of this start.
        testsupport::MessageCapture boxes;
        partstest::PartsMainSystem main;
        main.Answer(guids::IKelp0Ini2, c.settings);
        if (c.archives)
            kQVKFactoryComponent.create(context);
        PartialSupplier supplier(c.factory, c.graph);
        CGUIEngine engine(c.supplier ? &supplier : nullptr);
        const std::string what = c.message ? c.message : "none missing";
        EXPECT_EQ(engine.Init(), c.message == nullptr) << what;
        EXPECT_EQ(boxes.texts, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << what;
        EXPECT_EQ(engine.Stack().GetRoot() != nullptr, c.message == nullptr) << what;
        if (c.archives)
            kQVKFactoryComponent.release(); // the engine keeps its own reference
    }
    // Released in the reverse order of their creation.
    kGraphComponent.release();
    kSurfaceFactoryComponent.release();
}

TEST(Messages, QueueKeepsArrivalOrderAndNeutralValuesWhenEmpty)
{
    partstest::EngineHarness h;
    CGUIMessageList& m = h.engine().Messages();
    EXPECT_EQ(m.GetFrontType(), 0);
    EXPECT_EQ(m.GetFrontPartNumber(), 0);
    EXPECT_EQ(m.GetFrontTag(), -1);
    EXPECT_EQ(m.GetArgumentCount(), 0);
    // Popping an empty queue is allowed and leaves it ready for the messages below.
    m.Pop();

    CGUIComponent* part = h.stack().FindComponent(12);
    part->Model().tag = 5;
    part->OnEvent(nullptr, MakeEvent(kEvent0));
    // The tag is copied when a message is queued, so this change counts only for messages that
    // come later.
    part->Model().tag = 6; // the queued tag stays
    part->OnEvent(nullptr, MakeEvent(kSelectChange, 3));
    CGUIComponent* box = h.stack().FindComponent(13);
    // Checking the box queues a message of its own behind the two of part 12. Drain lists them as
    // part, type and arguments, so "13:22(1)" is the box reporting its checked state.
    box->MakeWidgetView(kCheckBoxView)->SetChecked(true);
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"12:23()", "12:24(3)", "13:22(1)"}));

    part->OnEvent(nullptr, MakeEvent(kClick, 1, 2, 4));
    EXPECT_EQ(m.GetFrontTag(), 6);
    // The click has three arguments at 0 to 2, so -1 and 3 lie just outside on either side. Each
    // getter answers with a neutral value there.
    for (int index : {-1, 3}) {
        EXPECT_EQ(m.GetArgumentType(index), 0);
        EXPECT_EQ(m.GetIntArgument(index), 0);
        EXPECT_EQ(m.GetFloatArgument(index), 0.0f);
        EXPECT_FALSE(m.GetBoolArgument(index));
        EXPECT_EQ(m.GetStringArgument(index), "");
    }
    EXPECT_EQ(m.GetIntArgument(2), 4);
}

TEST(Messages, RecordRoundTripsEveryArgumentTypeAndKeepsWhatLoadedBeforeAFault)
{
    CGUIMessageList m;
    fileimage::CFileImageMaker image;
    // The record starts with the number of messages. Each message is three integers and an
    // argument count, and each argument is a type followed by its value.
    image.WriteU32(2);
    image.WriteInt(7).WriteInt(8).WriteInt(9).WriteU32(5);
    image.WriteInt(1).WriteInt(-3);
    // The value's form follows the type: 1 is an integer, 2 a float, 3 a single byte for a truth
    // value and 4 a string.
    image.WriteInt(2).WriteFloat(1.5f);
    image.WriteInt(3).WriteU8(1);
    image.WriteInt(4).WriteString("text");
    // The reader must take no value bytes for an unknown type. Were it to skip some, the second
    // message would be read from the wrong place.
    image.WriteInt(77);                                                // no value
    image.WriteInt(1).WriteInt(1).WriteInt(1).WriteU32(1).WriteInt(1); // second message cut short
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    // The second message promises an integer that never comes, so the load reports failure, yet
    // the complete first message stays in the queue.
    EXPECT_FALSE(m.Load(reader));
    ASSERT_EQ(m.Size(), 1u);
    EXPECT_EQ(m.GetIntArgument(0), -3);
    EXPECT_EQ(m.GetFloatArgument(1), 1.5f);
    EXPECT_TRUE(m.GetBoolArgument(2));
    EXPECT_EQ(m.GetStringArgument(3), "text");
    EXPECT_EQ(m.GetArgumentType(4), 77);
    // The getters do not convert: asking for the wrong type gives the neutral value, here 0 and
    // not 1.
    EXPECT_EQ(m.GetIntArgument(1), 0); // a float argument read as an integer

    fileimage::CFileImageMaker again;
    m.Save(again);
    CGUIMessageList back;
    fileimage::CFileImageAnalyser againReader(again.GetBuffer().data(), again.GetSize());
    ASSERT_TRUE(back.Load(againReader));
    // The argument of type 77 is saved and loaded along with the others, which makes five.
    EXPECT_EQ(back.At(0).arguments.size(), 5u);
    EXPECT_EQ(back.GetStringArgument(3), "text");

    fileimage::CFileImageMaker topBit;
    // A count with the top bit set is read as no messages, and the load succeeds. The message
    // already in the queue is gone afterwards, so a load replaces the content instead of adding to
    // it.
    topBit.WriteU32(0x80000000u);
    fileimage::CFileImageAnalyser topBitReader(topBit.GetBuffer().data(), topBit.GetSize());
    EXPECT_TRUE(back.Load(topBitReader));
    EXPECT_TRUE(back.Empty());
}

} // namespace
} // namespace partsengine
