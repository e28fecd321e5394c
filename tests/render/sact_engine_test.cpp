// The sprite engine: its start, its script library, frame pacing on a fake
// clock, and the direct operations the parts engine uses, over a CG archive
// made by the project's packer and encoder.
#include "render/sact_engine.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/common/string_wrapper.h"
#include "base/interfaces/i_main_system_tools.h"
#include "base/interfaces/i_window.h"
#include "base/mainsystem/main_system_registry.h"
#include "data/qvk_factory.h"
#include "parts/core/gui_parts_view.h"
#include "parts/engine/gui_engine.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/engine_wrappers.h"
#include "parts/sprites/ll_sprite.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "platform/window/window.h"
#include "render/cg_manager.h"
#include "render/draw_plugin_manager.h"
#include "render/graph.h"
#include "render/graphics/graph_engine.h"
#include "render/imaging_supplier.h"
#include "render/picture/decode_cg.h"
#include "render/surface_factory.h"
#include "startup/component_manager.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/render/picture/picture_test_support.h"
#include "tests/support/fake_main_system.h"
#include "tests/support/script_machine.h"
#include "tests/support/test_window.h"
#include "tools/cgconv/picture_writers.h"
#include "vm/image/hll_library_table.h"

namespace {

using chipmunk::CSactEngine;
using chipmunk::CSprite;
using picturetest::Pixel;
using picturetest::Surface;

// Script arguments travel as machine words, so an object goes to the library as its address. The
// object must stay alive for the whole call.
std::intptr_t Word(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

// The constructor builds the component set and the destructor tears it down, so each test gets a
// fresh engine. The engine is created but not started here; a test prepares archives and services
// first and then calls Start or InitChipmunkSpriteEngine itself.
class SpriteEngineTest : public ::testing::Test {
protected:
    SpriteEngineTest()
    {
        // The folder and code name must be set before the engine starts, because paths are built
        // from them: "game.dat" leads to "gameFont.fnl" in this folder.
        services_.folder = game_.GamePath("");
        services_.codeName = "game.dat";
        CreateMainSystemRegistry();
        RegisterMainSystemObject(&services_);
        // Creation follows the array order, with the sprite engine last, after the registry
        // already holds the main system.
        for (const ComponentDescriptor* c : kComponents)
            c->create(ComponentContext{});
    }
    ~SpriteEngineTest() override
    {
        // Release runs backwards, so the sprite engine goes before the managers it was started
        // with. Tests that release the engine themselves cause a second release here, which has to
        // be harmless.
        for (auto it = std::rbegin(kComponents); it != std::rend(kComponents); ++it)
            (*it)->release();
        ReleaseMainSystemRegistry();
    }

    // Dereferences the component pointer unchecked, so it may be used only while the engine
    // component exists, not after a test has released it.
    CSactEngine& Engine() { return *GetChipmunkSpriteEngineComponent(); }
    // Starts the CG manager and the engine; sleeps are recorded, not slept.
    CSactEngine& Start()
    {
        // The CG manager opens its archive during Init, so WriteArchive has to come before this
        // call. A test that writes an archive later must call Init again.
        EXPECT_TRUE(GetCGManagerComponent()->Init());
        EXPECT_TRUE(InitChipmunkSpriteEngine());
        // The sleeper captures the fixture. That holds because the destructor body releases the
        // engine before the members, sleeps_ among them, are destroyed.
        Engine().SetSleeper([this](std::uint32_t ms) { sleeps_.push_back(ms); });
        return Engine();
    }
    // One script call: the result word (initially -7), or nothing when refused.
    std::optional<std::intptr_t> Call(int number, std::vector<std::intptr_t> args = {})
    {
        // Pads the list with zeros to eight words, so a function that takes more arguments than
        // the test gave reads 0 instead of running past the end.
        args.resize(8);
        // The start value -7 is a marker: a function without a result leaves it in place, which
        // tells "answered 0" apart from "wrote nothing".
        std::intptr_t result = -7;
        if (!kChipmunkSpriteEngineComponent.library->Call(number, args.data(), &result))
            return std::nullopt;
        return result;
    }
    // Paints a surface through the pixel function and returns it as QNT file bytes, ready to be an
    // archive entry. It needs only the surface factory, which the constructor has created, so it
    // works before Start.
    std::string Picture(int width, int height, const picturetest::PixelFn& colour, bool alpha = true)
    {
        ISurfaceFactory* factory = GetSurfaceFactoryComponent();
        Surface surface(alpha ? factory->CreateSurfaceWithAlpha(width, height, 32)
                              : factory->CreateSurface(width, height, 32));
        picturetest::Fill(*surface, colour);
        const auto bytes = cgconv::EncodeQNT(*surface);
        // Built from a range rather than a C string, so zero bytes inside the encoded picture
        // survive.
        return {bytes.begin(), bytes.end()};
    }
    // Writes the CG archive into the game folder. The entry names carry the .qnt extension, while
    // the tests ask for the CGs without it.
    void WriteArchive(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        game_.Write("gameCG.qvk", qvktest::Archive(entries));
    }
    // Looks the sprite up in the current scene without making one, so null means the number is
    // absent. The model's GetSprite differs: SavedPicturesDecodeBack gets a sprite from it for
    // number 8, which nothing had created.
    CSprite* Sprite(int number) { return Engine().GetModel().GetCurrentScene().sprites.Find(number); }

    // The order matters twice: forwards for creation and backwards for release. A new component
    // belongs after those it depends on.
    static constexpr const ComponentDescriptor* kComponents[] = {
        &kSurfaceFactoryComponent,    &kGraphComponent,     &kQVKFactoryComponent,          &kDecodeCGComponent,
        &kDrawPluginManagerComponent, &kCGManagerComponent, &kChipmunkSpriteEngineComponent};
    qvktest::GameFolder game_;
    testsupport::FakeMainSystem services_{testsupport::FakeMainSystem::EngineServices()};
    std::vector<std::uint32_t> sleeps_;
};

TEST_F(SpriteEngineTest, StartNeedsEachServiceAndRegistersItsFinaliser)
{
    // With the CG manager ready, the only thing lacking in each attempt below is the one service
    // taken away for it.
    ASSERT_TRUE(GetCGManagerComponent()->Init());
    kDrawPluginManagerComponent.release();
    EXPECT_FALSE(InitChipmunkSpriteEngine());
    kDrawPluginManagerComponent.create(ComponentContext{});
    for (const GUID& id :
         {guids::IMainWindow3, guids::ITimer, guids::IKelp0Ini2, guids::IKelpxPath, guids::ISetCallback}) {
        // Hides one service at a time and gives it back after the attempt, so each refusal is down
        // to that single service.
        services_.Answer(id, false);
        EXPECT_FALSE(InitChipmunkSpriteEngine());
        services_.Answer(id);
    }
    // Six starts have failed by now, one for the plug-in manager and five for the services. None
    // may leave a finaliser behind, or the successful start would not end with exactly one.
    EXPECT_TRUE(services_.finalizers.empty());
    ASSERT_TRUE(InitChipmunkSpriteEngine());
    ASSERT_EQ(services_.finalizers.size(), 1u);
    // Draw plug-in libraries find the sprite pictures in the registry, in both forms.
    IDrawPluginManager* registry = GetDrawPluginManagerComponent();
    IChangeNumToISurface2* service = Engine().GetSurfaceService();
    // The registry deals in untyped pointers, so each entry has to be the address of exactly the
    // interface its GUID names. The older form is therefore converted to its own interface type
    // before it becomes void*.
    EXPECT_EQ(registry->Get(&guids::ChangeNumToISurface2), static_cast<void*>(service));
    EXPECT_EQ(registry->Get(&guids::ChangeNumToISurface),
              static_cast<void*>(static_cast<IChangeNumToISurface*>(service)));
    // The font pack is named after the code name without its extension.
    std::string base = game_.GamePath("");
    // The folder may come back without a closing separator, so one is added before the file name
    // is joined on.
    if (base.back() != '\\')
        base += '\\';
    EXPECT_EQ(Engine().GetText().GetManager().GetCreater().GetFontPackPath(), base + "gameFont.fnl");
    // Releasing the finaliser finalises once; the engine lives on.
    EXPECT_EQ(services_.finalizers[0]->Release(), 0);
    EXPECT_EQ(services_.finalizers[0]->Release(), 0);
    EXPECT_TRUE(Engine().UpdateWithSkip());
    // Once the engine is gone the registry hands out nothing of it.
    kChipmunkSpriteEngineComponent.release();
    // The plug-in manager outlives the engine here, so an entry left in it would point at a
    // destroyed service.
    EXPECT_EQ(registry->Get(&guids::ChangeNumToISurface2), nullptr);
    EXPECT_EQ(registry->Get(&guids::ChangeNumToISurface), nullptr);
}

TEST_F(SpriteEngineTest, DispatcherTable)
{
    CSactEngine& engine = Start();
    // A reference into the engine, so the setters called below show up in it without fetching it
    // again.
    const chipmunk::CTextSpriteProperty& style = engine.GetText().GetProperty();
    // Valid numbers run from 0 to 33, and these two lie just outside. They follow the order of
    // kDeclaration further down: 12 is ChipmunkSetDrawMode, 18 is ChipmunkWaitFrame.
    EXPECT_FALSE(Call(-1));
    EXPECT_FALSE(Call(34));

    // Setters, then the getter that reads the value back.
    const struct {
        int set;
        std::vector<std::intptr_t> args;
        int get;
        // Flags are read back as 0 or 1 whatever was stored: 5 through function 21 and 2 through
        // function 25 both read as 1.
        std::intptr_t read;
    } pairs[] = {
        {19, {0}, 20, 0}, {19, {1}, 20, 1}, {21, {5}, 22, 1}, {21, {0}, 22, 0}, {23, {1}, 24, 1},
        {25, {0}, 26, 0}, {25, {2}, 26, 1}, {27, {1}, 28, 1}, {15, {0}, 16, 0}, {15, {1}, 16, 1},
    };
    for (const auto& p : pairs) {
        // The setter's own answer is ignored here because it differs: function 15 returns a
        // success flag, while others have no result and would leave -7.
        Call(p.set, p.args);
        EXPECT_EQ(Call(p.get), p.read) << p.set << " " << p.args[0];
    }
    // Defaults of a fresh engine, and what each function answers.
    EXPECT_EQ(Call(13), 0);
    EXPECT_EQ(Call(12, {0}), 1);
    EXPECT_EQ(Call(15, {1}), 1);
    EXPECT_EQ(Call(17), 1);
    EXPECT_EQ(Call(18), 1);
    // The working set and its maximum are still 0, as no frame has been built yet to measure them.
    EXPECT_EQ(Call(29), 0);
    EXPECT_EQ(Call(30), 0);
    // Function 31 is declared with an int result and answers 0; 32 and 33 are void, so the marker
    // stays.
    EXPECT_EQ(Call(31), 0);
    EXPECT_EQ(Call(32), -7) << "leaves the result word alone";
    EXPECT_EQ(Call(33), -7);
    EXPECT_EQ(Call(1, {3}), -7);
    EXPECT_EQ(style.fontType, 3);
    Call(2, {40});
    EXPECT_EQ(style.size, 40);
    // Each colour part keeps its low byte: 256 becomes 0, 0x1FF becomes 255 and -2 becomes 254.
    // The fourth entry, alpha, is set to 255.
    Call(3, {256, 0x1FF, -2});
    EXPECT_EQ((std::vector<int>(style.textColor, style.textColor + 4)), (std::vector<int>{0, 255, 254, 255}));
    Call(6, {255, 0, 0});
    EXPECT_EQ((std::vector<int>(style.edgeColor, style.edgeColor + 4)), (std::vector<int>{255, 0, 0, 255}));
    // A float argument is passed as its bit pattern in a word. 1.5 and 2.25 are exact in binary,
    // so the comparisons below can ask for equality.
    Call(4, {FloatWord(1.5f)});
    Call(5, {FloatWord(2.25f)});
    EXPECT_EQ(style.boldWidth, 1.5f);
    EXPECT_EQ(style.edgeWidth, 2.25f);
    Call(14, {-12, 34});
    EXPECT_EQ(engine.GetModel().GetScreenOffsetX(), -12);
    EXPECT_EQ(engine.GetModel().GetScreenOffsetY(), 34);
    // A float result comes back the same way, as bits in the low 32 bits of the word, so it is
    // reinterpreted and not converted.
    EXPECT_EQ(std::bit_cast<float>(std::uint32_t(*Call(8))), 0.0f);

    // The text width goes through a reference; null arguments are refused, never written through.
    common::CStringWrapper text("A");
    std::int32_t width = -1;
    // Puts size, widths and font type back to plain values first, because the measurement uses the
    // style the checks above have changed.
    Call(2, {16});
    Call(4, {FloatWord(0.0f)});
    Call(5, {FloatWord(0.0f)});
    Call(1, {0});
    EXPECT_EQ(Call(7, {Word(&text), Word(&width)}), 1);
    EXPECT_GT(width, 0);
    EXPECT_EQ(Call(7, {0, Word(&width)}), 0);
    EXPECT_EQ(Call(7, {Word(&text), 0}), 0);
    // A size the text sprites cannot draw fails with width 0.
    Call(2, {100000});
    // The width was above 0 from the earlier success, so the 0 read afterwards proves that the
    // failing call wrote it.
    EXPECT_EQ(Call(7, {Word(&text), Word(&width)}), 0);
    EXPECT_EQ(width, 0);
}

TEST_F(SpriteEngineTest, DrawModeRefusesAnUnknownModeWithoutTouchingTheFrame)
{
    Start();
    // 0 and 1 are the known modes, so 2 is the first value past the end and -1 the last before the
    // start.
    for (int mode : {2, -1, INT_MAX}) {
        EXPECT_EQ(Call(12, {mode}), 0) << mode;
        EXPECT_EQ(Call(13), 0);
        EXPECT_EQ(Call(0), 1) << "the next frame builds";
    }
    // Plain mode: transitions do nothing and succeed.
    EXPECT_EQ(Call(9, {1}), 1);
    EXPECT_EQ(Call(10, {FloatWord(0.5f)}), 1);
    EXPECT_EQ(Call(11), 1);
}

TEST_F(SpriteEngineTest, FrameSkipBuildsEveryTenthCallAndCountsTheOthers)
{
    // This turns the working set into a probe for building: function 29 stays 0 as long as frames
    // are only skipped.
    services_.debugMode = true; // built frames measure the working set; skipped ones do not
    CSactEngine& engine = Start();
    Call(23, {1});
    // Calls 1 to 9 are skipped, yet each still answers 1, so a script cannot tell from the result
    // whether a frame was built.
    for (int call = 1; call <= 9; ++call) {
        services_.time += 100;
        EXPECT_EQ(Call(0), 1);
        EXPECT_EQ(Call(29), 0) << call;
    }
    services_.time += 100; // 1000 ms after the start: ten frames counted
    EXPECT_EQ(Call(0), 1);
    EXPECT_GT(Call(29), 0);
    // Only one measurement has been taken, so the maximum equals the current value.
    EXPECT_EQ(Call(30), Call(29));
    // The rate counts skipped calls as well: ten calls in 1000 ms give 10, although a single frame
    // was built.
    EXPECT_FLOAT_EQ(engine.GetFPS(), 10.0f);

    // Blocked or not allowed: every call builds.
    const struct {
        bool allowed, blocked;
    } builds[] = {{false, false}, {true, true}};
    for (const auto& c : builds) {
        Call(25, {c.allowed});
        Call(27, {c.blocked});
        engine.SetFrameRateLimit(false);
        EXPECT_EQ(Call(0), 1);
    }
}

TEST_F(SpriteEngineTest, FrameLimiterAdjustsItsDelayEveryThreeSeconds)
{
    CSactEngine& engine = Start();
    // The fake clock stands still while these calls run. The rate the limiter sees depends only on
    // how many were made and on the time set before the next wait.
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
            Call(0);
    };
    // 300 frames in 3 s is 100 a second: the delay grows by 1 ms.
    frames(300);
    services_.time = 3000;
    Call(18);
    // One of the two sleeps is the limiter's delay. The other happens even with the limiter off,
    // as the single entry further down shows.
    EXPECT_EQ(sleeps_, (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(engine.GetLimiterDelay(), 1);
    // Within the next three seconds the delay is slept as it stands.
    sleeps_.clear();
    // 2999 ms after the last sample, one short of the three seconds, so the 400 frames are counted
    // but not yet judged.
    services_.time = 5999;
    frames(400);
    Call(18);
    EXPECT_EQ(sleeps_, (std::vector<std::uint32_t>{1, 1}));
    // 400 frames in 3 s (133 a second) grow it again; then 150 frames shrink it back.
    const struct {
        int frames;
        std::uint32_t time;
        int delay;
    } samples[] = {{0, 6000, 2}, {150, 9000, 1}, {150, 12000, 0}, {150, 15000, 0}, {200, 18000, 0}};
    // The first row adds no frames, since the 400 above are still waiting to be counted. 150
    // frames in 3 s are 50 a second and take 1 ms off, but never below 0. 200 frames, about 67 a
    // second, do not raise the delay.
    for (const auto& s : samples) {
        frames(s.frames);
        services_.time = s.time;
        Call(18);
        EXPECT_EQ(engine.GetLimiterDelay(), s.delay) << s.time;
    }

    // Setting the value already stored keeps the sample (from 18000 here).
    services_.time = 19000;
    // The sample must still start at 18000: at 21000 three seconds are full and 1000 frames raise
    // the delay. Had this call restarted it at 19000, only two seconds would have passed and the
    // delay would stay 0.
    Call(19, {1});
    frames(1000);
    services_.time = 21000;
    Call(18);
    EXPECT_EQ(engine.GetLimiterDelay(), 1);
    // Off, nothing is limited; on again, the sample starts over.
    Call(19, {0});
    sleeps_.clear();
    Call(18);
    EXPECT_EQ(sleeps_, (std::vector<std::uint32_t>{1}));
    services_.time = 22000;
    Call(19, {1});
    frames(1000);
    // 2500 ms after the restart, but 3500 ms after the sample taken at 21000. If the old sample
    // had survived, 1000 frames would have raised the delay to 2.
    services_.time = 24500;
    Call(18);
    EXPECT_EQ(engine.GetLimiterDelay(), 1) << "less than three seconds since the restart";

    // An inactive window sleeps 50 ms first when asked to.
    services_.active = false;
    sleeps_.clear();
    Call(18);
    Call(21, {1});
    Call(18);
    EXPECT_EQ(sleeps_, (std::vector<std::uint32_t>{1, 1, 50, 1, 1}));
}

TEST_F(SpriteEngineTest, CGSpritesAndTheirRectangles)
{
    WriteArchive({{"bg.qnt", Picture(8, 6, picturetest::Pattern)},
                  {"flat.qnt", Picture(4, 4, picturetest::Pattern, /*alpha=*/false)}});
    CSactEngine& engine = Start();
    common::CStringWrapper bg("bg");
    ASSERT_TRUE(ChipmunkSetSpriteCG(&bg, 5));
    ASSERT_NE(Sprite(5), nullptr);
    EXPECT_EQ(Sprite(5)->GetWidth(), 8);
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(5)->GetSurface(), 8, 6, picturetest::Pattern));
    common::CStringWrapper none("none");
    EXPECT_FALSE(ChipmunkSetSpriteCG(&none, 6));
    EXPECT_FALSE(ChipmunkSetSpriteCG(nullptr, 6));
    EXPECT_EQ(Sprite(6), nullptr);

    // Rectangles are clipped to the CG; nothing left fails and leaves the sprite alone.
    const struct {
        int x, y, w, h;
        bool set;
        // The part of the CG expected after clipping. The zeros in the refused rows are not looked
        // at.
        int left, top, width, height;
    } rects[] = {
        {2, 1, 3, 2, true, 2, 1, 3, 2},
        {-2, -1, 5, 4, true, 0, 0, 3, 3},
        {6, 4, 10, 10, true, 6, 4, 2, 2},
        {0, 0, INT_MAX, INT_MAX, true, 0, 0, 8, 6},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, false, 0, 0, 0, 0},
        {INT_MAX, 0, INT_MAX, 1, false, 0, 0, 0, 0},
        {8, 0, 1, 1, false, 0, 0, 0, 0},
        {0, 0, 0, 5, false, 0, 0, 0, 0},
        {-5, 0, 5, 5, false, 0, 0, 0, 0},
    };
    // In the second row, -2 + 5 and -1 + 4 both end at 3, which leaves 3 x 3 from the corner. In
    // the third, the 8 x 6 CG leaves 2 x 2 from (6, 4). With x and width both INT_MAX the right
    // edge does not fit an int, so clipping must not rely on a plain int sum. -5 + 5 ends at 0 and
    // leaves nothing.
    for (const auto& r : rects) {
        SCOPED_TRACE(::testing::Message() << r.x << ", " << r.y << ", " << r.w << ", " << r.h);
        // Removes the sprite of the previous row, so that finding none after a refusal says
        // something about this row.
        engine.RemoveSprite(7);
        EXPECT_EQ(ChipmunkSetSpriteCGRect(&bg, 7, r.x, r.y, r.w, r.h), r.set);
        if (!r.set) {
            EXPECT_EQ(Sprite(7), nullptr);
            continue;
        }
        ASSERT_NE(Sprite(7), nullptr);
        // Pixel (0, 0) of the copy is pixel (left, top) of the CG, so the expected pattern is
        // shifted by that much.
        EXPECT_TRUE(picturetest::SamePixels(*Sprite(7)->GetSurface(), r.width, r.height,
                                            [&](int x, int y) { return picturetest::Pattern(x + r.left, y + r.top); }));
    }
    // The copy keeps the CG's kind.
    common::CStringWrapper flat("flat");
    ASSERT_TRUE(ChipmunkSetSpriteCGRect(&flat, 8, 1, 1, 2, 2));
    EXPECT_FALSE(Sprite(8)->GetSurface()->HasAlpha());
}

