// Flat animations played on the real sprite engine: key composition, the
// pictures of stop-motion series, and the layer views' stepping.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "parts/flat/flat.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_view.h"
#include "parts/flat/flat_graphic_layer_view.h"
#include "parts/flat/flat_key_matrix.h"
#include "parts/flat/flat_sprite_view.h"
#include "parts/flat/flat_sprite.h"
#include "parts/flat/flat_view.h"
#include "parts/core/component_list.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/geometry.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "tests/support/build_paths.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

// Base fixture for the tests here that need the sprite engine. It compiles flat text to the binary
// form, loads it, and hands out views that draw on real engine sprites, so the checks read the
// sprites' own corners, colours and show flags. The derived fixtures add a stepped view and an
// emitter layer on top.
class FlatPlayTest : public ::testing::Test {
protected:
    FlatPlayTest() : fixture_(std::vector<testsupport::SpriteEngineFixture::CG>{}) {}
    // A derived fixture's view_ is a member of the derived class, so it is already destroyed when
    // this body runs. The view therefore goes before the data it was given, and the data goes
    // while the engine and the wrapper are still alive.
    ~FlatPlayTest() override { data_.Reset(); }

    // Text goes through the flatc compiler and its bytes through CFlatData::Load, so each test
    // covers the file format as well as playback. The checks are EXPECT, since ASSERT cannot be
    // used in a function that returns a value; after a failed compile the test runs on with
    // whatever was loaded. A second call replaces data_, so do not keep the returned reference
    // across calls.
    CFlatData& Load(const std::string& text)
    {
        std::vector<unsigned char> file;
        std::string error;
        EXPECT_TRUE(flatc::CompileFlat(text, file, error)) << error;
        data_ = RefPtr<CFlatData>::Adopt(new CFlatData);
        EXPECT_TRUE(data_->Load(file.data(), std::int64_t(file.size())));
        return *data_.Get();
    }
    RefPtr<CFlatSpriteView> NewSpriteView()
    {
        return RefPtr<CFlatSpriteView>::Adopt(new CFlatSpriteView(&sprites_, nullptr, nullptr, &projection_, nullptr));
    }
    // The index of the picture a frame shows, -1 for none.
    static int Picked(const CFlatSpriteView& v, int frame)
    {
        // The choice is matched by address against the view's own list, which turns a pointer into
        // an index the tables can state. A null choice matches no listed picture and falls through
        // to -1.
        const CLLSprite* p = v.SelectPicture(frame);
        for (std::size_t i = 0; i < v.GetPictureCount(); ++i)
            if (v.GetPicture(i) == p)
                return int(i);
        return -1;
    }

    // The declaration order matters: members are destroyed from the last to the first, so the
    // engine in fixture_ outlives the wrapper, the projection and the data.
    testsupport::SpriteEngineFixture fixture_;
    CSpriteEngineWrapper sprites_;
    CProjection projection_{1024, 768};
    RefPtr<CFlatData> data_;
};

TEST_F(FlatPlayTest, StopMotionPicturesByLoopMode)
{
    // The series is found from the name "fire.png" alone: the picture itself, then _01 and _02
    // before the extension. The indexes in the table below are positions in that series.
    CFlatData& data = Load("header short\nlibrary\n picture \"fire.png\" png 4 4\n picture \"fire_01.png\" png 4 4\n"
                           " picture \"fire_02.png\" png 4 4\nend");
    // Each picture stays for two frames, so frame 6 is step 3 of a three-picture series. Mode 1
    // wraps it to picture 0, mode 2 turns back to picture 1, and mode 0 holds picture 2. Mode 2
    // repeats after 8 frames, as the end pictures are not doubled at the turns: 0 1 2 1, then 0
    // again.
    const struct {
        int loopMode;
        std::vector<int> pictures; // on frames 0, 1, 2 ...
    } cases[] = {
        {2, {0, 0, 1, 1, 2, 2, 1, 1, 0, 0, 1, 1}},
        {0, {0, 0, 1, 1, 2, 2, 2, 2, 2, 2}},
        {1, {0, 0, 1, 1, 2, 2, 0, 0, 1, 1}},
        {7, {0, 0, 1, 1, 2, 2, 2, 2, 2, 2}}, // outside the format: played once
        {-1, {0, 0, 1, 1, 2, 2, 2, 2}},
        {3, {0, 0, 0, 0}}, // a single picture
    };
    for (const auto& c : cases) {
        auto v = NewSpriteView();
        v->SetUp(c.loopMode, &data, "fire.png", 2);
        // Mode 3 takes the named picture and ignores the rest of the series, hence one picture
        // where the other modes find three. The count is asserted because the frame checks below
        // mean nothing on a wrong list.
        ASSERT_EQ(v->GetPictureCount(), c.loopMode == 3 ? 1u : 3u) << c.loopMode;
        for (std::size_t f = 0; f < c.pictures.size(); ++f)
            EXPECT_EQ(Picked(*v.Get(), int(f)), c.pictures[f]) << "mode " << c.loopMode << " frame " << f;
    }
}

TEST_F(FlatPlayTest, SeriesNamesKeepTheBaseAndLowerTheExtension)
{
    // The three names differ just in the case of the extension or in having an empty one. Base
    // names are matched as written, while the extension asked for is lowered before the numbered
    // names are built.
    CFlatData& data = Load("header short\nlibrary\n picture \"Fire_01.png\" png 4 4\n picture \"Fire_02.PNG\" png 4 4\n"
                           " picture \"bare_01.\" png 4 4\nend");
    auto v = NewSpriteView();
    // "Fire.PNG" leads to "Fire_01.png", which exists, and then to "Fire_02.png", which does not,
    // because the library spells it with a capital extension. The series ends there with one
    // picture.
    v->SetUp(1, &data, "Fire.PNG", 1); // no first picture: the series starts with the second
    ASSERT_EQ(v->GetPictureCount(), 1u);
    EXPECT_EQ(v->GetPictureName(0), "Fire_01.png");
    // A name without an extension still gets the dot after its number, so "bare" finds "bare_01."
    // and would not find "bare_01".
    v->SetUp(1, &data, "bare", 1);
    ASSERT_EQ(v->GetPictureCount(), 1u);
    EXPECT_EQ(v->GetPictureName(0), "bare_01.");
    v->SetUp(1, &data, "fire.png", 0); // no frames per picture: no pictures
    EXPECT_EQ(v->GetPictureCount(), 0u);
    EXPECT_EQ(v->SelectPicture(0), nullptr);
}

