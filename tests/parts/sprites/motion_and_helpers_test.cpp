// Motion lists, motion sounds and the small value helpers the parts share.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "base/interfaces/surface.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/ll_parts.h"
#include "parts/flat/flat.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/char_sprite_property.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/geometry.h"
#include "parts/sprites/part_motion.h"
#include "parts/sprites/sounds.h"
#include "parts/sprites/sprite_numbers.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

// The numbers held in place and on the heap read alike, through growth,
// copies, reuse after clear, and assignment from a list.
TEST(SpriteNumbers, HoldsAnyCountInPlaceOrOnTheHeap)
{
    partsengine::CSpriteNumbers numbers;
    EXPECT_TRUE(numbers.empty());
    std::vector<int> expected;
    // Compares after each push, so the move from in-place storage to the heap is checked at
    // whichever count it happens. Copies are taken at each size for the same reason.
    for (int n = 1; n <= 9; ++n) {
        numbers.push_back(n * 3);
        expected.push_back(n * 3);
        ASSERT_EQ(numbers, expected) << n;
        partsengine::CSpriteNumbers copy = numbers;
        EXPECT_EQ(copy, numbers);
        EXPECT_EQ(std::vector<int>(copy), expected);
    }
    partsengine::CSpriteNumbers small;
    small.push_back(4);
    small = numbers; // in place to heap
    EXPECT_EQ(small, expected);
    // The other way round: nine numbers replaced by one, where a stale count or leftover entries
    // would show.
    numbers = std::vector<int>{7};
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers.front(), 7);
    numbers.clear();
    EXPECT_TRUE(numbers.empty());
    // Guards against a comparison that looks at old storage and not at the count.
    EXPECT_FALSE(numbers == expected);
    numbers = expected; // back from a list
    EXPECT_EQ(numbers, small);
}