TEST_F(SpriteEngineTest, MadePicturesRefuseBadSizes)
{
    CSactEngine& engine = Start();
    ASSERT_TRUE(ChipmunkCreateFilledSprite(1, 3, 2, 10, 20, 30, 40));
    // The call takes red, green, blue, alpha, while Pixel lists blue first: 10, 20, 30, 40 is
    // expected as {30, 20, 10, 40}.
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(1)->GetSurface(), 3, 2, [](int, int) {
        return Pixel{30, 20, 10, 40};
    }));
    ASSERT_TRUE(ChipmunkCreateSpriteSurface(2, 5, 4));
    EXPECT_FALSE(Sprite(2)->GetSurface()->HasAlpha());
    EXPECT_EQ(Sprite(2)->GetHeight(), 4);
    // The last pair is refused for its height alone: at four bytes a pixel it would need just 4
    // MiB.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{0, 4}, {4, -1}, {INT_MAX, 1}, {1, 1 << 20}}) {
        EXPECT_FALSE(ChipmunkCreateFilledSprite(3, w, h, 0, 0, 0, 0)) << w << " x " << h;
        EXPECT_FALSE(ChipmunkCreateSpriteSurface(3, w, h)) << w << " x " << h;
        // The dash call takes the size first and the sprite number last, unlike the two calls
        // above.
        EXPECT_FALSE(ChipmunkSetSpriteDash(w, h, 3)) << w << " x " << h;
    }
    EXPECT_EQ(Sprite(3), nullptr);

    // Text and dash pictures in the current style.
    engine.SetFontSize(20);
    common::CStringWrapper text("W");
    ASSERT_TRUE(ChipmunkSetSpriteText(&text, 4));
    EXPECT_GT(Sprite(4)->GetWidth(), 0);
    EXPECT_FALSE(ChipmunkSetSpriteText(nullptr, 9));
    ASSERT_TRUE(ChipmunkSetSpriteDash(30, 20, 5));
    EXPECT_EQ(Sprite(5)->GetWidth(), 30);
    int width = 0;
    EXPECT_TRUE(ChipmunkGetTextSize(&text, &width));
    // Measuring and drawing have to agree, so that a script can lay text out before making the
    // sprite.
    EXPECT_EQ(width, Sprite(4)->GetWidth());

    // The sprite list is ascending and stays until the next call.
    int count = -1;
    // The engine lends this array; the caller neither allocates nor frees it.
    const std::int32_t* numbers = nullptr;
    ASSERT_TRUE(ChipmunkGetSpriteList(&count, &numbers));
    // Numbers 3 and 9 are missing because a refused creation leaves no entry behind.
    EXPECT_EQ(std::vector<std::int32_t>(numbers, numbers + count), (std::vector<std::int32_t>{1, 2, 4, 5}));
    EXPECT_TRUE(ChipmunkDeleteSprite(2));
    // Deleting a number that does not exist counts as success.
    EXPECT_TRUE(ChipmunkDeleteSprite(99));
    for (int n : {1, 4, 5})
        ChipmunkDeleteSprite(n);
    ASSERT_TRUE(ChipmunkGetSpriteList(&count, &numbers));
    EXPECT_EQ(count, 0);
    // An empty list gives a null pointer with count 0, so callers must go by the count before
    // reading.
    EXPECT_EQ(numbers, nullptr);
    EXPECT_FALSE(ChipmunkGetSpriteList(nullptr, &numbers));
}

