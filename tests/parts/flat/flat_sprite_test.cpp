// The flat sprite in a plain part: its animation by name from the flat
// archive, the draw orders it takes in its holder, and whole loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "parts/core/gui_parts_view.h"
#include "parts/core/ll_parts.h"
#include "parts/engine/gui_engine.h"
#include "parts/engine/library/parts_library.h"
#include "parts/flat/flat_sprite.h"
#include "parts/sprites/cg_sprite.h"
#include "render/sprites/sprite.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/parts_harness.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

std::string FlatFile(const std::string& text)
{
    std::vector<unsigned char> file;
    std::string error;
    EXPECT_TRUE(flatc::CompileFlat(text, file, error)) << error;
    return {file.begin(), file.end()};
}

// Two picture layers over frames 0 to 4: three draw orders with the nested timeline of one more.
const char kAnim[] = "header short fps 30 part 101 51 draworder 3\ntimeline\n"
                     " layer \"a\" \"pic\" kind 3\n  key pos 10 10 repeat 5\n"
                     " layer \"b\" \"pic\" kind 3\n  key pos 40 10 repeat 5\n"
                     " layer \"n\" \"inner\" kind 3\n  key repeat 5\nend\n"
                     "library\n picture \"pic\" png 8 8\n timeline \"inner\"\n  layer \"c\" \"pic\" kind 3\n   key repeat 2\n"
                     " end\nend";

// A loop of frames 0 to 9 (the script key on 9 jumps back to 0) whose
// sound key on frame 0 begins each round.
const char kLoop[] = "header short fps 30 part 16 16\ntimeline\n"
                     " layer \"p\" \"pic\" kind 3\n  key pos 4 4 repeat 10\n"
                     " layer \"s\" \"crackle\" kind 4 frames 10\n  sound 0\n"
                     " layer \"loop\" \"\" kind 5 frames 10\n  script 9 1 0\nend\n"
                     "library\n picture \"pic\" png 8 8\n sound \"crackle\" bytes 4\nend";

class FlatSpriteTest : public ::testing::Test {
protected:
    FlatSpriteTest()
    {
        h_.sprites.WriteFile("codeFlat.qvk",
                             Bytes(qvktest::Archive(
                                 {{"anim", FlatFile(kAnim)}, {"other", FlatFile(kAnim)}, {"loop", FlatFile(kLoop)}})));
        h_.engine().Flat().Init();
    }
    static std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
    CFlatSprite* Flat(int number)
    {
        CGUIComponent* part = h_.engine().Stack().FindComponent(number);
        CGUIPartsView* view = part->GetPartsView() ? part->GetPartsView() : part->MakePartsView();
        return view->Parts().GetFlatSprite(1);
    }
    std::vector<int> Numbers(const CFlatSprite& s)
    {
        std::vector<int> numbers;
        s.CollectSpriteNumbers(numbers);
        return numbers;
    }

    partstest::EngineHarness h_;
};

TEST_F(FlatSpriteTest, NamesDrawOrdersAndTheHolder)
{
    CFlatSprite* s = Flat(1);
    CFlatEngine* engine = &h_.engine().Flat();
    EXPECT_FALSE(s->IsCreated());
    EXPECT_FALSE(s->SetFlatName("missing", engine));
    ASSERT_TRUE(s->SetFlatName("anim", engine));
    CFlatView* view = s->GetView();
    ASSERT_TRUE(s->SetFlatName("anim", engine)); // the same name: nothing happens
    EXPECT_EQ(s->GetView(), view);
    EXPECT_EQ(s->GetDrawOrderCount(), 3);
    EXPECT_EQ(s->GetWidth(), 101);
    CSpritePlacement p{100, 50, 5, 1, 1, 0, 0, 0, view->GetProjection()};
    EXPECT_FLOAT_EQ(s->GetLeft(p), 50); // 100 - 101 / 2
    EXPECT_FLOAT_EQ(s->GetTop(p), 25);
    s->playing = true;

    // A CG in the next state slot: its draw order follows the animation's three.
    h_.AddCG("cg4", 4, 4);
    CGUIComponent* part = h_.engine().Stack().FindComponent(1);
    part->GetPartsView()->Parts().GetCGSprite(2)->SetCG("cg4", 0);
    h_.Frame({});
    h_.Frame({}, 34);
    ASSERT_TRUE(s->IsCreated());
    const std::vector<int> numbers = Numbers(*s);
    ASSERT_EQ(numbers.size(), 3u);
    std::set<int> zs;
    for (int n : numbers)
        zs.insert(h_.Sprite(n)->z);
    EXPECT_EQ(zs.size(), 3u); // one draw order per picture layer, the nested one included
    const int cgZ = h_.SlotSprite(part, 2)->z;
    EXPECT_EQ(cgZ, *zs.begin() + 3);
    EXPECT_EQ(*zs.rbegin(), *zs.begin() + 2);
    for (int n : numbers)
        EXPECT_TRUE(h_.Sprite(n)->show) << n;

    // An empty name lets the view go; a later name attaches a new one.
    ASSERT_TRUE(s->SetFlatName("", engine));
    EXPECT_FALSE(s->IsCreated());
    EXPECT_TRUE(Numbers(*s).empty());
    for (int n : numbers)
        EXPECT_EQ(h_.Sprite(n), nullptr);
    ASSERT_TRUE(s->SetFlatName("other", engine));
    h_.Frame({}, 34);
    EXPECT_TRUE(s->IsCreated());
}