TEST_F(FlatPlayTest, KeysCombineDownTheChain)
{
    // Four keys, each used for one rule: 0 and 1 are composed together for the colours, blend and
    // flip, 2 is for the origin, and 3 is for a source rectangle that starts outside the picture.
    CFlatData& data = Load("header short version 9\ntimeline\n layer \"a\" \"pic\" kind 3\n"
                           "  key mul 128 128 128 alpha 255 add 200 0 0 texopt 1\n"
                           "  key mul 128 128 128 alpha 128 add 100 0 0 blend 2 texopt 1 src 10 0 500 20 flip 0 1\n"
                           "  key pos 100 100 origin 5 texopt 1\n"
                           "  key src 64 0 10 10 texopt 0\n"
                           "end\nlibrary\n picture \"pic\" png 64 64\n picture \"half\" png 64 32\nend");
    const auto& keys = data.GetMainTimeLine()->Layers().at(0)->graphicKeys;
    // Compose folds one key into what the matrix already holds, so parent and child keys are
    // applied by calling it in turn. Factors multiply on a scale of 255: 128 * 128 / 255 gives 64
    // for the colour and 255 * 128 / 255 gives 128 for alpha. Added colours sum, here 200 + 100 =
    // 300, and are not cut to 255 at this stage.
    CFlatKeyDataGraphicMatrix m(&projection_);
    m.Compose(*keys[0].Get());
    m.Compose(*keys[1].Get());
    EXPECT_EQ(m.mulColor[0], 64);
    EXPECT_EQ(m.alpha, 128);
    EXPECT_EQ(m.addColor[0], 300);
    EXPECT_EQ(m.blend, 2);
    EXPECT_TRUE(m.flipH);
    EXPECT_EQ(m.srcX, 10);
    // A copy is composed further so that m keeps its single flip for the drawing checks below.
    CFlatKeyDataGraphicMatrix twice = m;
    twice.Compose(*keys[1].Get()); // flips invert again; a blend of 0 would keep 2
    EXPECT_FALSE(twice.flipH);

    auto v = NewSpriteView();
    // Zero frames per picture is fine in mode 3, which has no series to time; in mode 1 the same
    // zero leaves the view without pictures.
    v->SetUp(3, &data, "pic", 0);
    // The arguments after the frame are the show flag and the alpha clipper's number, as the
    // second SetFrame call below confirms with false and 7.
    v->SetFrame(0, true, -1, m);
    chipmunk::CSprite* s = v->GetPicture(0)->GetSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->addColor[0], 255); // 300 drawn as 255
    EXPECT_EQ(s->multiplyColor[0], 64);
    EXPECT_EQ(s->alpha, 128);
    EXPECT_EQ(s->drawType, 2);
    EXPECT_EQ(s->show, 1);
    // x 10 to 64, y 0 to 20, mirrored: the left corner reads x 64.
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kLeftTop].u, 64);
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kRightBottom].u, 10);
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kRightBottom].v, 20);

    // Origin mode 5 centres a 64 x 32 picture on the key's position.
    auto half = NewSpriteView();
    half->SetUp(3, &data, "half", 0);
    CFlatKeyDataGraphicMatrix centred(&projection_);
    centred.Compose(*keys[2].Get());
    half->SetFrame(0, true, -1, centred);
    chipmunk::CVertex4 lt, rb;
    ASSERT_TRUE(half->GetPicture(0)->GetSprite()->GetScreenVertex(chipmunk::CSprite::kLeftTop, lt));
    ASSERT_TRUE(half->GetPicture(0)->GetSprite()->GetScreenVertex(chipmunk::CSprite::kRightBottom, rb));
    // The position (100, 100) less half of 64 x 32 gives the corner (68, 84), and plus half gives
    // (132, 116).
    EXPECT_NEAR(lt.x, 68, 0.01);
    EXPECT_NEAR(lt.y, 84, 0.01);
    EXPECT_NEAR(rb.x, 132, 0.01);
    EXPECT_NEAR(rb.y, 116, 0.01);

    // A source rectangle starting at the picture's width shows the whole picture.
    CFlatKeyDataGraphicMatrix whole(&projection_);
    whole.Compose(*keys[3].Get());
    EXPECT_EQ(whole.textureOption, 0);
    // The same sprite is set again from a matrix that has no flip, so the right corner now reads
    // 64 where the mirrored one read 10. State from the previous SetFrame must not linger: show,
    // clipper and texture option are all overwritten.
    v->SetFrame(1, false, 7, whole);
    EXPECT_FLOAT_EQ(s->cornerTexels[chipmunk::CSprite::kRightBottom].u, 64);
    EXPECT_EQ(s->show, 0);
    EXPECT_EQ(s->alphaClipper, 7);
    EXPECT_EQ(s->textureOption1, 0);
}

TEST_F(FlatPlayTest, ColourProductsOfHugeKeysStayInRange)
{
    // The factors sit at the ends of the int range, where a product or a sum in 32 bits would
    // overflow and could change sign.
    CFlatData& data = Load("header short\ntimeline\n layer \"a\" \"pic\" kind 3\n"
                           "  key mul 2147483647 -2147483647 0 alpha 2147483647 add 2147483647 0 0\nend");
    const auto& key = *data.GetMainTimeLine()->Layers().at(0)->graphicKeys[0].Get();
    CFlatKeyDataGraphicMatrix m(&projection_);
    // Three rounds are chosen with the signs in mind: an odd number of negative factors must stay
    // at or below zero, while the positive channel stays at or above it. The added colour would
    // reach three times 2147483647 and has to stop at that limit instead.
    for (int i = 0; i < 3; ++i)
        m.Compose(key);
    EXPECT_GE(m.mulColor[0], 0);
    EXPECT_LE(m.mulColor[1], 0);
    EXPECT_EQ(m.addColor[0], 2147483647);
}

// A view playing a main timeline of ten frames (0 to 9) of one picture, with
// the script keys given, at 30 frames a second.
class FlatStepTest : public FlatPlayTest {
protected:
    // The ten frames come from the picture key's repeat of 10. Both strings go inside the timeline
    // after that layer, so they must hold whole layer entries ending in a newline. A longer layer
    // in either of them lengthens the timeline.
    CFlatView& Play(const std::string& scripts, const std::string& extra = "")
    {
        Load("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 10\n" + scripts + extra +
             "end\nlibrary\n picture \"pic\" png 8 8\nend");
        view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
        view_->SetData(data_.Get());
        return *view_.Get();
    }
    // The frame shown after an update at that tick.
    int At(int tick)
    {
        // The clock is in milliseconds, so the tick is rounded up to the first whole millisecond
        // that has reached it. Tick 1 gives (1000 + 29) / 30 = 34; 33 ms would still fall just
        // short of 1/30 second and count as tick 0. The formula holds for timelines of 30 frames a
        // second.
        view_->clock = (tick * 1000 + 29) / 30;
        view_->Update();
        return view_->GetRootView()->GetCurrentFrame();
    }
    // Both ends are included, so Ticks(0, 12) makes 13 updates. Each update carries on from the
    // one before; the view is not rewound first.
    std::vector<int> Ticks(int from, int to)
    {
        std::vector<int> frames;
        for (int t = from; t <= to; ++t)
            frames.push_back(At(t));
        return frames;
    }
    RefPtr<CFlatView> view_;
};