TEST_F(SpriteEngineTest, SavedPicturesDecodeBack)
{
    Start();
    ASSERT_TRUE(ChipmunkCreateFilledSprite(3, 4, 2, 1, 2, 3, 200));
    const std::string path = game_.GamePath("shot.qnt");
    common::CStringWrapper name(path.c_str());
    // Only sprite 3 exists, so 0 and 4 are refused for having no sprite, and the null name is
    // refused although the sprite is there.
    EXPECT_FALSE(ChipmunkSaveSpriteCG(&name, 0));
    EXPECT_FALSE(ChipmunkSaveSpriteCG(&name, 4));
    EXPECT_FALSE(ChipmunkSaveSpriteCG(nullptr, 3));
    ASSERT_TRUE(ChipmunkSaveSpriteCG(&name, 3));
    ASSERT_TRUE(ChipmunkSetSpriteCGFromFile(&name, 6));
    // Alpha 200 comes back unchanged, so the file keeps the sprite's transparency as well as its
    // colours.
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(6)->GetSurface(), 4, 2, [](int, int) { return Pixel{3, 2, 1, 200}; }));
    common::CStringWrapper missing(game_.GamePath("none.qnt").c_str());
    EXPECT_FALSE(ChipmunkSetSpriteCGFromFile(&missing, 7));
    // A sprite without picture has nothing to save.
    ASSERT_NE(Engine().GetModel().GetSprite(8), nullptr);
    EXPECT_FALSE(ChipmunkSaveSpriteCG(&name, 8));
}