// A segment is given as begin value, end value, begin time, end time. The value runs in a straight
// line inside a segment, and a gap carries on the end value of the segment before it.
TEST(MotionList, WalkGivesCarriedValuesInGapsAndEndValuesAfter)
{
    CMotionDataFloatList empty;
    // A list without segments answers 0 and does not fail.
    EXPECT_EQ(empty.GetValue(10), 0.0f);

    CMotionDataFloatList f;
    f.Add(CMotionDataFloat(0, 10, 0, 100));
    f.Add(CMotionDataFloat(20, 30, 200, 300));
    // At 50 the first segment is half done, giving 5. At 150, in the gap, its end value 10 holds.
    // At 200 the second segment takes over with 20, and after 300 its end value 30 stays.
    const struct {
        int t;
        float value;
    } cases[] = {{-5, 0}, {50, 5}, {100, 10}, {150, 10}, {200, 20}, {250, 25}, {300, 30}, {900, 30}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(f.GetValue(c.t), c.value) << "t=" << c.t;

    CMotionDataIntList i;
    i.Add(CMotionDataInt(0, 10, 0, 3));
    EXPECT_EQ(i.GetValue(1), 3); // trunc(10 * 1/3)
    // The same point without the cut to a whole number: 3.33 where GetValue gives 3.
    EXPECT_FLOAT_EQ(i.GetValueAsFloat(1), 10.0f / 3.0f);
    // Two thirds of 10 is 6.67, cut to 6. The index form stops at 9 where the value reaches 10, so
    // a run from 0 to 10 stands for the ten indexes 0 to 9.
    EXPECT_EQ(i.GetIndexValue(2), 6);
    EXPECT_EQ(i.GetIndexValue(3), 9); // a finished segment gives its end - 1
    EXPECT_EQ(i.GetValue(3), 10);
}

TEST(MotionList, StringValueHoldsUntilTheNextSegmentBegins)
{
    CMotionDataIntList l;
    l.Add(CMotionDataInt(0, 2, 100, 200, {}, "a%d"));
    l.Add(CMotionDataInt(0, 2, 300, 400, {}, "b%d"));
    // Before the first segment begins there is no string to carry, so the answer is empty and not
    // "a%d".
    EXPECT_EQ(l.GetStringValue(50), "");
    EXPECT_EQ(l.GetStringValue(150), "a%d");
    // 250 lies in the gap between 200 and 300, so the string of the finished segment still holds.
    EXPECT_EQ(l.GetStringValue(250), "a%d");
    EXPECT_EQ(l.GetStringValue(350), "b%d");
    EXPECT_EQ(l.GetStringValue(999), "b%d");
}

TEST(MotionList, RecordRoundTripsWithPushedSetsAndRefusesShortImages)
{
    CMotionDataIntList l;
    l.Add(CMotionDataInt(1, 2, 3, 4, "curve", "text"));
    // Push puts the current segments away as a saved set and leaves the current set empty, so the
    // segment added next is alone in it.
    l.Push();
    l.Add(CMotionDataInt(-7, 8, 9, 10));
    fileimage::CFileImageMaker image;
    l.Save(image);

    CMotionDataIntList back;
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(back.Load(reader));
    // The load must take exactly what Save wrote. A byte too few or too many would shift whatever
    // is read after the list.
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(back.Segments().size(), 1u);
    EXPECT_EQ(back.Segments()[0].beginValue, -7);
    ASSERT_EQ(back.SavedLists().size(), 1u);
    EXPECT_EQ(back.SavedLists()[0][0].StringValue(), "text");
    EXPECT_EQ(back.SavedLists()[0][0].CurveName(), "curve");

    // Each shorter length is refused, including 0 and cuts that fall inside the strings or the
    // pushed set.
    for (std::size_t cut = 0; cut < image.GetSize(); ++cut) {
        fileimage::CFileImageAnalyser shortReader(image.GetBuffer().data(), cut);
        CMotionDataIntList partial;
        EXPECT_FALSE(partial.Load(shortReader)) << cut;
    }
}

TEST(MotionList, CountWithTopBitReadsAsEmptyAndHugeCountsFailWithoutReserving)
{
    fileimage::CFileImageMaker image;
    // As a signed number this count is negative, and the list takes it as no segments and goes on
    // to the next word.
    image.WriteU32(0x80000001u).WriteU32(0);
    CMotionDataFloatList l;
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    EXPECT_TRUE(l.Load(reader));
    EXPECT_TRUE(l.IsEmpty());

    fileimage::CFileImageMaker huge;
    // The largest positive count, 2147483647, with no segments behind it. Load has to fail when
    // the data runs out; reserving memory for the count first could exhaust it.
    huge.WriteU32(0x7FFFFFFFu);
    fileimage::CFileImageAnalyser hugeReader(huge.GetBuffer().data(), huge.GetSize());
    EXPECT_FALSE(l.Load(hugeReader));
}

// A clock the sound tests set by hand.
std::uint32_t g_soundClock = 1000;
// SetClock takes a plain function, so the time lives in a global. It carries over from test to
// test, and a test has to set it before relying on it.
std::uint32_t SoundClock() { return g_soundClock; }

TEST(MotionSounds, CuesShareSoundsAndPlayOnceEach)
{
    partstest::FakePartsSoundChannels channels;
    CSoundManager sounds;
    // Sound 5 plays twice within one Update. With a clock that stood still, the second play would
    // fall inside the minimum interval and be swallowed.
    sounds.SetClock(&partstest::FakePartsSoundChannels::SteppingClock);
    // The value of a cue is the sound number and its begin time is when it is due: sound 5 at 100
    // and 200, number 0 at 150, which plays nothing, and sound 7 at 400.
    std::vector<CMotionDataInt> cues = {CMotionDataInt(5, 5, 100, 100), CMotionDataInt(5, 5, 200, 200),
                                        CMotionDataInt(0, 0, 150, 150), CMotionDataInt(7, 7, 400, 400)};
    CMotionSoundList list;
    list.SetSounds(cues, sounds);
    list.Update(99);
    EXPECT_TRUE(channels.played.empty());
    list.Update(250); // jumps past both cues of sound 5 and the silent one
    EXPECT_EQ(channels.played, (std::vector<int>{5, 5}));
    // No cue lies between 250 and 300, and those already passed must not play again.
    list.Update(300);
    EXPECT_EQ(channels.played.size(), 2u);

    channels.played.clear();
    // The cue at exactly 200 stays, so the cues at 200 and 400 are left. Rebuilding also makes the
    // cue at 200 due again, although it has played before.
    list.Rebuild(200, cues, sounds); // cues before 200 are gone
    EXPECT_EQ(list.Size(), 2u);
    list.Update(1000);
    EXPECT_EQ(channels.played, (std::vector<int>{5, 7}));
}

TEST(PartsSounds, UsersOfOneNumberShareASoundThatClaimsAChannelEach)
{
    partstest::FakePartsSoundChannels channels;
    CSoundManager sounds;
    std::vector<CSound*> users;
    // CreateSound returns the same object for the same number, and each call counts as one more
    // user that must be released.
    for (int i = 0; i < 6; ++i)
        users.push_back(sounds.CreateSound(12));
    for (CSound* user : users)
        EXPECT_EQ(user, users[0]);
    // Channels 1000 to 1004 in claim order; the sixth user claims none.
    EXPECT_EQ(users[0]->ClaimedChannels(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The claimed indexes count from channel 1000, and each claimed channel is loaded with the
    // sound's number.
    EXPECT_EQ(channels.loaded, (std::map<int, int>{{1000, 12}, {1001, 12}, {1002, 12}, {1003, 12}, {1004, 12}}));
    // The next number takes the next block of the numbered pool.
    CSound* other = sounds.CreateSound(13);
    // Index 10 and not 5: the first sound keeps its whole block of ten although it uses only five.
    EXPECT_EQ(other->ClaimedChannels(), (std::vector<int>{10}));
    EXPECT_EQ(channels.loaded[1010], 13);

    // A number that does not load gives no sound; neither does one below 1.
    channels.refused.insert(99);
    EXPECT_EQ(sounds.CreateSound(99), nullptr);
    EXPECT_EQ(sounds.CreateSound(0), nullptr);

    // Six releases on one object, one for each CreateSound, including the sixth, which claimed no
    // channel.
    for (CSound* user : users)
        user->Release();
    other->Release();
    sounds.ReleaseAll();
    EXPECT_TRUE(channels.loaded.empty()); // the last release deletes the channels
}

TEST(PartsSounds, PlaysKeepAnIntervalAndTakeAnIdleChannel)
{
    partstest::FakePartsSoundChannels channels;
    CSoundManager sounds;
    sounds.SetClock(&SoundClock);
    // One user means one channel, so a second play has nowhere to go while the first is still
    // sounding.
    CSound* sound = sounds.CreateSound(4);
    g_soundClock = 1000;
    EXPECT_TRUE(sound->Play());
    EXPECT_EQ(channels.played.size(), 1u);
    // 30 after the last play is within the interval. The answer is true because the request counts
    // as met, though the list of plays does not grow.
    g_soundClock = 1030; // too soon: answered true, nothing plays
    EXPECT_TRUE(sound->Play());
    EXPECT_EQ(channels.played.size(), 1u);
    // 80 after the last play is past the interval, so now the busy channel is what decides and the
    // answer is false.
    g_soundClock = 1080; // its only channel still plays
    EXPECT_FALSE(sound->Play());
    EXPECT_TRUE(sound->IsPlaying());
    // Stopping frees the channel, which is what lets the play at 1200 through.
    EXPECT_TRUE(sound->Stop());
    g_soundClock = 1200;
    EXPECT_TRUE(sound->Play());
    EXPECT_EQ(channels.played.size(), 2u);

    // Dropped by its user while playing, it stays in the pool; once it has
    // stopped, the next lookup lets it go with its channel.
    sound->Release();
    // Looking up any number sweeps the pool. Sound 4 is still playing, so the sweep has to leave
    // it and its channel 1000 alone.
    EXPECT_EQ(sounds.FindSound(SoundPool::Numbered, 99), nullptr);
    EXPECT_TRUE(channels.loaded.count(1000));
    channels.playing.clear();
    // Clearing the playing list stands for the sound having ended. With no user left, this lookup
    // drops sound 4 before it searches and so finds nothing.
    EXPECT_EQ(sounds.FindSound(SoundPool::Numbered, 4), nullptr);
    EXPECT_FALSE(channels.loaded.count(1000));

    // A sound without channels stops at once.
    CSound* empty = sounds.NewSound(SoundPool::Numbered);
    EXPECT_TRUE(empty->Stop());
    EXPECT_FALSE(empty->Play());
    empty->Release();
}

TEST(Geometry, ProjectionOriginModesClipRectanglesAndTurns)
{
    CProjection p(1024, 768);
    EXPECT_EQ(p.halfWidth, 512.0f);
    EXPECT_EQ(p.halfHeight, 384.0f);
    EXPECT_EQ(p.fieldOfView, 30.0f);
    EXPECT_NEAR(p.planeDepth, 0.75f, 1e-6f);
    p.SetFieldOfView(1024, 768, -2);
    EXPECT_EQ(p.matrix(0, 0), 2.0f);

    // Mode 5 is the centre, and halves are cut towards zero: 7 gives -3 and 3 gives -1. Mode 9
    // moves by the full width, mode 8 by the full height, and mode 0 not at all.
    EXPECT_EQ(COriginPosMode::GetOffsetX(5, 7), -3);
    EXPECT_EQ(COriginPosMode::GetOffsetY(5, 3), -1);
    EXPECT_EQ(COriginPosMode::GetOffsetX(9, 7), -7);
    EXPECT_EQ(COriginPosMode::GetOffsetY(8, 3), -3);
    EXPECT_EQ(COriginPosMode::GetOffsetX(0, 7), 0);

    // A clip of width 0 means the whole picture here, while the twin function keeps the 0. The two
    // are not interchangeable.
    EXPECT_EQ(ClipSizeToRect(CRect(0, 0, 0, 10), 100, 50), CRect(0, 0, 100, 50));
    EXPECT_EQ(ClipSizeToRectTwin(CRect(0, 0, 0, 10), 100, 50).width, 0);
    // The negative x is raised to 0 and the width is cut to the picture's 100. The y range 5 to 25
    // already fits and stays.
    EXPECT_EQ(ClipSizeToRect(CRect(-10, 5, 200, 20), 100, 50), CRect(0, 5, 100, 20));
    // A saved rectangle far out: its far edge lies past the picture, not wrapped round.
    EXPECT_EQ(ClipSizeToRectTwin(CRect(2000000000, 0, 2000000000, 10), 100, 50).width, 100 - 2000000000);
    // The far edges are exclusive: a width of 10 covers 0 to 9.
    EXPECT_TRUE(CRect(0, 0, 10, 10).Contains(9, 9));
    EXPECT_FALSE(CRect(0, 0, 10, 10).Contains(10, 0));

    // Whole turns in either direction look like no turn at all, so -720 counts as none, while 90
    // does not.
    EXPECT_FALSE(IsPartialTurn(0));
    EXPECT_FALSE(IsPartialTurn(-720));
    EXPECT_TRUE(IsPartialTurn(90));
}

// Counts in the engine's scene, so a sprite that its holder has lost track of still shows up.
std::size_t EngineSpriteCount(testsupport::SpriteEngineFixture& engine)
{
    return engine.Engine().GetModel().GetCurrentScene().sprites.Count();
}

TEST(SpriteHolder, HoldsOneEngineSpriteUntilItGoes)
{
    testsupport::SpriteEngineFixture engine;
    ASSERT_TRUE(engine.Start());
    CSpriteEngineWrapper sprites;
    CGraph graph;
    graph.Set(GetGraphComponent());
    {
        // The inner block ends the holder's life while the engine goes on, so the count after it
        // tests that the destructor releases the engine sprite.
        CLLSprite sprite(&sprites, nullptr, &graph);
        EXPECT_EQ(sprite.GetNumber(), 0);
        EXPECT_FALSE(sprite.FillWithAlpha(0, 0, 1, 1, 1, 2, 3, 4)); // nothing held: nothing filled
        ASSERT_TRUE(sprite.CreateSurface(8, 6));
        // The picture is replaced under the same holder; making a second engine sprite here would
        // leak the first.
        ASSERT_TRUE(sprite.CreateSurface(4, 2)); // the same engine sprite, a new picture
        EXPECT_EQ(EngineSpriteCount(engine), 1u);
        EXPECT_TRUE(sprite.FillWithAlpha(1, 0, 2, 2, 10, 20, 30, 0));
        const chipmunk::CSprite* held = engine.Sprite(sprite.GetNumber());
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->GetWidth(), 4);
        // The fill starts at (1, 0) and is 2 by 2, so (2, 1) is its last pixel. The bytes lie in
        // the order blue, green, red, alpha, and the alpha of 0 is written as given.
        const unsigned char* filled = held->GetSurface()->GetPixelAddress(2, 1);
        EXPECT_EQ(std::vector<int>(filled, filled + 4), (std::vector<int>{30, 20, 10, 0}));
    }
    EXPECT_EQ(EngineSpriteCount(engine), 0u);
}

TEST(SpriteHolder, AStateSlotsCGSpriteGoesWithItsEngineSpriteAndReturnsNew)
{
    testsupport::SpriteEngineFixture engine({{"pic", 6, 4}});
    {
        CLLParts parts;
        ASSERT_TRUE(parts.GetCGSprite(1)->SetCG("pic", 0));
        // A setting other than the default, so that a reused sprite could be told from a new one
        // below.
        parts.GetCGSprite(1)->SetReductionSize(3);
        EXPECT_EQ(EngineSpriteCount(engine), 1u);
        // Another kind in the slot: the CG sprite and its engine sprite go,
        // and a CG sprite asked for again is a new one.
        parts.SetSpriteType(kTextSprite, 1);
        EXPECT_EQ(EngineSpriteCount(engine), 0u);
        CCGSprite* back = parts.GetCGSprite(1);
        EXPECT_EQ(back->GetCGName(), "");
        EXPECT_TRUE(back->GetSpriteNumbers().empty());
        EXPECT_EQ(back->GetReductionSize(), 0);
        EXPECT_EQ(back->GetWidth(), 0);
        ASSERT_TRUE(back->SetCG("pic", 0));
        EXPECT_EQ(back->GetWidth(), 6);
        EXPECT_EQ(back->GetHeight(), 4);
        // A second slot with a picture, so that the load below has to replace more than one engine
        // sprite.
        ASSERT_TRUE(parts.GetCGSprite(2)->SetCG("pic", 0));

        // Reading the holder back replaces the slots that hold engine
        // sprites: the old ones go, as many new ones are made.
        fileimage::CFileImageMaker saved;
        parts.Save(saved);
        fileimage::CFileImageAnalyser image(saved.GetBuffer().data(), saved.GetBuffer().size());
        ASSERT_TRUE(parts.Load(image));
        // Two and not four: the sprites held before the load were released.
        EXPECT_EQ(EngineSpriteCount(engine), 2u);
        // GetSprite looks at the slot as the load left it. The cast relies on the slot's kind
        // being a CG sprite, which is what was saved.
        EXPECT_EQ(static_cast<CCGSprite*>(parts.GetSprite(1))->GetCGName(), "pic");
        EXPECT_EQ(static_cast<CCGSprite*>(parts.GetSprite(2))->GetCGName(), "pic");
    }
    EXPECT_EQ(EngineSpriteCount(engine), 0u);
}

TEST(TextStyle, ClampsComparesEveryFieldAndSizesCells)
{
    // This constructor holds colours to 0..255, so 300 becomes 255 and -5 becomes 0. It takes no
    // alpha and sets it to 255.
    const CCharSpriteProperty a(0, 16, 300, -5, 128, 0, 0, 0, 0, 0);
    EXPECT_EQ(a.textColor[0], 255);
    EXPECT_EQ(a.textColor[1], 0);
    EXPECT_EQ(a.textColor[3], 255);
    CCharSpriteProperty b = a;
    EXPECT_EQ(a, b);
    // Alpha is not among the constructor's arguments and so is easily left out of a comparison; a
    // difference of 1 must be enough.
    b.textColor[3] = 254;
    EXPECT_NE(a, b);
    b = a;
    b.edgeColor[3] = 0;
    EXPECT_NE(a, b);

    CCharSpriteProperty s;
    EXPECT_EQ(s.GetCharCellSize(), 16);
    // Cells have an even size: 17 goes up to 18.
    s.size = 17;
    EXPECT_EQ(s.GetCharCellSize(), 18);
    s.size = 15, s.charWidth = 1.2f, s.edgeWidth = 0.5f;
    EXPECT_EQ(s.GetCharCellSize(), 20);
    // A charWidth of 0 does not shrink the cell to nothing, and the wide edge is limited: the cell
    // grows by 32 over the size of 16, less than the edge's own 40.
    s.size = 16, s.charWidth = 0, s.edgeWidth = 40;
    EXPECT_EQ(s.GetCharCellSize(), 48);
}

TEST(TextStyle, TakesAStepsTwelveWordsInOrderAsTheyAre)
{
    // Colours outside 0..255 and alphas below 255 are copied, not held: the
    // words are a step's, already a style.
    const CCharSpriteProperty s({512, 24, 300, -1, 7, 128, std::bit_cast<std::int32_t>(1.5f),
                                 std::bit_cast<std::int32_t>(2.25f), 1, 2, 3, 0});
    EXPECT_EQ(s.fontType, 512);
    EXPECT_EQ(s.size, 24);
    EXPECT_EQ(std::vector<int>(s.textColor, s.textColor + 4), (std::vector<int>{300, -1, 7, 128}));
    // The two widths travel as the bits of a float inside an integer word; converting the word's
    // value would give a huge number in place of 1.5.
    EXPECT_EQ(s.charWidth, 1.5f);
    EXPECT_EQ(s.edgeWidth, 2.25f);
    EXPECT_EQ(std::vector<int>(s.edgeColor, s.edgeColor + 4), (std::vector<int>{1, 2, 3, 0}));
    // With alphas of 255 and colours in range, both constructors must agree, which also pins the
    // order of the twelve words.
    const CCharSpriteProperty plain({0, 16, 255, 255, 255, 255, 0, 0, 0, 0, 0, 255});
    EXPECT_EQ(plain, CCharSpriteProperty(0, 16, 255, 255, 255, 0, 0, 0, 0, 0));
}

TEST(Text, TruncateCountsShiftJisCharactersAndKeepsALoneLeadByte)
{
    // A two-byte character counts as one, so n = 1 keeps two bytes of the Japanese text. A count
    // of 0 or below empties the string, and one beyond its end changes nothing.
    const struct {
        std::string in;
        int n;
        std::string out;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"\x82\xa0\x82\xa2x", 1, "\x82\xa0"},
        {"\x82\xa0\x82\xa2x", 2, "\x82\xa0\x82\xa2"},
        {"a\x82", 5, "a\x82"}, // a lead byte at the end stands alone
    };
    for (const auto& c : cases) {
        // Truncation works in place, so each case gets a copy.
        std::string text = c.in;
        TruncateSjisString(text, c.n);
        EXPECT_EQ(text, c.out) << c.in << " " << c.n;
    }

    int color[4];
    // Colours are held to 0..255, so 300 becomes 255 and -1 becomes 0, and the fourth entry is
    // filled with full alpha.
    MakeOpaqueColor(color, 300, -1, 7);
    EXPECT_EQ(std::vector<int>(color, color + 4), (std::vector<int>{255, 0, 7, 255}));
}

} // namespace
} // namespace partsengine