TEST_F(FlatSpriteTest, AWholeLoadBuildsTheViewAnew)
{
    CFlatSprite* s = Flat(1);
    ASSERT_TRUE(s->SetFlatName("anim", &h_.engine().Flat()));
    s->playing = true;
    s->SetRect(1, 2, 3, 4);
    h_.Frame({});
    h_.Frame({}, 100);
    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h_.engine().SaveAll(SaveMode::All, saved));
    ASSERT_TRUE(h_.engine().LoadAll(saved));
    h_.Frame({});
    CFlatSprite* loaded = Flat(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, "anim");
    EXPECT_EQ(loaded->clip, (std::array<int, 4>{1, 2, 3, 4}));
    // Its pictures are engine sprites of their own, placed and shown.
    const std::vector<int> numbers = Numbers(*loaded);
    ASSERT_EQ(numbers.size(), 3u);
    for (int n : numbers) {
        ASSERT_NE(h_.Sprite(n), nullptr) << n;
        EXPECT_TRUE(h_.Sprite(n)->show) << n;
    }
    // A loaded animation stands on its last frame.
    EXPECT_EQ(loaded->GetView()->GetRootView()->GetCurrentFrame(), 4);
}

std::intptr_t CallRow(int number, std::vector<std::intptr_t> args)
{
    args.push_back(0);
    std::intptr_t result = 0;
    EXPECT_TRUE(CallPartsEngineFunction(number, args.data(), &result)) << number;
    return result;
}

// A playing flat part saved, loaded and saved again, as the script does it:
// the record keeps the animation, its rectangle and replacements but not its
// clock or playing flag, so the loaded part stands until the script plays it
// again; it then loops and sounds as before, and saves as it was saved.
TEST_F(FlatSpriteTest, ALoadedFlatPartStandsUntilPlayedAndSavesAsBefore)
{
    testsupport::FakeString loop("loop"), crackle("crackle");
    // The frames shown in n frames of 34 ms, each sound ending within its frame.
    const auto frames = [this](int n) {
        std::set<int> seen;
        for (int i = 0; i < n; ++i) {
            h_.sounds.playing.clear();
            h_.Frame({}, 34);
            seen.insert(int(CallRow(305, {1, 1})));
        }
        return seen;
    };
    const auto crackles = [this] { return std::count(h_.sounds.played.begin(), h_.sounds.played.end(), 5); };
    ASSERT_EQ(CallRow(309, {1, reinterpret_cast<std::intptr_t>(&loop), 1}), 1); // set and play
    CallRow(317, {1, reinterpret_cast<std::intptr_t>(&crackle), 5, 1});         // the crackle is parts sound 5
    h_.Frame({}, 0);
    // A round is ten frames, its last jumping back at once: frames 0 to 8 are
    // shown in turn, and each round sounds.
    const std::set<int> kRound{0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(frames(25), kRound);
    EXPECT_GE(crackles(), 2);

    std::vector<std::int32_t> saved;
    ASSERT_TRUE(h_.engine().SaveAll(SaveMode::All, saved));
    ASSERT_TRUE(h_.engine().LoadAll(saved));
    const std::set<int> stood = frames(1);
    const auto heard = crackles();
    EXPECT_EQ(frames(10), stood);
    EXPECT_EQ(crackles(), heard);
    EXPECT_FALSE(Flat(1)->playing);

    ASSERT_EQ(CallRow(310, {1, 1}), 1); // played again
    EXPECT_EQ(frames(25), kRound);
    EXPECT_GE(crackles(), heard + 2); // its replacement came back with the record

    std::vector<std::int32_t> again;
    ASSERT_TRUE(h_.engine().SaveAll(SaveMode::All, again));
    EXPECT_EQ(again, saved);
}

} // namespace
} // namespace partsengine