// The CG sprite's two other sources, made by the project's writers: a
// thumbnail CG under its Shift-JIS name in the CG archive, and a picture
// file in the save folder under the user-data folder.
TEST_F(SpriteEngineTest, ThumbnailNamesAndSaveFolderPicturesLoad)
{
    const std::string thumbnail = platform::text::Sjis("サムネ／gem");
    const auto small = [](int x, int) { return Pixel{std::uint8_t(x ? 255 : 0), 9, 9, 255}; };
    // Both pictures end in "gem" but differ in size. A lookup that dropped the part before the
    // full-width slash would load the 8 x 6 picture instead of the 2 x 1 one.
    WriteArchive({{"gem.qnt", Picture(8, 6, picturetest::Pattern)}, {thumbnail + ".qnt", Picture(2, 1, small)}});
    ISurfaceFactory* factory = GetSurfaceFactoryComponent();
    Surface shot(factory->CreateSurfaceWithAlpha(3, 2, 32));
    picturetest::Fill(*shot, picturetest::Pattern);
    const cgconv::Bytes png = cgconv::EncodePNG(*shot);
    game_.Write(services_.saveFolder + "/shot.png", {png.begin(), png.end()});
    Start();

    EXPECT_TRUE(GetCGManagerComponent()->Exist(thumbnail.c_str()));
    common::CStringWrapper name(thumbnail.c_str());
    ASSERT_TRUE(ChipmunkSetSpriteCG(&name, 1));
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(1)->GetSurface(), 2, 1, small));
    // Written above with a forward slash but opened with a backslash, the form game paths use.
    const std::string path = game_.GamePath(services_.saveFolder + "\\shot.png");
    common::CStringWrapper file(path.c_str());
    ASSERT_TRUE(ChipmunkSetSpriteCGFromFile(&file, 2));
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(2)->GetSurface(), 3, 2, picturetest::Pattern));
}