TEST_F(FlatStepTest, StepsJumpsAndStops)
{
    // A script line reads frame, command, argument: command 1 jumps and command 2 stops. A script
    // acts as its frame is reached, before anything is shown, so with "9 1 0" tick 8 shows frame 8
    // and tick 9 already shows frame 0, never 9. A jump to the frame it stands on changes nothing
    // and does not hang the step. Without a jump the last frame, 9, is held.
    const struct {
        const char* name;
        std::string scripts;
        std::vector<int> frames; // at ticks 0 to 12
    } cases[] = {
        {"no loop", "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9}},
        {"jump 9 to 0",
         " layer \"s\" \"\" kind 5 frames 10\n  script 9 1 0\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3}},
        {"a jump to its own frame, once",
         " layer \"s\" \"\" kind 5 frames 10\n  script 4 1 4\n",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9}},
        {"stop", " layer \"s\" \"\" kind 5 frames 10\n  script 3 2\n", {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {"the later layer's jump wins",
         " layer \"s\" \"\" kind 5 frames 10\n  script 5 1 1\n layer \"t\" \"\" kind 5 frames 10\n  script 5 1 7\n",
         {0, 1, 2, 3, 4, 7, 8, 9, 9, 9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        Play(c.scripts);
        EXPECT_EQ(Ticks(0, 12), c.frames) << c.name;
    }
}

TEST_F(FlatStepTest, TheClockSeekingAndFrameRequests)
{
    // Ten seconds at once: 299 silent steps, then one drawn.
    Play("", " layer \"long\" \"\" kind 5 frames 400\n");
    // The first update sets the tick from which later ones are counted, so the 300 ticks below are
    // measured from here.
    EXPECT_EQ(At(0), 0);
    EXPECT_EQ(At(300), 300);
    EXPECT_EQ(At(300), 300); // the same tick only redraws
    view_->paused = true;
    // The tick still advances while paused. Were the ten ticks kept back, the update after the
    // pause would jump to frame 311 instead of stepping to 301.
    EXPECT_EQ(At(310), 300);
    view_->paused = false;
    EXPECT_EQ(At(311), 301); // updates while paused took the ticks along

    CFlatLayerView& root = *view_->GetRootView();
    // Seek clamps to the timeline: its 400 frames come from the layer "long", so 1000 ends at 399
    // and -5 at 0.
    root.Seek(1000);
    EXPECT_EQ(root.GetCurrentFrame(), 399);
    root.Seek(-5);
    EXPECT_EQ(root.GetCurrentFrame(), 0);

    // A request moves its frames whatever the clock says, from a sought
    // frame too; 0 only redraws.
    view_->frameRequest = true;
    // The count is added to the current frame, 0 after the Seek, although tick 311 has been seen
    // before and would by itself move nothing. Update consumes the request, so the flag has to be
    // set again before each of the next two.
    view_->requestedFrames = 1;
    EXPECT_EQ(At(311), 1);
    view_->frameRequest = true;
    view_->requestedFrames = 5;
    EXPECT_EQ(At(311), 6);
    view_->frameRequest = true;
    view_->requestedFrames = 0;
    // The clock has gone 189 ticks ahead, yet a request for 0 frames keeps frame 6: a request
    // replaces the clock's steps and is not added to them.
    EXPECT_EQ(At(500), 6);
    EXPECT_FALSE(view_->frameRequest);
}

TEST_F(FlatStepTest, LayersShowOnTheirFramesAndNestedTimelinesRestart)
{
    // The picture layer covers frames 10 to 14 and the nested one frames 2 and 3. The script layer
    // draws nothing; it stretches the timeline to 20 frames, so that there are frames after the
    // picture layer's end to look at.
    Load("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3 first 10\n  key repeat 5\n"
         " layer \"n\" \"inner\" kind 3 first 2\n  key repeat 2\n layer \"s\" \"\" kind 5 frames 20\nend\n"
         "library\n picture \"pic\" png 8 8\n timeline \"inner\"\n  layer \"c\" \"pic\" kind 3\n   key repeat 9\n"
         " end\nend");
    view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
    view_->SetData(data_.Get());
    CFlatLayerView& root = *view_->GetRootView();
    CFlatLayerGraphicView& picture = *root.GraphicLayers().at(0).Get();
    CFlatLayerGraphicView& nest = *root.GraphicLayers().at(1).Get();
    const auto shown = [&] { return picture.GetSpriteView()->GetPicture(0)->GetSprite()->show; };
    // The nested view exists just while its layer is on, so -1 in the results stands for no view
    // at all, as opposed to a view waiting at frame 0.
    const auto nested = [&] { return nest.GetNestedView() ? nest.GetNestedView()->GetCurrentFrame() : -1; };
    std::vector<int> pictures, inner;
    for (int t = 0; t <= 16; ++t) {
        At(t);
        pictures.push_back(shown());
        inner.push_back(nested());
    }
    EXPECT_EQ(pictures, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(inner, (std::vector<int>{-1, -1, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // Entering the layer again starts its timeline from frame 0.
    root.Seek(0);
    // The first update after a Seek shows the frame sought instead of stepping past it: ticks 17,
    // 18 and 19 show frames 0, 1 and 2. Frame 2 is where the nested layer begins, so its timeline
    // must be at 0 again and not carry on from the 1 it had reached.
    for (int t = 17; t <= 19; ++t)
        At(t);
    EXPECT_EQ(root.GetCurrentFrame(), 2);
    EXPECT_EQ(nested(), 0);
}

TEST_F(FlatStepTest, AFrameRateOfZeroNeverTicks)
{
    // There is no library here, as the test reads nothing but the tick and the frame number.
    Load("header short fps 0\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 3\nend");
    view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
    view_->SetData(data_.Get());
    // With a rate of 0 every clock value must come out as tick 0. INT_MAX is in the list to take
    // the clock to the end of its range.
    for (int clock : {0, 1000, 100000, INT_MAX}) {
        view_->clock = clock;
        view_->Update();
        EXPECT_EQ(view_->lastTick, 0);
        EXPECT_EQ(view_->GetRootView()->GetCurrentFrame(), 0);
    }
}

TEST(FlatEmitterView, SpawnCountsOverTheSpawnFrames)
{
    // The counts of a row add up to its total and differ from each other by one at most: 10 over 4
    // frames gives 2 + 3 + 2 + 3. With fewer particles than frames some frames get none, and a
    // negative total is treated as zero.
    const struct {
        int total;
        int frames;
        std::vector<int> counts;
    } cases[] = {
        {10, 4, {2, 3, 2, 3}}, {3, 5, {1, 0, 1, 0, 1}}, {1, 4, {1, 0, 0, 0}}, {4, 4, {1, 1, 1, 1}},
        {7, 1, {7}},           {0, 3, {0, 0, 0}},       {-5, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<int> counts;
        for (int i = 0; i < c.frames; ++i)
            counts.push_back(CFlatEmitterView::SpawnCount(i, c.frames, c.total));
        EXPECT_EQ(counts, c.counts) << c.total << " over " << c.frames;
        // The first index past the spawn frames must give nothing, or a layer would go on spawning
        // after its last birth.
        EXPECT_EQ(CFlatEmitterView::SpawnCount(c.frames, c.frames, c.total), 0);
    }
}

// An emitter layer of eight frames on a stage of 100 pixels a metre.
class FlatEmitterTest : public FlatStepTest {
protected:
    // The pieces are pasted into the text as they are. Fields and library entries need a newline
    // at their end, while keys get theirs here. The emitter layer has to stay the first layer,
    // since Emitter() reads layer 0. The default stage has 1024 / 10.24 = 100 pixels a metre;
    // tests that need another scale pass their own header.
    CFlatView& PlayEmitter(const std::string& fields, const std::string& keys = "key pos 300 200 repeat 8",
                           const std::string& library = "",
                           const std::string& header = "header short fps 30 stage 1024 768 metres 10.24")
    {
        Load(header + "\ntimeline\n layer \"em\" \"e\" kind 3\n  " + keys +
             "\nend\nlibrary\n picture \"dot\" png 4 4\n" + library + " emitter \"e\"\n  pictureName \"dot\"\n" +
             fields + " end\nend");
        view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
        view_->SetData(data_.Get());
        return *view_.Get();
    }
    CFlatEmitterView* Emitter() { return view_->GetRootView()->GraphicLayers().at(0)->GetEmitterView(); }
    // The top-left corner of every particle shown, in pool order.
    std::vector<std::pair<float, float>> Particles()
    {
        // Hidden pool entries and pictures without an engine sprite are skipped, so the size of
        // the result is the number of particles alive at that frame. Without an emitter view the
        // list is empty.
        std::vector<std::pair<float, float>> out;
        CFlatEmitterView* e = Emitter();
        for (std::size_t i = 0; e && i < e->GetPoolSize(); ++i)
            for (std::size_t p = 0; p < e->GetPoolView(i)->GetPictureCount(); ++p)
                if (const chipmunk::CSprite* s = e->GetPoolView(i)->GetPicture(p)->GetSprite(); s && s->show) {
                    chipmunk::CVertex4 v;
                    s->GetScreenVertex(chipmunk::CSprite::kLeftTop, v);
                    out.emplace_back(v.x, v.y);
                }
        return out;
    }
};

// Two tests count on ten particles that live five frames each. Spread and speed have random parts,
// so the fixed seed is what makes one run comparable with another position for position.
const char kSpray[] = "  particleCount 10\n  lifeFrames 5\n  scaleStart 1\n  scaleEnd 0.5\n  scaleXStart 1\n"
                      "  scaleXEnd 1\n  scaleYStart 1\n  scaleYEnd 1\n  emitShape 3\n  shapeSizeA 0.5\n"
                      "  shapeSizeB 0.2\n  directionMode 1\n  directionX 1\n  spreadAngle 60\n  speed 3\n"
                      "  speedRandomPercent 20\n  gravityOn 1\n  fadeInFrames 2\n  fadeOutFrames 2\n"
                      "  randomSeed 1234\n";

TEST_F(FlatEmitterTest, ParticlesAreBornAndReplayedAlike)
{
    PlayEmitter(kSpray);
    // Four spawn frames (8 + 1 - 5) of 2, 3, 2 and 3 particles, each living five frames.
    std::vector<std::size_t> shown;
    std::vector<std::vector<std::pair<float, float>>> frames;
    for (int t = 0; t <= 7; ++t) {
        EXPECT_EQ(At(t), t);
        frames.push_back(Particles());
        shown.push_back(frames.back().size());
    }
    // Births of 2, 3, 2 and 3 add up to 10 by frame 3. A particle born at frame b is shown from b
    // to b + 4, so the first two leave at frame 5 (8 left), three more at frame 6 (5) and two more
    // at frame 7 (3). The last group lives up to the layer's last frame.
    EXPECT_EQ(shown, (std::vector<std::size_t>{2, 5, 7, 10, 10, 8, 5, 3}));
    // Ten is the largest number alive at once, and it must not grow while frames are played.
    EXPECT_EQ(Emitter()->GetPoolSize(), 10u);

    // Back to frame 2: the same particles, though the key history moved on.
    view_->GetRootView()->Seek(2);
    // With restart set, Update takes one step whatever the clock says, and a step after a Seek
    // shows the frame sought. The positions must match frame 2 exactly as floats, so a particle
    // has to follow from the seed and the frame and not from the frames played before.
    view_->restart = true;
    view_->Update();
    EXPECT_EQ(Particles(), frames[2]);

    // The positions are kept in a table, written anew only on purpose.
    std::ostringstream table;
    // Two decimals keep the table readable and let differences in the far digits of a float pass.
    // Each line carries its frame, so a mismatch can be found by eye.
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (const auto& [x, y] : frames[f]) {
            char line[64];
            std::snprintf(line, sizeof line, "%zu %.2f %.2f\n", f, x, y);
            table << line;
        }
    const std::string path = testsupport::SourceDir() + "/tests/parts/flat/emitter_positions.txt";
    // The variable just has to exist; even an empty value counts. The run then writes the table
    // into the source tree and reports a skip, so that writing new values is never taken for a
    // passed comparison. VariantsDrawAsKept obeys the same variable, so one run can rewrite both
    // tables.
    if (std::getenv("TOBIN_WRITE_PARTICLES")) {
        std::ofstream(path) << table.str();
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path);
    // A table that cannot be opened fails the test here and is not compared as an empty one. The
    // comparison below is of whole texts, so line order and the last newline count too.
    ASSERT_TRUE(in) << path;
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(table.str(), kept.str());
}

TEST_F(FlatEmitterTest, EmittersThatShowNothing)
{
    // The spawn frames are the layer's frames + 1 - the life. In the last case that is 8 + 1 - 10
    // = -1: no particle could finish its life within the layer, so none is born.
    const struct {
        const char* name;
        std::string fields;
        std::string keys;
    } cases[] = {
        {"no particles", "  particleCount 0\n  lifeFrames 2\n", "key repeat 8"},
        {"fewer than none", "  particleCount -3\n  lifeFrames 2\n", "key repeat 8"},
        {"no life", "  particleCount 5\n  lifeFrames 0\n", "key repeat 8"},
        {"a life longer than the layer", "  particleCount 5\n  lifeFrames 10\n", "key repeat 8"},
    };
    for (const auto& c : cases) {
        PlayEmitter(c.fields, c.keys);
        std::size_t shown = 0;
        for (int t = 0; t <= 7; ++t) {
            At(t);
            shown += Particles().size();
        }
        EXPECT_EQ(shown, 0u) << c.name;
    }
}

TEST_F(FlatEmitterTest, ComputedValuesOutOfRangeDrawNothingWorse)
{
    // Run under the sanitizers: no conversion of NaN or of a huge float to int.
    const char* faults[] = {
        "  particleCount 3\n  lifeFrames 3\n  fadeInFrames 0\n  fadeOutFrames 0\n  speed nan\n  scaleStart inf\n",
        "  particleCount 3\n  lifeFrames 3\n  pathMode 1\n  speed 1e38\n  acceleration -1e38\n  targetX nan\n",
        "  particleCount 3\n  lifeFrames 3\n  pathMode 2\n  targetPictureName \"dot\"\n  acceleration 1\n",
        "  particleCount 2000000000\n  lifeFrames 1\n  pictureOrigin 9\n  pictureName \"missing\"\n",
        ("  particleCount 3\n  lifeFrames 3\n  directionMode 4\n  directionZ 1\n  alignToDirection 1\n"
         "  gravityOn 1\n  mass 2\n  airResistance 0.5\n  keyFollowMode 0\n  inheritPosition 1\n"),
    };
    for (const char* f : faults) {
        PlayEmitter(f);
        for (int t = 0; t <= 7; ++t)
            At(t);
        // The pool must stay under its limit whatever the data asks for. Two billion particles
        // with a life of one frame spread over eight spawn frames would otherwise mean 250 million
        // births in the first frame alone.
        EXPECT_LE(Emitter()->GetPoolSize(), std::size_t(CFlatEmitterView::kMaxParticles)) << f;
    }
}

// The emitter fields of every data version are written from version 6 on.
const char kVersion9[] = "header short version 9 fps 30 stage 1024 768 metres 10.24";

// Still particles, one born a frame and living four: where each stands
// shows which keys of the emitter it follows.
const char kStill[] = "  lifeFrames 4\n  pictureOrigin 1\n  scaleStart 1\n  scaleEnd 1\n"
                      "  scaleXStart 1\n  scaleXEnd 1\n  scaleYStart 1\n  scaleYEnd 1\n";

TEST_F(FlatEmitterTest, ParticlesFollowTheKeysOfTheirMode)
{
    // The emitter moves 10 pixels right a frame from x 300.
    std::string keys;
    for (int f = 0; f < 8; ++f)
        keys += "key pos " + std::to_string(300 + 10 * f) + " 200\n  ";
    // Five particles over 8 + 1 - 4 = 5 spawn frames give one birth a frame. At frame 4 the one
    // born at frame 0 has ended its four frames, and those born at 1 to 4 remain, where the
    // emitter stood at x 310, 320, 330 and 340. Following the birth key shows these four values;
    // following the current key shows 340 four times. With picture origin 1 the corner read is the
    // position itself.
    const struct {
        const char* name;
        std::string fields;
        std::vector<float> x; // at frame 4, oldest particle first
        float y;
    } cases[] = {
        {"mode 1: every particle where the emitter is", "  keyFollowMode 1\n", {340, 340, 340, 340}, 200},
        {"mode 2: each where it was born", "  keyFollowMode 2\n", {310, 320, 330, 340}, 200},
        {"mode 2 ignores the inherit values", "  keyFollowMode 2\n  inheritPosition 1\n", {310, 320, 330, 340}, 200},
        {"inherit 1: the current position", "  keyFollowMode 0\n  inheritPosition 1\n", {340, 340, 340, 340}, 200},
        {"inherit 2: the birth position", "  keyFollowMode 0\n  inheritPosition 2\n", {310, 320, 330, 340}, 200},
        {"inherit 0: the stage origin", "  keyFollowMode 0\n  inheritPosition 0\n", {0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        PlayEmitter(std::string(kStill) + "  particleCount 5\n" + c.fields, keys, "", kVersion9);
        // Each frame is played in turn, so the emitter's earlier keys have been seen by the time
        // the birth positions are needed.
        for (int t = 0; t <= 4; ++t)
            At(t);
        const auto shown = Particles();
        ASSERT_EQ(shown.size(), c.x.size()) << c.name;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i].first, c.x[i], 0.01) << c.name << ", particle " << i;
            EXPECT_NEAR(shown[i].second, c.y, 0.01) << c.name << ", particle " << i;
        }
    }
}

TEST_F(FlatEmitterTest, CurvedFlightToTheTargetOrAnOpaquePixelOfItsPicture)
{
    // One pixel a metre, so that a picture's pixel moves the target by a pixel.
    // Particles start still at (300, 200) and bend toward (100, 50); "alpha"
    // pictures are transparent only at their top-left pixel.
    const std::string library =
        " picture \"clear\" png 1 1 alpha\n picture \"holed\" png 6 3 alpha\n picture \"wide\" png 6 3\n";
    const struct {
        const char* name;
        std::string fields;
        bool offsets; // whether the pixel offsets of the picture are added
        bool holed;   // whether (0, 0) is never chosen
    } cases[] = {
        {"mode 1 ignores the picture", "  pathMode 1\n  targetPictureName \"holed\"\n", false, false},
        {"no such picture: the point", "  pathMode 2\n  targetPictureName \"none\"\n", false, false},
        {"no opaque pixel: the point", "  pathMode 2\n  targetPictureName \"clear\"\n", false, false},
        {"an opaque pixel of the picture", "  pathMode 2\n  targetPictureName \"holed\"\n", true, true},
        {"any pixel of an opaque picture", "  pathMode 2\n  targetPictureName \"wide\"\n", true, false},
    };
    for (const auto& c : cases) {
        // Twenty particles over five spawn frames are four a frame. The fixed seed keeps the
        // chosen pixels the same from run to run.
        PlayEmitter(std::string(kStill) + "  particleCount 20\n  randomSeed 5\n  targetX 100\n  targetY 50\n" +
                        c.fields,
                    "key pos 300 200 repeat 8", library, "header short version 9 fps 30 stage 1024 768 metres 1024");
        std::set<std::pair<int, int>> seen;
        for (int t = 0; t <= 7; ++t) {
            At(t);
            const auto shown = Particles();
            // Four particles a frame over five spawn frames, oldest first; the
            // youngest stand at the start.
            const int first = std::max(0, t - 3), last = std::min(t, 4);
            ASSERT_EQ(int(shown.size()), 4 * std::max(last - first + 1, 0)) << c.name << " at " << t;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                // The pool lists particles oldest first in groups of four, so the index alone
                // tells the birth frame. Particles of age 0 are left out because they have not
                // moved: f would be 0 and the division below has no answer.
                const int age = t - (first + int(i) / 4);
                if (age == 0)
                    continue;
                // A straight path: the table's length reaches 1023/1024 of the
                // way, walked in 1024ths by index.
                const float f =
                    std::trunc(float(age) / 4.0f * 1024.0f) / 1024.0f * (1023.0f / 1024.0f) * (1023.0f / 1024.0f);
                // This solves the path backward for the target. A particle stands at 300 + f *
                // (100 + px - 300), so dividing its way by f and adding 200 gives px; y works
                // alike with 200 and 50. At age 1, f is about 0.2495, and a particle bound for the
                // bare point stands at x 250.1, which comes back as 0.
                const float ox = (shown[i].first - 300) / f + 200, oy = (shown[i].second - 200) / f + 150;
                const int px = int(std::lround(ox)), py = int(std::lround(oy));
                // A target moved by a picture pixel must come back as a whole number. The
                // tolerance applies after the division, which at age 1 enlarges an error in the
                // position about four times.
                EXPECT_NEAR(ox, px, 0.05) << c.name << " at " << t << ", particle " << i;
                EXPECT_NEAR(oy, py, 0.05) << c.name << " at " << t << ", particle " << i;
                seen.insert({px, py});
            }
        }
        if (!c.offsets) {
            EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{0, 0}})) << c.name;
            continue;
        }
        // The pictures have 18 pixels, so more than four different ones show that the choice is
        // spread and not stuck on one pixel or one row's start.
        EXPECT_GT(seen.size(), 4u) << c.name;
        for (const auto& [px, py] : seen) {
            EXPECT_TRUE(px >= 0 && px < 6 && py >= 0 && py < 3) << c.name << ": " << px << ", " << py;
            if (c.holed) {
                EXPECT_NE(std::pair(px, py), std::pair(0, 0)) << c.name;
            }
        }
    }
}

// A target picture replaced while particles fly moves their targets: the
// particles then stand where a view that had the replacement from the start
// shows them.
TEST_F(FlatEmitterTest, AReplacedTargetPictureRetargetsLiveParticles)
{
    // The CG is larger than the library picture it replaces. That one is a single transparent
    // pixel, so until the replacement the particles head for the bare target point.
    fixture_.AddCG({"goalcg", 40, 30});
    const std::string fields = std::string(kStill) +
        "  particleCount 20\n  randomSeed 5\n  pathMode 2\n"
        "  targetX 100\n  targetY 50\n  targetPictureName \"goal\"\n";
    const std::string header = "header short version 9 fps 30 stage 1024 768 metres 1024";
    // PlayEmitter is used for its Load; the view it makes has no proxies and is dropped at once
    // for one that has them. With replaceFirst the proxy is set before the first update and needs
    // no reload. Otherwise it comes after frame 4, and ReloadTexture tells the layers already
    // built to take it up.
    const auto play = [&](CFlatProxyData& proxies, bool replaceFirst) {
        PlayEmitter(fields, "key pos 300 200 repeat 8", " picture \"goal\" png 1 1 alpha\n", header);
        view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, &proxies));
        view_->SetData(data_.Get());
        if (replaceFirst)
            proxies.SetTextureProxy("goalcg", "goal");
        for (int t = 0; t <= 4; ++t)
            At(t);
        const auto before = Particles();
        if (!replaceFirst) {
            proxies.SetTextureProxy("goalcg", "goal");
            view_->GetRootView()->ReloadTexture("goal");
        }
        At(5);
        return std::pair(before, Particles());
    };
    // Each run has proxies of its own, so the replacement made in the first cannot reach the
    // second.
    CFlatProxyData early, late;
    const auto [withReplacement, replacedAtFive] = play(early, true);
    const auto [withoutReplacement, reloaded] = play(late, false);
    // Up to frame 4 the two runs must differ, or their agreement at frame 5 would prove nothing
    // about the reload.
    EXPECT_NE(withReplacement, withoutReplacement);
    EXPECT_EQ(reloaded, replacedAtFive);
    // The view was given a pointer to late, a local that dies with this function, while view_
    // belongs to the fixture and would outlive it.
    view_.Reset();
}

// A particle picture replaced while particles fly: the particles are drawn
// on the pool's new engine sprites as if the replacement had been there from
// the start.
TEST_F(FlatEmitterTest, AReplacedParticlePictureDrawsOnItsNewSprites)
{
    fixture_.AddCG({"bigcg", 40, 30});
    const auto play = [&](CFlatProxyData& proxies, bool replaceFirst) {
        PlayEmitter(kSpray);
        view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, &proxies));
        view_->SetData(data_.Get());
        if (replaceFirst)
            proxies.SetTextureProxy("bigcg", "dot");
        for (int t = 0; t <= 4; ++t)
            At(t);
        if (!replaceFirst) {
            proxies.SetTextureProxy("bigcg", "dot");
            view_->GetRootView()->ReloadTexture("dot");
        }
        At(5);
        std::vector<int> numbers;
        // The sprites are looked up by number in the engine's scene and not through the pool. A
        // number left over from the sprites before the reload would then find nothing, and the
        // count below would fall short.
        view_->GetRootView()->CollectSpriteNumbers(numbers);
        std::vector<std::array<float, 4>> quads;
        for (int n : numbers)
            if (const chipmunk::CSprite* sp = fixture_.Engine().GetModel().GetCurrentScene().sprites.Find(n);
                sp && sp->show) {
                chipmunk::CVertex4 a, b;
                sp->GetScreenVertex(chipmunk::CSprite::kLeftTop, a);
                sp->GetScreenVertex(chipmunk::CSprite::kRightBottom, b);
                quads.push_back({a.x, a.y, b.x, b.y});
            }
        return quads;
    };
    CFlatProxyData early, late;
    const auto fromTheStart = play(early, true);
    const auto reloaded = play(late, false);
    // Frame 5 shows eight of the ten particles, as the first two ended after frame 4. The count is
    // asserted so that two empty lists cannot pass as equal.
    ASSERT_EQ(fromTheStart.size(), 8u);
    EXPECT_EQ(reloaded, fromTheStart);
    // Past 4 pixels: the 40 x 30 picture at a scale of 0.5 to 1.
    for (const auto& q : reloaded)
        EXPECT_GT(std::hypot(q[2] - q[0], q[3] - q[1]), 10.0f);
    // As above, the view must go before the local proxies it points to.
    view_.Reset();
}

// Every path through the particle maker at once, written down so that a
// faster maker must draw exactly the same: shapes, directions, paths, follow
// modes, inheritance and the random ranges.
TEST_F(FlatEmitterTest, VariantsDrawAsKept)
{
    // Position, rotation, alpha and scale all change from key to key, so a particle that takes its
    // birth key where the current one is due, or the reverse, lands elsewhere. The y offset is 3 *
    // f * f taken modulo 40, which makes the path jump: frame 3 stands at 227 and frame 4 at 208.
    std::string moving;
    for (int f = 0; f < 10; ++f)
        moving += "key pos " + std::to_string(300 + 7 * f) + " " + std::to_string(200 + 3 * f * f % 40) + " rot 0 0 " +
            std::to_string(f * 11) + " alpha " + std::to_string(255 - 9 * f) + " scale " + std::to_string(1 + f % 3) +
            " 1\n  ";
    const std::string base = "  particleCount 23\n  lifeFrames 4\n  scaleStart 1\n  scaleStartRandom 0.4\n"
                             "  scaleEnd 0.5\n  scaleEndRandom 0.2\n  scaleXStart 1\n  scaleXEnd 2\n  scaleYStart 1\n"
                             "  scaleYEnd 1\n  scaleYStartRandom 0.5\n  rotationZStart 10\n  rotationZStartRandom 30\n"
                             "  rotationZEnd 90\n  rotationXStart 5\n  rotationXEndRandom 10\n  speed 2\n"
                             "  speedRandomPercent 30\n  randomSeed 77\n  fadeInFrames 1\n  fadeOutFrames 3\n";
    const struct {
        const char* name;
        std::string fields;
    } cases[] = {
        {"sphere, random directions",
         "  emitShape 1\n  shapeSizeA 0.6\n  shapeSizeB 0.3\n  directionMode 0\n"
         "  spreadAngle 40\n  scaleSameRandom 1\n  alignToDirection 1\n"},
        {"ring, around an axis",
         "  emitShape 2\n  shapeSizeA 0.5\n  directionMode 4\n  directionX 0.3\n"
         "  directionY 1\n  spreadAngle 25\n  rotationSameRandom 1\n"},
        {"with the emitter's motion",
         "  emitShape 3\n  shapeSizeA 0.4\n  shapeSizeB 0.4\n  directionMode 2\n"
         "  spreadAngle 90\n  alignToDirection 1\n  curveDistance 1\n  curveExponent 2\n"},
        {"against the emitter's motion",
         "  directionMode 3\n  spreadAngle 10\n  acceleration -3\n"
         "  curveDistance 0.5\n  curveExponent -3\n"},
        {"away from the centre",
         "  emitShape 1\n  shapeSizeA 0.5\n  directionMode 5\n  gravityOn 1\n  mass 2\n"
         "  airResistance 0.7\n  keyFollowMode 1\n"},
        {"curved toward a point",
         "  emitShape 3\n  shapeSizeA 0.3\n  directionMode 1\n  directionY -1\n"
         "  spreadAngle 30\n  pathMode 1\n  targetX 1\n  targetY 2\n  acceleration 2\n"
         "  keyFollowMode 0\n  inheritPosition 1\n  inheritAlpha 1\n"},
        {"curved toward a picture",
         "  directionMode 1\n  directionX 1\n  pathMode 2\n  targetPictureName \"goal\"\n"
         "  targetX 3\n  acceleration -1\n  keyFollowMode 0\n  inheritScale 2\n"
         "  inheritRotation 1\n  inheritAlpha 2\n"},
        {"birth keys, curved at the current one",
         "  pathMode 1\n  targetX 2\n  keyFollowMode 2\n"
         "  inheritPosition 1\n  gravityOn 1\n"},
    };
    std::ostringstream table;
    for (const auto& c : cases) {
        // The ten keys and a life of 4 leave 10 + 1 - 4 = 7 spawn frames for the 23 particles, so
        // births per frame are uneven and several ages are alive together.
        PlayEmitter(base + c.fields, moving, " picture \"goal\" png 6 5 alpha\n", kVersion9);
        table << c.name << "\n";
        // Forward, a frame again, back, and jumps past and into the lives shown.
        for (int t : {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 3, 4, 9, 2, 5, 7}) {
            if (t < view_->GetRootView()->GetCurrentFrame()) {
                // Going back needs both parts: Seek sets the frame, and a request for 0 frames
                // makes the update draw it without stepping on.
                view_->GetRootView()->Seek(t);
                view_->frameRequest = true;
                view_->requestedFrames = 0;
                view_->Update();
            } else {
                At(t);
            }
            CFlatEmitterView* e = Emitter();
            for (std::size_t i = 0; i < e->GetPoolSize(); ++i)
                for (std::size_t p = 0; p < e->GetPoolView(i)->GetPictureCount(); ++p)
                    if (const chipmunk::CSprite* sp = e->GetPoolView(i)->GetPicture(p)->GetSprite(); sp && sp->show) {
                        chipmunk::CVertex4 a, b;
                        sp->GetScreenVertex(chipmunk::CSprite::kLeftTop, a);
                        sp->GetScreenVertex(chipmunk::CSprite::kRightBottom, b);
                        char line[128];
                        // The alpha is written beside the corners, so fades and inherited alpha
                        // are covered as well as placement. The order of the lines is the pool's
                        // order, which a faster maker must therefore keep too.
                        std::snprintf(line, sizeof line, "%d %.2f %.2f %.2f %.2f %d\n", t, a.x, a.y, b.x, b.y,
                                      sp->alpha);
                        table << line;
                    }
        }
    }
    const std::string path = testsupport::SourceDir() + "/tests/parts/flat/emitter_variants.txt";
    if (std::getenv("TOBIN_WRITE_PARTICLES")) {
        std::ofstream(path) << table.str();
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(table.str(), kept.str());
}

// Every corner drawn over 200 frames of moving layers and emitters of each
// path kind, hashed bit for bit: a faster placement must draw the same.
TEST_F(FlatEmitterTest, TwoHundredFramesDrawTheKeptCorners)
{
    constexpr int kFrames = 200;
    std::string text = std::string(kVersion9) + "\ntimeline\n layer \"g\" \"dot\" kind 3\n";
    std::string moving;
    // The offsets are taken modulo numbers that do not divide one another, so position, rotation
    // and alpha do not all repeat together within the 200 frames. The scale of 1 by 2 on the
    // picture layer stretches it before the rotation is seen, which a square would hide.
    for (int f = 0; f < kFrames; ++f) {
        text += "  key pos " + std::to_string(100 + f * 3 % 700) + " " + std::to_string(80 + f * 7 % 500) +
            " rot 0 0 " + std::to_string(f * 13 % 360) + " alpha " + std::to_string(128 + f % 128) + " scale 1 2\n";
        moving += "  key pos " + std::to_string(400 + f % 50) + " " + std::to_string(300 + f * f % 30) + " rot 0 0 " +
            std::to_string(f * 3 % 360) + " scale " + std::to_string(1 + f % 2) + " 1\n";
    }
    // Each letter names both a layer and the emitter it plays, so the four emitters below must use
    // these same names.
    for (const char* e : {"s", "c", "w", "k"})
        text += std::string(" layer \"") + e + "\" \"" + e + "\" kind 3\n" + moving;
    const std::string spray = "  pictureName \"dot\"\n  particleCount 400\n  lifeFrames 20\n  scaleStart 1\n"
                              "  scaleEnd 0.5\n  scaleXStart 1\n  scaleXEnd 1\n  scaleYStart 1\n  scaleYEnd 1\n"
                              "  emitShape 3\n  shapeSizeA 0.5\n  shapeSizeB 0.2\n  directionMode 1\n  directionX 1\n"
                              "  spreadAngle 60\n  speed 3\n  speedRandomPercent 20\n  fadeInFrames 2\n"
                              "  fadeOutFrames 2\n  rotationZStart 0\n  rotationZEnd 180\n  randomSeed 1234\n";
    text += "end\nlibrary\n picture \"dot\" png 4 4\n";
    text += " emitter \"s\"\n" + spray + "  gravityOn 1\n  alignToDirection 1\n  rotationZEndRandom 40\n end\n";
    text += " emitter \"c\"\n" + spray + "  pathMode 1\n  targetX 2\n  targetY 1\n  acceleration 1\n end\n";
    text += " emitter \"w\"\n" + spray +
        "  pathMode 1\n  targetX -1\n  acceleration -1\n  keyFollowMode 0\n  inheritPosition 1\n"
        "  inheritRotation 1\n  inheritScale 2\n end\n";
    text += " emitter \"k\"\n" + spray +
        "  keyFollowMode 2\n  gravityOn 1\n  mass 2\n  airResistance 0.7\n  pictureOrigin 5\n end\nend";
    Load(text);
    view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
    view_->SetData(data_.Get());

    // This is FNV-1a in 64 bits: xor in a byte, then multiply, wrapping as unsigned arithmetic
    // does. The order of the mix calls and of the sprites is part of the result.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            hash = (hash ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    };
    std::size_t drawn = 0;
    std::vector<int> numbers;
    for (int t = 0; t < kFrames; ++t) {
        // A frame out of step would spoil the hash for the rest of the run, so the test stops at
        // the first one.
        ASSERT_EQ(At(t), t);
        numbers.clear();
        view_->GetRootView()->CollectSpriteNumbers(numbers);
        for (int n : numbers) {
            const chipmunk::CSprite* s = fixture_.Engine().GetModel().GetCurrentScene().sprites.Find(n);
            if (!s || !s->show)
                continue;
            ++drawn;
            mix(&t, sizeof t);
            // The raw bytes are hashed, so a change in the last bit of a float shows, and so does
            // a change in the layout or type of these fields even when the picture looks the same.
            mix(s->corners, sizeof s->corners);
            mix(s->cornerTexels, sizeof s->cornerTexels);
            mix(&s->alpha, sizeof s->alpha);
            mix(&s->drawType, sizeof s->drawType);
        }
    }
    // The count can be worked out: four emitters with 400 particles of 20 frames each make 32000,
    // and the picture layer adds one sprite on each of 200 frames. If this holds and the hash does
    // not, the same number of sprites was drawn, but differently.
    EXPECT_EQ(drawn, 32200u);
    EXPECT_EQ(hash, 11796973671416564441ull);
}

// The particles a view keeps from frame to frame are those a view made
// afresh at the same frame draws: played on, replayed, sought back and
// jumped ahead within and past a life, on a still emitter (the keys it keeps
// are then the same whichever way it came).
TEST_F(FlatEmitterTest, KeptParticlesDrawAsOnesMadeAfresh)
{
    constexpr int kFrames = 120;
    const std::string spray = "  pictureName \"dot\"\n  particleCount 900\n  lifeFrames 25\n  scaleStart 1\n"
                              "  scaleEnd 0.5\n  scaleXStart 1\n  scaleXEnd 1\n  scaleYStart 1\n  scaleYEnd 1\n"
                              "  emitShape 3\n  shapeSizeA 0.5\n  shapeSizeB 0.2\n  directionMode 1\n  directionX 1\n"
                              "  spreadAngle 60\n  speed 3\n  speedRandomPercent 20\n  fadeInFrames 2\n"
                              "  fadeOutFrames 2\n  rotationZStart 0\n  rotationZEnd 180\n  randomSeed 99\n";
    const std::string still = "  key pos 400 300 repeat " + std::to_string(kFrames) + "\n";
    Load(std::string(kVersion9) + "\ntimeline\n layer \"s\" \"s\" kind 3\n" + still + " layer \"c\" \"c\" kind 3\n" +
         still + "end\nlibrary\n picture \"dot\" png 4 4\n emitter \"s\"\n" + spray +
         "  gravityOn 1\n end\n emitter \"c\"\n" + spray +
         "  pathMode 1\n  targetX 2\n  targetY 1\n  acceleration 1\n end\nend");
    // One step on, or to a frame sought (which the next step shows).
    const auto show = [](CFlatView& view, int t, bool seek) {
        if (seek || t != view.GetRootView()->GetCurrentFrame() + 1)
            view.GetRootView()->Seek(t);
        view.restart = true;
        view.Update();
    };
    // Every particle sprite shown, its corners and alpha as bits.
    const auto drawn = [&](CFlatView& view) {
        std::vector<std::uint32_t> bits;
        std::vector<int> numbers;
        view.GetRootView()->CollectSpriteNumbers(numbers);
        for (int n : numbers)
            if (const chipmunk::CSprite* sp = fixture_.Engine().GetModel().GetCurrentScene().sprites.Find(n);
                sp && sp->show) {
                const auto* c = reinterpret_cast<const std::uint32_t*>(sp->corners);
                bits.insert(bits.end(), c, c + sizeof sp->corners / (sizeof(std::uint32_t)));
                bits.push_back(std::uint32_t(sp->alpha));
            }
        return bits;
    };
    view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
    view_->SetData(data_.Get());
    std::vector<int> path;
    for (int t = 0; t < 60; ++t)
        path.push_back(t);
    // The list begins on the frame just shown, twice. It then goes back to 40 and to 10, ahead by
    // 19 frames (10, 11, 30), which is within the life of 25, and ahead by 64 (31 to 95), which is
    // past it. Frame 119 is the last, where just the final births remain, and 0 begins anew. The
    // single steps between check that playing on after a jump works too.
    for (int t : {59, 59, 40, 41, 42, 10, 11, 30, 31, 95, 96, 97, 70, 119, 0, 1, 2})
        path.push_back(t);
    std::size_t checked = 0;
    for (int t : path) {
        show(*view_.Get(), t, false);
        ASSERT_EQ(view_->GetRootView()->GetCurrentFrame(), t);
        const std::vector<std::uint32_t> kept = drawn(*view_.Get());
        // The fresh view is made for one frame and dropped, so nothing it drew earlier can help it
        // agree.
        auto fresh = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, nullptr, nullptr));
        fresh->SetData(data_.Get());
        show(*fresh.Get(), t, true);
        ASSERT_EQ(fresh->GetRootView()->GetCurrentFrame(), t);
        EXPECT_EQ(drawn(*fresh.Get()), kept) << "frame " << t;
        checked += kept.size();
    }
    // This makes sure that plenty was compared, as empty lists on both sides would match at every
    // frame.
    EXPECT_GT(checked, 100000u);
}