TEST_F(SpriteEngineTest, TheSurfaceServiceCopiesASharedPictureBeforeHandingItOut)
{
    WriteArchive({{"cg.qnt", Picture(2, 2, picturetest::Pattern)}});
    Start();
    common::CStringWrapper cg("cg");
    ASSERT_TRUE(ChipmunkSetSpriteCG(&cg, 1));
    IChangeNumToISurface2* service = Engine().GetSurfaceService();
    ASSERT_NE(service, nullptr);
    // GetCG hands over a reference, which is released below. While it is held the cached picture
    // cannot be freed, so comparing addresses stays meaningful.
    ISurface* cached = GetCGManagerComponent()->GetCG("cg");
    EXPECT_EQ(service->GetSurfaceNoCopy(1), cached);
    ISurface* own = service->GetSurface(1);
    EXPECT_NE(own, cached);
    EXPECT_EQ(service->GetSurface(1), own) << "copied once";
    // After the copy the sprite itself holds the private picture, so even the call that never
    // copies returns it.
    EXPECT_EQ(service->GetSurfaceNoCopy(1), own);
    cached->Release();
    EXPECT_EQ(service->GetSurface(2), nullptr);
    EXPECT_EQ(service->GetSurfaceNoCopy(2), nullptr);

    // A plug-in that still holds the service when the engine goes gets no pictures.
    chipmunk::CGetSurface* held = Engine().GetSurfaceService();
    // The extra reference keeps the service object alive past the engine's release, as a plug-in
    // would.
    held->AddRef();
    kChipmunkSpriteEngineComponent.release();
    EXPECT_EQ(held->GetSurface(1), nullptr);
    EXPECT_EQ(held->GetSurfaceNoCopy(1), nullptr);
    held->Release();
}

TEST_F(SpriteEngineTest, OldSceneIsACopyKeptOnlyWhileAsked)
{
    CSactEngine& engine = Start();
    ChipmunkCreateFilledSprite(1, 2, 2, 0, 0, 0, 255);
    ChipmunkCreateFilledSprite(2, 2, 2, 0, 0, 0, 255);
    // The list object stays the same through all the calls below and only its contents change, so
    // one reference serves the whole test.
    chipmunk::CSpriteList& old = engine.GetModel().GetOldScene().sprites;
    EXPECT_EQ(Call(17), 1);
    EXPECT_EQ(old.Numbers(), (std::vector<std::int32_t>{1, 2}));
    ChipmunkDeleteSprite(1);
    EXPECT_EQ(old.Count(), 2u) << "the copy is the old scene's own";
    EXPECT_EQ(Call(15, {0}), 1);
    // Turning keeping off empties the old scene at once instead of waiting for the next save.
    EXPECT_EQ(old.Count(), 0u);
    EXPECT_EQ(Call(17), 1);
    // The save still answers 1 while keeping is off, so its result does not tell whether anything
    // was stored.
    EXPECT_EQ(old.Count(), 0u) << "nothing is kept while keeping is off";
    EXPECT_EQ(Call(15, {1}), 1);
    EXPECT_EQ(Call(17), 1);
    EXPECT_EQ(old.Numbers(), (std::vector<std::int32_t>{2}));
}

// The parts engine's way to this engine: engine sprites by number through
// the wrapper and the low-level sprite.
TEST_F(SpriteEngineTest, PartsEngineOperations)
{
    WriteArchive({{"cg.qnt", Picture(6, 3, picturetest::Pattern)}});
    CSactEngine& engine = Start();
    partsengine::CSpriteEngineWrapper parts;
    partsengine::CGraph graph;
    graph.Set(GetGraphComponent());
    // Both sprites hold pointers to the wrapper and the graph, which are declared first so that
    // they are destroyed last.
    partsengine::CLLSprite first(&parts, nullptr, &graph), second(&parts, nullptr, &graph);
    EXPECT_TRUE(first.CreateSurface(4, 4));
    EXPECT_TRUE(second.CreateSurface(2, 2));
    // Numbers are given out from 1 upwards, in the order the surfaces are made.
    EXPECT_EQ(std::pair(first.GetNumber(), second.GetNumber()), std::pair(1, 2));
    partsengine::CLLSprite refused(&parts, nullptr, &graph);
    EXPECT_FALSE(refused.CreateSurface(0, 2));
    EXPECT_FALSE(refused.CreateSurface(2, INT_MAX));
    first.Release();
    EXPECT_EQ(Sprite(1), nullptr);
    EXPECT_TRUE(first.CreateSurface(3, 3));
    EXPECT_EQ(first.GetNumber(), 1) << "the lowest free number";
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(1)->GetSurface(), 3, 3, [](int, int) { return Pixel{0, 0, 0, 0}; }));

    // Fills are clipped to the picture, however far the rectangle reaches.
    EXPECT_TRUE(first.FillWithAlpha(1, -5, INT_MAX, 7, 9, 8, 7, 6));
    EXPECT_TRUE(picturetest::SamePixels(*Sprite(1)->GetSurface(), 3, 3, [](int x, int y) {
        return x >= 1 && y <= 1 ? Pixel{7, 8, 9, 6} : Pixel{0, 0, 0, 0};
    }));
    // INT_MIN + INT_MAX is -1, so this rectangle ends before the picture begins on both axes.
    first.FillWithAlpha(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 1, 1, 1);

    EXPECT_TRUE(parts.ExistsCG("cg"));
    EXPECT_FALSE(parts.ExistsCG("none"));
    EXPECT_EQ(parts.GetCGWidth("cg"), 6);
    EXPECT_EQ(parts.GetCGHeight("cg"), 3);
    // A missing CG measures 0 instead of reporting an error, so ExistsCG is the way to tell.
    EXPECT_EQ(parts.GetCGWidth("none"), 0);
    ASSERT_TRUE(second.SetCG("cg"));
    EXPECT_EQ(Sprite(2)->GetWidth(), 6);
    EXPECT_EQ(Sprite(2)->GetHeight(), 3);

    // A fill writes into a picture of its own, never into the CG cache's.
    ISurface* cached = GetCGManagerComponent()->GetCG("cg");
    // SetCG has just given sprite 2 the archive's picture. Filling the cached one in place would
    // change it for whoever loads "cg" next, so the fill has to go to a copy.
    EXPECT_TRUE(second.FillWithAlpha(0, 0, 6, 3, 1, 2, 3, 4));
    EXPECT_NE(Sprite(2)->GetSurface(), cached);
    EXPECT_TRUE(picturetest::SamePixels(*cached, 6, 3, picturetest::Pattern));
    cached->Release();

    parts.SetScreenOffset(5, 6);
    EXPECT_EQ(engine.GetModel().GetScreenOffsetX(), 5);
    EXPECT_FALSE(parts.CaptureScreen(99)) << "no sprite";
    parts.ClearSprites();
    EXPECT_EQ(engine.GetModel().GetCurrentScene().sprites.Count(), 0u);
    // The holders let their sprites go without their numbers.
    first.Forget();
    second.Forget();
}

// Draw mode 1 on the offscreen GL context: the main system's graphics engine
// draws the built frame, read back through the engine's screen capture.
// gl-tests: SpriteEngineDrawTest.*
class SpriteEngineDrawTest : public SpriteEngineTest {
protected:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 16;

    void SetUp() override
    {
        window_ = testsupport::OpenWindow(kWidth, kHeight);
        // A fatal failure in SetUp keeps the test body from running, so no test draws without a
        // window.
        ASSERT_NE(window_, nullptr);
        engine_ = new graphengine::CGraphEngine(kWidth, kHeight);
        engine_->SetWindow(window_);
        // The engine finds the graphics engine through the main system, so it has to be in place
        // before a test switches to draw mode 1.
        services_.graphEngine = engine_;
        services_.clientWidth = kWidth;
        services_.clientHeight = kHeight;
        // The start comes before the test body, so an archive written by a draw test is read only
        // after a second Init of the CG manager.
        Start();
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's destructor, while the sprite engine is still alive.
        // Its listener is detached first so that it keeps no pointer to the graphics engine
        // released below.
        engine_->DetachListeners();
        services_.graphEngine = nullptr;
        engine_->Release();
        // The window goes last, because the graphics engine was drawing into it.
        platform::window::Destroy(window_);
    }
    // A sprite of one colour (B, G, R, A) at (x, y).
    void Solid(int number, int x, int y, int w, int h, Pixel colour)
    {
        // Pixel lists blue first while the call wants red first, so the parts are handed over by
        // name. A failed assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(ChipmunkCreateFilledSprite(number, w, h, colour.r, colour.g, colour.b, colour.a));
        Sprite(number)->x = float(x);
        Sprite(number)->y = float(y);
    }
    // The screen as the capture sprite 100 (hidden, so it is not drawn itself) reads it.
    Pixel Screen(int x, int y)
    {
        // The capture sprite is made on first use and kept for the rest of the test, so number 100
        // must not be used for anything else.
        if (!Sprite(100)) {
            EXPECT_TRUE(ChipmunkCreateSpriteSurface(100, kWidth, kHeight));
            Sprite(100)->show = 0;
        }
        EXPECT_TRUE(ChipmunkCaptureScreen(100));
        return picturetest::At(*Sprite(100)->GetSurface(), x, y);
    }
    static bool Near(Pixel a, Pixel b)
    {
        // Allows a difference of 2 in each colour part for rounding while blending. Alpha is left
        // out of the comparison.
        auto close = [](int u, int v) { return u - v <= 2 && v - u <= 2; };
        return close(a.b, b.b) && close(a.g, b.g) && close(a.r, b.r);
    }

    platform::window::Handle window_ = nullptr;
    graphengine::CGraphEngine* engine_ = nullptr;
};