TEST_F(FlatStepTest, SoundKeysPlayTheLibrarySoundOrItsReplacement)
{
    // The view is given pointers to these locals, so it is reset at the end of the test while they
    // still exist.
    partstest::FakePartsSoundChannels channels;
    CSoundManager sounds;
    sounds.SetClock(partstest::FakePartsSoundChannels::SteppingClock);
    CFlatProxyData proxies(&sounds);
    // The sound layer holds keys at frames 2, 3 and 6. The fake channels log -1 for the library's
    // own sound and the sound's number for a replacement.
    Load("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 10\n"
         " layer \"se\" \"se\" kind 4 frames 10\n  sound 2 3 6\nend\n"
         "library\n picture \"pic\" png 8 8\n sound \"se\" bytes 4\nend");
    view_ = RefPtr<CFlatView>::Adopt(new CFlatView(&sprites_, nullptr, nullptr, &sounds, &proxies));
    view_->SetData(data_.Get());
    const auto run = [&](int from, int to) {
        for (int t = from; t <= to; ++t) {
            At(t);
            channels.playing.clear(); // each sound over before the next frame
        }
    };
    // Frames 2 and 3 hold keys of their own, so both play.
    run(0, 4);
    EXPECT_EQ(channels.played, (std::vector<int>{-1, -1}));
    view_->shown = false;
    // These ticks pass frame 6, which holds a key, so the unchanged count shows that hiding
    // silences the sound while the timeline runs on.
    run(5, 7);
    EXPECT_EQ(channels.played.size(), 2u); // a hidden animation is silent

    view_->shown = true;
    // The library name comes first here and the replacement second; SetTextureProxy takes them the
    // other way round. The layer is already built, so ReloadSound has to follow for it to take up
    // the change, and again after the removal.
    proxies.SetSoundProxy("se", 7);
    view_->GetRootView()->ReloadSound("se");
    // The next update shows the frame sought, so ticks 8 to 10 are frames 1 to 3 and pass two
    // keys. After the later Seek(5), ticks 11 and 12 are frames 5 and 6 and pass one.
    view_->GetRootView()->Seek(1);
    run(8, 10); // frames 1, 2, 3
    EXPECT_EQ(channels.played, (std::vector<int>{-1, -1, 7, 7}));
    proxies.RemoveSoundProxy("se");
    view_->GetRootView()->ReloadSound("se");
    view_->GetRootView()->Seek(5);
    run(11, 12); // frames 5, 6
    EXPECT_EQ(channels.played, (std::vector<int>{-1, -1, 7, 7, -1}));
    view_.Reset();
}