TEST_F(SpriteEngineDrawTest, ModeOneDrawsTheSceneAndKeepsDrawingAfterAnUnknownMode)
{
    const Pixel red{0, 0, 255, 255}, black{0, 0, 0, 255};
    Solid(1, 4, 2, 6, 5, red);
    EXPECT_FALSE(ChipmunkCaptureScreen(1 + 1000)) << "no such sprite";
    ASSERT_EQ(Call(12, {1}), 1);
    EXPECT_EQ(Call(13), 1);
    ASSERT_NE(Engine().GetListener(), nullptr);
    EXPECT_EQ(Engine().GetListener()->GetGraphEngine(), engine_);
    // The sprite covers x from 4 to 9 and y from 2 to 6, so (5, 3) lies inside and (0, 0) outside.
    EXPECT_TRUE(Near(Screen(5, 3), red));
    EXPECT_TRUE(Near(Screen(0, 0), black));

    // A screen offset moves the whole scene at the next build.
    Call(14, {10, 4});
    EXPECT_EQ(Call(0), 1);
    // The offset (10, 4) takes the point (5, 3) to (15, 7), and its old place shows the background
    // again.
    EXPECT_TRUE(Near(Screen(15, 7), red));
    EXPECT_TRUE(Near(Screen(5, 3), black));
    Call(14, {0, 0});

    // An unknown mode leaves the view as it was.
    for (int mode : {2, -1}) {
        EXPECT_EQ(Call(12, {mode}), 0);
        EXPECT_EQ(Call(13), 1);
        EXPECT_NE(Engine().GetSceneRenderer(), nullptr);
        EXPECT_EQ(Call(0), 1);
        // No transition has been started, and the progress call still answers 1 in this mode.
        EXPECT_EQ(Call(10, {FloatWord(1.0f)}), 1);
        EXPECT_TRUE(Near(Screen(5, 3), red));
    }

    // Back to plain: the listener leaves the engine with the renderer.
    EXPECT_EQ(Call(12, {0}), 1);
    EXPECT_EQ(Engine().GetListener(), nullptr);
    EXPECT_EQ(Engine().GetSceneRenderer(), nullptr);
    // With the listener gone, the graphics engine must still be able to build, which it could not
    // if it kept a pointer to the removed one.
    EXPECT_TRUE(engine_->BuildListeners());
    EXPECT_EQ(Call(12, {1}), 1);
    EXPECT_TRUE(Near(Screen(5, 3), red));
}

TEST_F(SpriteEngineDrawTest, ATransitionBlendsTheOldSceneIntoTheCurrent)
{
    const Pixel red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    ASSERT_EQ(Call(12, {1}), 1);
    Solid(1, 0, 0, kWidth, kHeight, red);
    // The red screen is saved as the old scene. Making sprite 1 again in blue then changes only
    // the current scene, since the old one has its own copy.
    EXPECT_EQ(Call(17), 1);
    Solid(1, 0, 0, kWidth, kHeight, blue);
    ASSERT_EQ(Call(9, {1}), 1);
    const struct {
        float progress;
        // Halfway, red and blue each contribute 0.5 * 255 = 127.5, so 127 and 128 are both
        // acceptable within Near's tolerance.
        Pixel seen;
    } times[] = {{0.0f, red}, {0.5f, Pixel{128, 0, 128, 255}}, {1.0f, blue}};
    for (const auto& t : times) {
        ASSERT_EQ(Call(10, {FloatWord(t.progress)}), 1);
        // The capture builds the frame again, which keeps the progress.
        const Pixel seen = Screen(kWidth / 2, kHeight / 2);
        EXPECT_TRUE(Near(seen, t.seen)) << t.progress << " " << seen;
    }
    EXPECT_EQ(Call(11), 1);
    // Ending succeeds once for each transition started; a second call has nothing to end and
    // answers 0.
    EXPECT_EQ(Call(11), 0) << "nothing running";
    EXPECT_TRUE(Near(Screen(1, 1), blue));
    EXPECT_EQ(Call(9, {53}), 0) << "a type without an effect";
}

TEST_F(SpriteEngineDrawTest, TheFinaliserDetachesTheListenerFromTheEngine)
{
    ASSERT_EQ(Call(12, {1}), 1);
    ASSERT_EQ(services_.finalizers.size(), 1u);
    services_.finalizers[0]->Release();
    // The listener object itself survives the finaliser and only loses its link to the graphics
    // engine, so draw mode 0 can still take it down afterwards.
    EXPECT_EQ(Engine().GetListener()->GetGraphEngine(), nullptr);
    EXPECT_FALSE(engine_->RemoveListener(Engine().GetListener())) << "it removed itself";
    EXPECT_EQ(Call(12, {0}), 1);
}

// A whole parts load has the graphics engine collect what nobody holds any
// more: a texture only the old state held goes with the load, not at the next
// presentation. Without the main system or its graphics engine the load goes
// on without the collection.
TEST_F(SpriteEngineDrawTest, AWholePartsLoadCollectsWhatOnlyTheOldStateHeld)
{
    WriteArchive({{"cg.qnt", Picture(8, 8, picturetest::Pattern)}});
    // SetUp has already run Init, at a time when this archive did not exist.
    ASSERT_TRUE(GetCGManagerComponent()->Init()); // opens the archive written now
    ASSERT_EQ(Call(12, {1}), 1);
    // The parts reach this engine through its component.
    struct PartsEngine {
        // Tied to the scope so that the parts engine is released even when an assertion leaves the
        // test early, and always before TearDown lets the graphics engine go.
        PartsEngine() { kPartsEngineComponent.create(ComponentContext{nullptr, &GetImagingSupplier()}); }
        ~PartsEngine() { kPartsEngineComponent.release(); }
    } over;
    partsengine::CGUIEngine& parts = *GetPartsEngine();
    ASSERT_TRUE(parts.Init());
    parts.Stack().EnsureRoot();
    parts.Stack().PushLayer(parts.Stack().AllocateNumber(), -1);
    std::vector<std::int32_t> empty;
    // Saves a state with a root and one layer but without the part made below, so loading it
    // discards whatever the loop has added.
    ASSERT_TRUE(parts.SaveAll(partsengine::SaveMode::All, empty));

    const struct {
        const char* what;
        bool mainSystem;
        bool graphEngine;
    } cases[] = {{"no main system", false, true}, {"no graphics engine", true, false}, {"both", true, true}};
    for (const auto& c : cases) {
        // The frame built after the part went lets its texture go: listed, but held by nobody.
        partsengine::CGUIComponent* part = parts.Stack().FindComponent(1);
        ASSERT_TRUE(part->MakePartsView()->Parts().GetCGSprite(1)->SetCG("cg", 0));
        ASSERT_EQ(Call(0), 1);
        // Memory with the part's texture in use, measured anew in each round as the baseline for
        // the checks that follow.
        const int shown = engine_->GetUsedMemory();
        parts.Stack().RemoveComponent(1);
        ASSERT_EQ(Call(0), 1);
        // Removing the part and building again frees nothing yet. Without this check, a drop after
        // the load could not be credited to the load.
        ASSERT_EQ(engine_->GetUsedMemory(), shown) << c.what;

        // A new registry starts out empty, so the main system is no longer found until it is
        // registered again after the load.
        if (!c.mainSystem)
            CreateMainSystemRegistry();
        services_.Answer(guids::GraphEngine, c.graphEngine);
        // The count after this AddRef is compared with the one after the Release. They differ by
        // exactly one only if the load gave back the reference it took.
        const int references = engine_->AddRef();
        EXPECT_TRUE(parts.LoadAll(empty)) << c.what;
        EXPECT_EQ(engine_->Release(), references - 1) << c.what << ": the engine's reference went back";
        services_.Answer(guids::GraphEngine);
        RegisterMainSystemObject(&services_);
        // The 8 x 8 texture takes four bytes a pixel, so a load that collects lowers the total by
        // 256 bytes. In the other two cases the total stays as it was.
        if (c.mainSystem && c.graphEngine)
            EXPECT_EQ(engine_->GetUsedMemory(), shown - 8 * 8 * 4) << "the texture's bytes went";
        else
            EXPECT_EQ(engine_->GetUsedMemory(), shown) << c.what;
        // Clears the texture left over by the cases without a collection, so the next round starts
        // from a clean count.
        engine_->CollectGarbage();
    }
}

// The library as a script binds it by name.
const char* const kDeclaration = R"(library ChipmunkSpriteEngine
  function bool ChipmunkUpdateWithSkip
  function void ChipmunkSetFontType int
  function void ChipmunkSetFontSize int
  function void SetTextSpriteColor int int int
  function void ChipmunkSetBoldWidth float
  function void ChipmunkSetEdgeWidth float
  function void SetTextSpriteEdgeColor int int int
  function bool ChipmunkGetTextSize string ref_int
  function float ChipmunkGetFPS
  function bool ChipmunkStartTransition int
  function bool ChipmunkUpdate float
  function bool ChipmunkEndTransition
  function bool ChipmunkSetDrawMode int
  function int ChipmunkGetDrawMode
  function void ChipmunkSetScreenOffset int int
  function bool ChipmunkSetKeepOldScene bool
  function bool ChipmunkGetKeepOldScene
  function bool ChipmunkSaveOldScene
  function bool ChipmunkWaitFrame
  function void ChipmunkSetFrameRateLimit bool
  function bool ChipmunkGetFrameRateLimit
  function void ChipmunkSetSleepWhenInactive bool
  function bool ChipmunkGetSleepWhenInactive
  function void ChipmunkSetFrameSkip bool
  function bool ChipmunkGetFrameSkip
  function void ChipmunkSetFrameSkipAllowed bool
  function bool ChipmunkGetFrameSkipAllowed
  function void ChipmunkSetFrameSkipBlocked bool
  function bool ChipmunkGetFrameSkipBlocked
  function int ChipmunkGetWorkingSetMB
  function int ChipmunkGetMaxWorkingSetMB
  function int ChipmunkReserved31
  function void ChipmunkReserved32
  function void ChipmunkReserved33
end
)";

// Lets compiled scripts find the engine's library by name. The resolver is set process-wide, so it
// is taken out again after each test and cannot reach tests that do not expect it.
class SpriteEngineScript : public SpriteEngineTest {
protected:
    void SetUp() override { kelp3vm::SetScriptLibraryResolver(&kelp0::CComponentManager::FindScriptLibrary); }
    void TearDown() override { kelp3vm::SetScriptLibraryResolver(nullptr); }
};

TEST_F(SpriteEngineScript, AScriptSetsItsStyleMeasuresAndPacesFrames)
{
    CSactEngine& engine = Start();
    // The limiter is off so that ChipmunkWaitFrame does not depend on a measured frame rate.
    engine.SetFrameRateLimit(false);
    // Arguments are pushed from left to right. PUSH_LOCALPAGE with PUSH 0 forms the reference to
    // local 0 that receives the text width; the same pair followed by REF reads it back for the
    // comparison with 0.
    const std::string body = "PUSH 24; CALLHLL ChipmunkSpriteEngine ChipmunkSetFontSize; "
                             "PUSH 1; PUSH 2; PUSH 3; CALLHLL ChipmunkSpriteEngine SetTextSpriteColor; "
                             "S_PUSH \"A\"; PUSH_LOCALPAGE; PUSH 0; CALLHLL ChipmunkSpriteEngine ChipmunkGetTextSize; "
                             "PUSH_LOCALPAGE; PUSH 0; REF; PUSH 0; GT; "
                             "PUSH 2; CALLHLL ChipmunkSpriteEngine ChipmunkSetDrawMode; "
                             "CALLHLL ChipmunkSpriteEngine ChipmunkGetDrawMode; "
                             "PUSH 1; CALLHLL ChipmunkSpriteEngine ChipmunkSetFrameSkip; "
                             "CALLHLL ChipmunkSpriteEngine ChipmunkUpdateWithSkip; "
                             "CALLHLL ChipmunkSpriteEngine ChipmunkWaitFrame; "
                             "CALLHLL ChipmunkSpriteEngine ChipmunkReserved31";
    testsupport::Outcome outcome = testsupport::RunProgram(testsupport::MainProgram(body, kDeclaration));
    // From the bottom: text measured, width above 0, mode 2 refused, mode still 0, update
    // answered, wait answered, and 0 from the reserved function. The void calls push nothing, so
    // any extra entry would point to a wrong declaration.
    EXPECT_EQ(outcome.stack, (std::vector<std::int32_t>{1, 1, 0, 0, 1, 1, 0})) << outcome.errors;
    EXPECT_EQ(engine.GetText().GetProperty().size, 24);
    // The third pushed colour value lands in the third place, which confirms the argument order.
    EXPECT_EQ(engine.GetText().GetProperty().textColor[2], 3);
    EXPECT_TRUE(engine.GetFrameSkip());
}

} // namespace