TEST_F(FlatPlayTest, TextureReplacementsComeAndGo)
{
    fixture_.AddCG({"big", 20, 10});
    CFlatProxyData proxies;
    proxies.SetTextureProxy("big", "pic");
    // No CG called "nothing" exists. The entry is registered all the same, so HasTextureProxy
    // tells that a replacement was asked for, not that it can be drawn; a caller has to check the
    // surface for null.
    proxies.SetTextureProxy("nothing", "pic2");
    EXPECT_EQ(proxies.GetTextureProxySurface("pic")->GetWidth(), 20);
    EXPECT_TRUE(proxies.HasTextureProxy("pic2"));
    EXPECT_EQ(proxies.GetTextureProxySurface("pic2"), nullptr); // a CG that does not load
    // The -1 values show that GetTextureProxySize leaves its outputs untouched when there is no
    // surface, so callers must set them beforehand.
    int w = -1, h = -1;
    proxies.GetTextureProxySize("pic2", w, h);
    EXPECT_EQ(w, -1);

    // Set before the animation: its layers are built with the replacement.
    CFlatData& data = Load("header short\ntimeline\n layer \"p\" \"pic\" kind 3\n  key\n"
                           " layer \"q\" \"pic2\" kind 3\n  key\nend\n"
                           "library\n picture \"pic\" png 8 8\n picture \"pic2\" png 6 6\nend");
    // The layer view is built without a CFlatView around it, since neither clock nor stepping
    // matters here. The context and the proxies are declared before root and so outlive it.
    CFlatViewContext context{&sprites_, nullptr, nullptr, &projection_, nullptr, &proxies};
    auto root = RefPtr<CFlatLayerView>::Adopt(new CFlatLayerView(context));
    root->SetData(&data, data.GetMainTimeLine());
    const auto width = [&](int layer) {
        return root->GraphicLayers().at(std::size_t(layer))->GetSpriteView()->GetPicture(0)->GetSprite()->GetWidth();
    };
    EXPECT_EQ(width(0), 20);
    EXPECT_EQ(width(1), 6); // falls back to the library texture
    proxies.RemoveTextureProxy("pic");
    // Removing the proxy is followed by a reload by library name, which rebuilds the layer's
    // picture at the library's width of 8.
    root->ReloadTexture("pic");
    EXPECT_EQ(width(0), 8);
}

} // namespace
} // namespace partsengine
