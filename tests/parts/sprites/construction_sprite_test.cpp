// Constructed pictures on the real sprite engine: the pixels each kind of
// step draws, the failure texts, the surface cache shared by equal lists, and
// the construction sprite that builds, shows, saves and reloads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/debug/debug_print.h"
#include "base/interfaces/surface.h"
#include "parts/core/component_list.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/construction_surface_maker.h"
#include "parts/sprites/engine_wrappers.h"
#include "platform/fs/native_path.h"
#include "platform/text/sjis.h"
#include "render/graph.h"
#include "render/sact_engine.h"
#include "render/sprites/sprite.h"
#include "render/surface_factory.h"
#include "tests/support/fixed_font.h"
#include "tests/support/parts_harness.h"
#include "tests/support/sprite_engine_fixture.h"

namespace partsengine {
namespace {

using P = CConstructionProcess;
using platform::text::Sjis;
using Adders = std::function<void(CConstructionSprite&)>;

// Sits at namespace scope because the log sink is a plain function pointer and can carry no state
// of its own. Texts pile up here until the next DebugCapture clears them.
std::vector<std::string> g_debugTexts;
void KeepDebugText(const char* text) { g_debugTexts.emplace_back(text); }

// Collects debug texts for the length of a scope. The destructor sets the sink to null instead of
// putting back an earlier one, so two captures must not overlap: the inner one's end would silence
// the outer.
struct DebugCapture {
    DebugCapture()
    {
        g_debugTexts.clear();
        SetDebugLogSink(KeepDebugText);
    }
    ~DebugCapture() { SetDebugLogSink(nullptr); }
};

// A step written field by field, as a save or the script's step array gives it.
P Step(int kind, std::initializer_list<std::pair<P::Word, int>> words, const std::string& cgName = "")
{
    // Words not named by the caller keep what a default step holds. The kind is stored first, so a
    // kKind entry among the words would override the argument.
    P step;
    step.values[P::kKind] = kind;
    for (const auto& [word, value] : words)
        step.values[word] = value;
    step.cgName = cgName;
    return step;
}

// The test font at size 16 in a colour: half-width cells 8 x 16 with ink in
// their lower-left quarter.
CCharSpriteProperty Font(int r = 255, int g = 255, int b = 255, int size = 16)
{
    return CCharSpriteProperty(testsupport::kFixedFontType, size, r, g, b, 0, 0, 0, 0, 0);
}

// The dash as its two Shift_JIS bytes. Keep it a std::string joined at run time: written straight
// into a literal before a B, the escape would take that letter as another hex digit.
const std::string kDash = "\x81\x5C";

// B, G, R, A; -1 for a component the case does not care about.
using Bgra = std::array<int, 4>;
// A point of the finished surface and what it must hold. The components stand in memory order, so
// a step's red, green, blue arguments appear reversed here.
struct Probe {
    int x, y;
    Bgra bgra;
};
constexpr Bgra kBlack{0, 0, 0, 255};

// Reads four bytes at the address, so it fits only surfaces with four bytes per pixel, and the
// point must lie inside the surface; nothing is checked here.
Bgra Pixel(ISurface* s, int x, int y)
{
    const unsigned char* p = s->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Member order matters: the engine is built first and destroyed last, and the maker comes after
// the three wrappers whose addresses it is given. The constructor body then fills the wrappers and
// points the services at the same objects, so sprites and direct maker calls share one cache.
class Construction : public ::testing::Test {
protected:
    Construction()
    {
        // Text steps draw with this font, so the pack has to be in the engine's folder before a
        // test builds a list with text.
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(engine_.UserDataFolder()), "game.dat");
        // The maker already holds the addresses of these wrappers at this point; they only need
        // their components before the first Make.
        surfaces_.Set(GetSurfaceFactoryComponent());
        graph_.Set(GetGraphComponent());
        services_.sprites = &sprites_;
        services_.spriteSurfaces = &surfaces_;
        services_.spriteGraph = &graph_;
        services_.construction = &maker_;
    }

    // Uses a sprite purely as a recorder: the Add calls append steps to its list, nothing is
    // built, and the list is copied out before the sprite goes. The cache is therefore untouched
    // by making a list.
    CConstructionProcessList List(const Adders& add)
    {
        CConstructionSprite s(&services_);
        add(s);
        return s.processes;
    }
    // Overwrites the components the case ignores with the same -1 the expectation has, so a plain
    // comparison passes on them and a failure still prints both pixels in full.
    static Bgra Masked(Bgra pixel, const Bgra& expected)
    {
        for (std::size_t i = 0; i < 4; ++i)
            if (expected[i] < 0)
                pixel[i] = -1;
        return pixel;
    }
    // Null when the engine has no sprite under the number, as after a failed build.
    ISurface* EngineSurface(const CConstructionSprite& s)
    {
        chipmunk::CSprite* e = engine_.Sprite(s.GetSpriteNumber());
        return e ? e->GetSurface() : nullptr;
    }

    // The pattern CG: pixel (x, y) has blue x, green y, red 128.
    testsupport::SpriteEngineFixture engine_{{{"cg", 16, 12}}};
    CSpriteEngineWrapper sprites_;
    CSurfaceFactory surfaces_;
    CGraph graph_;
    CConstructionSurfaceMaker maker_{&sprites_, &surfaces_, &graph_};
    PartsServices services_;
};

// Runs each list through the maker directly, without showing a sprite, and probes single pixels.
// Probes come in pairs where possible: the last pixel a step should touch and the first one it
// should leave black.
TEST_F(Construction, EachStepDrawsItsGoldenPixels)
{
    const CCharSpriteProperty white = Font();
    const struct {
        const char* what;
        Adders add;
        std::vector<Probe> probes;
    } cases[] = {
        {"gradation rows stop short of the end colour (truncated toward zero)",
         [](auto& s) {
             s.AddCreateProcess(4, 4);
             // Each row adds the truncated part of the difference to the start colour. Red goes
             // from 0 to 255 over 4 rows, so row 1 gets 63.75 cut to 63; blue gets 255 - 63 = 192,
             // where rounding down would give 191.
             s.AddGradationProcess(0, 0, 4, 4, 0, 10, 255, 255, 10, 0);
         },
         {{1, 0, {255, 10, 0, 255}}, {1, 1, {192, 10, 63, 255}}, {1, 2, {128, 10, 127, 255}}, {1, 3, {64, 10, 191, 255}}}},
        {"rectangle: a one-pixel frame",
         [](auto& s) {
             s.AddCreateProcess(6, 5);
             // Covers x 1 to 4 and y 1 to 3, the far edges being 1 + 4 - 1 and 1 + 3 - 1. Only (2,
             // 2) and (3, 2) are interior, and they stay black.
             s.AddRectangleProcess(1, 1, 4, 3, 10, 20, 30);
             s.AddRectangleProcess(0, 0, 0, 5, 255, 255, 255); // no width: nothing, no failure
         },
         {{1, 1, {30, 20, 10, 255}},
          {3, 1, {30, 20, 10, 255}},
          {4, 2, {30, 20, 10, 255}},
          {1, 3, {30, 20, 10, 255}},
          {4, 3, {30, 20, 10, 255}},
          {2, 2, kBlack},
          {3, 2, kBlack},
          {0, 0, kBlack},
          {5, 4, kBlack}}},
        {"lines draw their colour and their alpha",
         [](auto& s) {
             s.AddCreateProcess(8, 8);
             // Both end points are drawn. The second line also ends at (7, 7) and runs later, so
             // that pixel shows green.
             s.AddLineProcess(0, 0, 7, 7, 255, 0, 0, 100);
             // Alpha 0 still writes the green: the alpha is stored in the pixel, not used to blend
             // the line.
             s.AddLineProcess(0, 7, 7, 7, 0, 255, 0, 0);
         },
         {{3, 3, {0, 0, 255, 100}}, {3, 4, kBlack}, {4, 7, {0, 255, 0, 0}}, {7, 7, {0, 255, 0, 0}}, {0, 6, kBlack}}},
        {"text copy: two rows, character and line spacing, the glyph's alpha copied",
         [&](auto& s) {
             s.AddCreateProcess(40, 40);
             // Cells are 8 x 16, so the second character starts at x 2 + 8 + 1 = 11 and the second
             // row at y 3 + 16 + 2 = 21. Ink fills the lower-left 4 x 8 of a cell, giving rows 11
             // to 18 and 29 to 36.
             s.AddCopyTextProcess(2, 3, "AB\nCD", white, 1, 2);
         },
         {{2, 11, {255, 255, 255, 255}},
          {5, 18, {255, 255, 255, 255}},
          {6, 11, {-1, -1, -1, 0}}, // in the cell, no ink
          {2, 10, {-1, -1, -1, 0}},
          {1, 11, kBlack},
          {10, 11, kBlack}, // the spacing column
          {11, 11, {255, 255, 255, 255}},
          {2, 20, kBlack}, // the line spacing
          {2, 29, {255, 255, 255, 255}},
          {2, 28, {-1, -1, -1, 0}},
          {11, 36, {255, 255, 255, 255}}}},
        {"text blend: a run of three dashes is one bar, then the next character",
         [](auto& s) {
             s.AddCreateProcess(80, 20);
             // A ends at 8 and the spacing puts the bar at x 10. It is 52 wide, so B starts at 10
             // + 52 + 2 = 64. Blending leaves the surface's alpha at 255, and even full ink lands
             // one below the colour: 200 reads back as 199.
             s.AddBlendTextProcess(0, 0, "A" + kDash + kDash + kDash + "B", Font(200, 100, 50), 2, 0);
         },
         {{0, 8, {49, 99, 199, 255}},
          {0, 7, kBlack},
          // The bar (x 10, 3 x 16 + 2 x 2 wide) starts one column in; its
          // stroke covers rows 7 and 8 in part.
          {10, 7, kBlack},
          {11, 7, {37, 74, 149, 255}},
          {60, 7, {37, 74, 149, 255}},
          {60, 8, {24, 49, 99, 255}},
          {61, 7, kBlack},
          {11, 6, kBlack},
          {11, 9, kBlack},
          {63, 8, kBlack},
          {64, 8, {49, 99, 199, 255}}}},
        {"a dash cut by the edge advances by what is shown",
         [](auto& s) {
             s.AddCreateProcess(40, 20);
             // Only 10 of the dash's 16 columns fit between x 30 and the edge at 40. The next
             // character therefore starts at 30 + 10 - 20 = 20; advancing by the full cell would
             // put it at 26.
             s.AddBlendTextProcess(30, 0, kDash + "B", Font(), -20, 0);
         },
         {{31, 7, {190, 190, 190, 255}}, {39, 7, {190, 190, 190, 255}}, {20, 8, {254, 254, 254, 255}}, {24, 8, kBlack}}},
        {"a CG part is cut at the larger sizes and pasted at the size it got",
         [](auto& s) {
             s.AddCreateProcess(40, 20);
             // The cut takes the larger of each pair, 30 x 4 rather than 10 x 2, from (1, 2). The
             // CG is 16 wide, so 15 columns remain and fill x 2 to 16; the four rows fill y 3 to
             // 6.
             s.AddCopyCGPartProcess("cg", 2, 3, 30, 4, 1, 2, 10, 2, 1);
         },
         {{2, 3, {1, 2, 128, 255}}, {16, 3, {15, 2, 128, 255}}, {17, 3, kBlack}, {2, 6, {1, 5, 128, 255}}, {2, 7, kBlack}}},
        {"a scaled CG part is cut exactly and stretched",
         [](auto& s) {
             s.AddCreateProcess(16, 4);
             // Here 4 x 1 source pixels become 8 x 2, so x 7 shows source column 3, read back as
             // blue 3. The source position is not given and stays at the step's default.
             s.Append(Step(14,
                           {{P::kX, 0},
                            {P::kY, 0},
                            {P::kWidth, 8},
                            {P::kHeight, 2},
                            {P::kSourceWidth, 4},
                            {P::kSourceHeight, 1},
                            {P::kScaling, 1}},
                           "cg"));
         },
         {{0, 0, {0, 0, 128, 255}}, {7, 1, {3, 0, 128, 255}}, {8, 0, kBlack}, {0, 2, kBlack}}},
        {"a whole-surface additive filter ignores its rectangle",
         [](auto& s) {
             s.AddCreateProcess(4, 4);
             s.AddFillProcess(0, 0, 4, 4, 30, 20, 10);
             // The rectangle lies wholly off the 4 x 4 surface, yet with the last argument true
             // every probe changes: red 30 + 5 = 35, green 26, blue 17. With false, an outside
             // rectangle is a failure, as the failure texts test shows.
             s.AddAddFilterProcess(100, 100, 1, 1, 5, 6, 7, true);
         },
         {{0, 0, {17, 26, 35, 255}}, {3, 3, {17, 26, 35, 255}}}},
    };
    for (const auto& c : cases) {
        DebugCapture debug;
        // Starts as the opposite of the expected answer, so a Make that forgets to write it is
        // caught.
        bool failed = true;
        // Make hands the caller a reference of its own; Adopt takes it over without adding
        // another.
        const auto surface = RefPtr<ISurface>::Adopt(maker_.Make(List(c.add), failed));
        ASSERT_TRUE(surface) << c.what;
        EXPECT_FALSE(failed) << c.what;
        EXPECT_TRUE(g_debugTexts.empty()) << c.what;
        for (const Probe& p : c.probes)
            EXPECT_EQ(Masked(Pixel(surface.Get(), p.x, p.y), p.bgra), p.bgra) << c.what << " at " << p.x << ", " << p.y;
    }
}

// Most steps fail because their rectangle starts at 20, outside the 8 x 8 base surface. The values
// within a step mostly differ from one another, so a text that fills them in the wrong order does
// not match.
TEST_F(Construction, AFailedStepPrintsItsTextWithItsValuesAndEndsTheList)
{
    const CCharSpriteProperty huge = Font(255, 255, 255, 3000); // a dash cell past the dash limit
    const std::string skip = "\n手順をスキップします。";
    const struct {
        Adders add;
        std::string text; // UTF-8, the step's values filled in
        bool failed;
    } cases[] = {
        {[](auto& s) { s.AddCreateProcess(0, 5); }, "【構築手順】サーフェイスの作成に失敗しました。幅：0 高さ：5\n", true},
        {[](auto& s) { s.AddCreatePixelOnlyProcess(0, 5); },
         "【構築手順】ピクセルのみサーフェイスの作成に失敗しました。幅：0 高さ：5\n", true},
        {[](auto& s) { s.Append(Step(2, {}, "missing")); },
         "【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：missing\n", true},
        {[](auto& s) { s.AddFillProcess(20, 20, 2, 2, 1, 2, 3); },
         "【構築手順】塗りつぶしに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2 Ｒ：1 Ｇ：2 Ｂ：3\n", true},
        {[](auto& s) { s.AddBlendFillProcess(20, 20, 2, 2, 1, 2, 3, 4); },
         "【構築手順】ブレンド塗りつぶしに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2 Ｒ：1 Ｇ：2 Ｂ：3 Ａ：4\n", true},
        {[](auto& s) { s.AddFillAlphaOnlyProcess(20, 20, 2, 2, 4); },
         "【構築手順】アルファのみ塗りつぶしに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2 Ａ：4\n", true},
        {[](auto& s) { s.AddFillWithAlphaProcess(20, 20, 2, 2, 1, 2, 3, 4); },
         "【構築手順】アルファ込み塗りつぶしに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2 Ｒ：1 Ｇ：2 Ｂ：3 Ａ：4\n", true},
        {[&](auto& s) { s.AddBlendTextProcess(1, 2, "A" + kDash, huge, 0, 0); },
         "【構築手順】テキスト書き込みに失敗しました。Ｘ：1 Ｙ：2 テキスト：A―\n", true},
        {[](auto& s) { s.AddGradationProcess(-5, 20, 2, 2, 1, 2, 3, 4, 5, 6); },
         "【構築手順】グラデーションの書き込みに失敗しました。Ｘ：-5 Ｙ：20 幅：2 高さ：2\n", true},
        {[](auto& s) { s.AddRectangleProcess(20, 20, 2, 2, 1, 2, 3); },
         "【構築手順】矩形描画に失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2\n", true},
        {[](auto& s) {
             s.Append(Step(11,
                           {{P::kSourceX, 1},
                            {P::kSourceY, 2},
                            {P::kSourceWidth, 3},
                            {P::kSourceHeight, 4},
                            {P::kX, 5},
                            {P::kY, 6},
                            {P::kWidth, 7},
                            {P::kHeight, 8}},
                           "missing"));
         },
         "【構築手順】画像切り貼りに失敗しました。切り取りＸ：1 切り取りＹ：2 切り取り幅：3 切り取り高さ：4 "
         "貼り付けＸ：5 貼り付けＹ：6 貼り付け幅：7 貼り付け高さ：8\n",
         true},
        {[](auto& s) { s.AddGrayscaleFilterProcess(20, 20, 2, 2, false); },
         "【構築手順】グレイスケールフィルタに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2\n", true},
        {[](auto& s) { s.AddAddFilterProcess(20, 20, 2, 2, 1, 2, 3, false); },
         "【構築手順】加算フィルタに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2 Ｒ：1 Ｇ：2 Ｂ：3\n", true},
        {[](auto& s) { s.AddMultiplyFilterProcess(20, 20, 2, 2, 1, 2, 3, false); },
         "【構築手順】乗算フィルタに失敗しました。Ｘ：20 Ｙ：20 幅：2 高さ：2 Ｒ：1 Ｇ：2 Ｂ：3\n", true},
        {[](auto& s) { s.AddLineProcess(20, 20, 30, 20, 1, 2, 3, 4); },
         "【構築手順】線描画（ピクセル）に失敗しました。Ｘ１：20 Ｙ１：20 Ｘ２：30 Ｙ２：20 Ｒ：1 Ｇ：2 Ｂ：3 Ａ：4\n", true},
        // Without an alpha map the alpha steps only say so: one skips, one fills the colour.
        {[](auto& s) {
             // This surface has no alpha map. The step's rectangle is inside it, so the notice
             // comes from the missing map alone and the list still counts as a success.
             s.AddCreatePixelOnlyProcess(8, 8);
             s.AddFillAlphaOnlyProcess(1, 2, 3, 4, 5);
         },
         "【構築手順】サーフェイスにアルファマップが含まれていません。" + skip + "Ｘ：1 Ｙ：2 幅：3 高さ：4 Ａ：5\n", false},
        {[](auto& s) {
             s.AddCreatePixelOnlyProcess(8, 8);
             s.AddFillWithAlphaProcess(1, 2, 3, 4, 5, 6, 7, 8);
         },
         "【構築手順】サーフェイスにアルファマップが含まれていません。\nＡ要素を無視してアルファ込み塗りつぶしを実行"
         "します。Ｘ：1 Ｙ：2 幅：3 高さ：4 Ｒ：5 Ｇ：6 Ｂ：7 Ａ：8\n",
         false},
    };
    for (const auto& c : cases) {
        // The base picture for steps that need one to draw on. It is replaced below when the case
        // starts with a create step of kind 0 to 2.
        CConstructionProcessList list = List([](auto& s) { s.AddCreateProcess(8, 8); });
        const CConstructionProcessList steps = List(c.add);
        // A list of its own starts with its create step.
        if (!steps.empty() && steps.front().Kind() <= 2)
            list.clear();
        // Copies the case's steps behind the base, or alone if the base was dropped.
        list.insert(list.end(), steps.begin(), steps.end());
        // A step after the failing one would draw, and print, if it ran.
        list.push_back(List([](auto& s) { s.AddFillProcess(50, 50, 1, 1, 0, 0, 0); }).front());
        // The extra fill at (50, 50) is off the surface and would itself fail, so a list expected
        // to succeed must not keep it.
        if (!c.failed)
            list.pop_back();
        DebugCapture debug;
        bool failed = !c.failed;
        const auto surface = RefPtr<ISurface>::Adopt(maker_.Make(list, failed));
        EXPECT_EQ(failed, c.failed) << c.text;
        // Comparing the whole vector demands exactly one text, which also proves that the steps
        // after the failing one never ran. The sink receives CP932, so the expected UTF-8 is
        // converted first.
        EXPECT_EQ(g_debugTexts, std::vector<std::string>{platform::text::UTF8ToCP932(c.text)});
        // Only a successful list is found in the cache, and there it is the very surface Make
        // returned. The two alpha notices count as successes.
        EXPECT_EQ(maker_.FindSurface(list), c.failed ? nullptr : surface.Get()) << c.text;
    }
}

// No picture and failure are separate answers: an empty list returns null with failed false, while
// a list that had steps but never made a surface returns null with failed true. None of them may
// leave a cache entry.
TEST_F(Construction, ListsWithoutAPictureGiveNone)
{
    const struct {
        const char* what;
        CConstructionProcessList list;
        bool failed;
    } cases[] = {
        {"an empty list: nothing, and no failure", {}, false},
        {"a first step that needs a picture fails without a text",
         List([](auto& s) { s.AddFillProcess(0, 0, 1, 1, 1, 2, 3); }), true},
        {"kinds outside 0-18 are skipped", {Step(-1, {}), Step(19, {{P::kWidth, 4}})}, true},
    };
    for (const auto& c : cases) {
        DebugCapture debug;
        bool failed = !c.failed;
        EXPECT_EQ(maker_.Make(c.list, failed), nullptr) << c.what;
        EXPECT_EQ(failed, c.failed) << c.what;
        EXPECT_TRUE(g_debugTexts.empty()) << c.what;
    }
    EXPECT_EQ(maker_.CacheSize(), 0u);
}

TEST_F(Construction, EqualListsShareOneSurfaceUntilNobodyHoldsIt)
{
    const CConstructionProcessList list = List([](auto& s) {
        s.AddCreateProcess(4, 4);
        s.AddFillProcess(0, 0, 2, 2, 255, 0, 0);
    });
    bool failed = true;
    ISurface* first = maker_.Make(list, failed);
    ASSERT_NE(first, nullptr);
    // Passing a copy shows that lists are matched by their contents, not by their address.
    ISurface* second = maker_.Make(CConstructionProcessList(list), failed);
    EXPECT_EQ(second, first);
    EXPECT_FALSE(failed);
    // The cache's reference and the two callers'.
    EXPECT_EQ(first->AddRef(), 4);
    // AddRef returned 4 because it counted the reference it had just added. That one must go
    // again, or the entry would outlive both callers below.
    first->Release();

    // A field the step does not use still makes another key.
    CConstructionProcessList other = list;
    // The fill step draws the same without this name, but the comparison covers the field, so the
    // list gets a second entry and a second surface.
    other[1].cgName = "unused";
    EXPECT_FALSE(other == list);
    const auto third = RefPtr<ISurface>::Adopt(maker_.Make(other, failed));
    EXPECT_NE(third.Get(), first);
    EXPECT_EQ(maker_.CacheSize(), 2u);

    // Given back through the maker, an entry goes with its last holder's reference.
    maker_.Release(first);
    // first and second are one pointer holding two references, so a single release leaves the
    // entry in place. FindSurface adds no reference; otherwise these checks would keep the entry
    // alive.
    EXPECT_EQ(maker_.FindSurface(list), first);
    maker_.Release(second);
    EXPECT_EQ(maker_.FindSurface(list), nullptr);
    EXPECT_EQ(maker_.FindSurface(other), third.Get());
    EXPECT_EQ(maker_.CacheSize(), 1u);
}

TEST_F(Construction, ASpriteGivesItsSurfaceBackAsItLetsItGo)
{
    const auto red = [](auto& s) {
        s.AddCreateProcess(4, 4);
        s.AddFillProcess(0, 0, 2, 2, 255, 0, 0);
    };
    const CConstructionProcessList redList = List(red);
    // On the heap because its life is ended by Release further down, while b simply goes out of
    // scope.
    auto* a = new CConstructionSprite(&services_);
    CConstructionSprite b(&services_);
    red(*a);
    red(b);
    ASSERT_TRUE(a->Build());
    ASSERT_TRUE(b.Build());
    // A borrowed look at the cached surface, with no reference taken. Later checks only compare
    // the pointer.
    ISurface* shared = maker_.FindSurface(redList);
    ASSERT_NE(shared, nullptr);
    // A rebuild of an equal list keeps the surface it shows.
    EXPECT_TRUE(b.Build());
    // Make gives the rebuild a reference to the surface the sprite already holds. Letting the old
    // reference go must not drop the entry in between.
    EXPECT_EQ(maker_.FindSurface(redList), shared);
    EXPECT_EQ(EngineSurface(b), shared);
    // One holder going keeps it for the other; a new list for the last drops it.
    a->Release();
    EXPECT_EQ(maker_.FindSurface(redList), shared);
    // Appends to the list b already has, so the steps are now red's two plus this one. That is a
    // different key, and the rebuild gives up the last hold on the red surface.
    b.AddCreateProcess(3, 3);
    ASSERT_TRUE(b.Build());
    EXPECT_EQ(maker_.FindSurface(redList), nullptr);
    EXPECT_EQ(maker_.CacheSize(), 1u);
    // So does the sprite forgetting its engine sprite (a whole load cleared them).
    engine_.Engine().GetModel().GetCurrentScene().sprites.Clear();
    // The engine's sprites were cleared from the scene directly, so the sprite's number no longer
    // leads to anything. Forgetting must still return the surface through the maker, or the entry
    // would stay.
    b.ForgetEngineSprites();
    EXPECT_EQ(maker_.CacheSize(), 0u);
}

// Surfaces let go without the maker are purged as the cache grows, so it
// stays within a bound of what is shown however many pictures come and go.
TEST_F(Construction, SurfacesLetGoElsewhereArePurgedAsTheCacheGrows)
{
    bool failed = false;
    const auto kept = RefPtr<ISurface>::Adopt(maker_.Make(List([](auto& s) { s.AddCreateProcess(5, 5); }), failed));
    std::size_t largest = 0;
    for (int i = 1; i <= 300; ++i) {
        // Releases the surface itself and not through the maker, so the cache is not told and
        // keeps its own reference. Each i gives a new key, 300 in all, and none equals the 5 x 5
        // list held above.
        maker_.Make(List([i](auto& s) { s.AddCreateProcess(i, 1); }), failed)->Release();
        largest = std::max(largest, maker_.CacheSize());
    }
    EXPECT_LE(largest, 64u);
    // Drops the entries that only the cache still holds. The one kept by the test has another
    // holder and must survive.
    maker_.PurgeUnused();
    EXPECT_EQ(maker_.CacheSize(), 1u);
    EXPECT_NE(maker_.FindSurface(List([](auto& s) { s.AddCreateProcess(5, 5); })), nullptr);
}

// A list whose step failed must not be cached: its partial picture would be
// served to the next equal list as a success.
TEST_F(Construction, AFailedListIsNeverServedFromTheCache)
{
    const CConstructionProcessList list = List([](auto& s) {
        s.AddCreateProcess(4, 4);
        s.AddFillProcess(0, 0, 4, 4, 255, 0, 0);
        // Lies outside the 4 x 4 surface and fails, but only after the red fill has been drawn, so
        // Make returns a partial picture along with failed set.
        s.AddFillProcess(9, 9, 1, 1, 0, 255, 0);
    });
    for (int attempt = 0; attempt < 2; ++attempt) {
        DebugCapture debug;
        bool failed = false;
        const auto partial = RefPtr<ISurface>::Adopt(maker_.Make(list, failed));
        ASSERT_TRUE(partial) << attempt;
        EXPECT_EQ(Pixel(partial.Get(), 0, 0), (Bgra{0, 0, 255, 255})) << attempt;
        EXPECT_TRUE(failed) << attempt;
        EXPECT_EQ(g_debugTexts.size(), 1u) << attempt; // drawn again, failing again
        EXPECT_EQ(maker_.CacheSize(), 0u) << attempt;
    }
    CConstructionSprite s(&services_);
    s.processes = list;
    // The maker does return a surface for this list; the sprite must go by the failure and show
    // nothing.
    EXPECT_FALSE(s.Build());
    EXPECT_FALSE(s.IsCreated());
}

// A list unequal to itself (a NaN stroke width, as a save may hold) could
// never be found again: it is drawn each time and never cached, and a
// sprite showing it lets it go like any other.
TEST_F(Construction, AListUnequalToItselfIsNeverCached)
{
    CCharSpriteProperty style = Font();
    // NaN compares unequal to everything, itself included, so any list holding this style differs
    // from its own copy.
    style.edgeWidth = std::numeric_limits<float>::quiet_NaN();
    const auto add = [&style](auto& s) {
        s.AddCreateProcess(8, 8);
        s.AddBlendTextProcess(0, 0, "A", style, 0, 0);
    };
    const CConstructionProcessList list = List(add);
    // Guards the premise: if the comparison ever treated the two as equal, the checks below would
    // no longer test this case.
    ASSERT_FALSE(list == list);
    bool failed = true;
    const auto surface = RefPtr<ISurface>::Adopt(maker_.Make(list, failed));
    ASSERT_TRUE(surface);
    EXPECT_EQ(maker_.CacheSize(), 0u);
    auto* sprite = new CConstructionSprite(&services_);
    add(*sprite);
    sprite->Build();
    // The sprite's surface has no cache entry to be found by, so letting it go must work without
    // one.
    sprite->Release();
    EXPECT_EQ(maker_.CacheSize(), 0u);
}

TEST_F(Construction, BuildShowsTheListsPictureAndAFailureShowsNothing)
{
    CConstructionSprite a(&services_), b(&services_);
    std::vector<int> numbers;
    // Before the first build the sprite has no engine sprite and reports -1 as its number.
    a.CollectSpriteNumbers(numbers);
    EXPECT_EQ(numbers, std::vector<int>{-1});

    // Steps wait for the build; a build of no steps keeps the picture.
    for (CConstructionSprite* s : {&a, &b}) {
        s->AddCreateProcess(30, 20);
        s->AddFillProcess(0, 0, 30, 20, 1, 2, 3);
    }
    EXPECT_FALSE(a.IsCreated());
    // Cleared by hand so that the check after Build proves the build sets it.
    a.dirty = false;
    EXPECT_TRUE(a.Build());
    EXPECT_TRUE(a.dirty);
    EXPECT_TRUE(b.Build());
    ASSERT_TRUE(a.IsCreated());
    // Equal lists share the surface but not the engine sprite: each sprite can be placed on its
    // own.
    EXPECT_NE(a.GetSpriteNumber(), b.GetSpriteNumber());
    EXPECT_EQ(EngineSurface(a), EngineSurface(b)); // one surface for equal lists
    EXPECT_EQ(std::pair(a.GetWidth(), a.GetHeight()), std::pair(30, 20));
    // An emptied list is not a failure: Build answers true and leaves the engine sprite as it was.
    a.processes.clear();
    EXPECT_TRUE(a.Build());
    EXPECT_TRUE(a.IsCreated());

    // A list that never makes a picture: the old one is gone too.
    b.processes.clear();
    b.AddFillProcess(0, 0, 1, 1, 1, 2, 3);
    // Taken before the build, because the failed build lets the number go and the old sprite could
    // not be looked up afterwards.
    const int old = b.GetSpriteNumber();
    EXPECT_FALSE(b.Build());
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(engine_.Sprite(old), nullptr);
    EXPECT_EQ(b.GetWidth(), 0);

    // Without a maker nothing builds.
    CConstructionSprite alone;
    // Adding steps needs no services; only the build does, and without them it answers false.
    alone.AddCreateProcess(4, 4);
    EXPECT_FALSE(alone.Build());
    EXPECT_FALSE(alone.IsCreated());
}

TEST_F(Construction, ThePlacementShowsTheClippedPicture)
{
    CConstructionSprite s(&services_);
    s.AddCreateProcess(30, 20);
    ASSERT_TRUE(s.Build());
    // Cuts 10 x 8 out of the 30 x 20 picture. Position and hit test go by this size, while
    // GetWidth keeps reporting the whole picture.
    s.SetClip({5, 4, 10, 8});
    const CProjection projection{800, 600};
    const CSpritePlacement centred{100, 50, 5, 1, 1, 0, 0, 0, projection};
    s.Update(centred);
    chipmunk::CSprite* e = engine_.Sprite(s.GetSpriteNumber());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->clipRect.x, 5);
    EXPECT_EQ(e->clipRect.width, 10);
    EXPECT_EQ(std::pair(e->x, e->y), std::pair(95.0f, 46.0f)); // less half the clipped size
    // Computed from the placement passed in, and has to agree with where Update put the engine
    // sprite: 100 - 10 / 2 = 95 across and 50 - 8 / 2 = 46 down.
    EXPECT_EQ(s.GetLeft(centred), 95.0f);
    EXPECT_EQ(s.GetTop(centred), 46.0f);
    EXPECT_EQ(s.GetWidth(), 30); // the whole picture
    EXPECT_TRUE(s.HitTest(96, 47, centred, false));
    // One pixel left of the clipped picture. Centring the full 30 x 20 would start it at x 85 and
    // make this a hit.
    EXPECT_FALSE(s.HitTest(94, 47, centred, false));
}

TEST_F(Construction, ALoadRebuildsThePictureAndTakesOnlyAWholeClipRectangle)
{
    CConstructionSprite s(&services_);
    s.AddCreateProcess(8, 6);
    s.AddGradationProcess(0, 0, 8, 6, 0, 0, 0, 0, 0, 240);
    s.SetClip({1, 2, 3, 4});
    fileimage::CFileImageMaker image;
    ASSERT_TRUE(s.Save(image));

    CConstructionSprite back(&services_);
    // A rectangle unlike the saved one, so the check below can pass only if the load replaces it.
    back.SetClip({9, 9, 9, 9});
    fileimage::CFileImageAnalyser reader(image.GetBuffer().data(), image.GetSize());
    ASSERT_TRUE(back.Load(reader));
    EXPECT_TRUE(back.processes == s.processes);
    EXPECT_EQ(back.clip, (std::array<int, 4>{1, 2, 3, 4}));
    // No Build is called here: the load itself turns the steps back into a picture.
    EXPECT_TRUE(back.IsCreated());

    // A clip width of -1 keeps the clip rectangle; the picture is built all the same.
    std::vector<unsigned char> bytes = image.GetBuffer();
    // The record ends with the clip rectangle as four 4-byte integers, x, y, width, height, so the
    // width starts 8 bytes before the end.
    const std::size_t width = bytes.size() - 8;
    // Four 0xFF bytes read as -1. The whole rectangle is then ignored, not just the width, which
    // leaves the new sprite's clip at its zeros.
    bytes[width] = bytes[width + 1] = bytes[width + 2] = bytes[width + 3] = 0xFF;
    CConstructionSprite other(&services_);
    fileimage::CFileImageAnalyser negative(bytes.data(), bytes.size());
    ASSERT_TRUE(other.Load(negative));
    EXPECT_EQ(other.clip, (std::array<int, 4>{}));
    EXPECT_TRUE(other.IsCreated());
}

TEST_F(Construction, GetProcessAnswersADefaultStepOutsideTheList)
{
    CConstructionSprite s(&services_);
    s.AddCreateProcess(4, 4);
    EXPECT_EQ(s.GetProcess(0).Kind(), 0);
    // The list has one step, so these are the indices just before and just after it.
    for (int index : {-1, 1})
        EXPECT_TRUE(s.GetProcess(index) == P()) << index;
}

TEST(TextStyle, FromAStepTakesItsTwelveWordsAsTheyAre)
{
    // Every word gets a value, most of them outside what a default style would hold by chance, so
    // a word dropped or clamped on the way shows up as a difference. The twelve are type, size,
    // two widths and two colours of four.
    P step;
    step.style.fontType = 3;
    step.style.size = 21;
    step.style.textColor[0] = 300; // never clamped here
    step.style.textColor[3] = 7;
    step.style.charWidth = 1.5f;
    step.style.edgeWidth = 2.5f;
    step.style.edgeColor[2] = -4;
    step.style.edgeColor[3] = 9;
    EXPECT_TRUE(CCharSpriteProperty(step) == step.style);
}

// A part's record carries its steps, not its pixels: a load into another
// engine builds the same picture.
TEST(ConstructionPart, ASavedPartLoadsBackAsTheSamePicture)
{
    // Mixes several kinds of step, with text among them, so the picture depends on their order and
    // on the font as well as on the numbers.
    const auto build = [](CConstructionSprite& s) {
        s.AddCreateProcess(48, 40);
        s.AddGradationProcess(0, 0, 48, 40, 0, 40, 200, 250, 40, 0);
        s.AddRectangleProcess(2, 2, 44, 36, 255, 255, 0);
        s.AddLineProcess(0, 39, 47, 0, 0, 0, 255, 128);
        s.AddBlendTextProcess(4, 4, "Ab" + kDash + "\n9", Font(), 1, 2);
        s.AddMultiplyFilterProcess(0, 20, 48, 20, 128, 255, 255, false);
    };
    // Reads the whole engine surface behind slot 1 of the part, row by row. It returns an empty
    // vector if the sprite or its surface is missing, so callers must check the size before
    // trusting a comparison.
    const auto pixels = [](partstest::EngineHarness& h, int number) {
        chipmunk::CSprite* e = h.SlotSprite(h.stack().FindComponent(number), 1);
        std::vector<Bgra> out;
        if (!e || !e->GetSurface())
            return out;
        for (int y = 0; y < e->GetHeight(); ++y)
            for (int x = 0; x < e->GetWidth(); ++x)
                out.push_back(Pixel(e->GetSurface(), x, y));
        return out;
    };
    std::vector<std::int32_t> elements;
    std::vector<Bgra> drawn;
    {
        // Lives only in this block. The first engine and its surfaces are gone before the second
        // is made, so only the saved elements carry over.
        partstest::EngineHarness h;
        testsupport::WriteFixedFontPack(platform::fs::ToNativePath(h.sprites.UserDataFolder()), "code.jab");
        CGUIComponent* part = h.stack().FindComponent(7);
        CConstructionSprite* s = part->MakePartsView()->Parts().GetConstructionSprite(1);
        build(*s);
        ASSERT_TRUE(s->Build());
        drawn = pixels(h, 7);
        // Stops here if nothing was drawn; otherwise two empty vectors would compare equal at the
        // end.
        ASSERT_EQ(drawn.size(), 48u * 40u);
        ASSERT_TRUE(h.engine().SavePart(7, elements));
    }
    partstest::EngineHarness h;
    // The saved steps hold text, not glyphs, so the second engine needs the font in its own folder
    // before the load redraws them.
    testsupport::WriteFixedFontPack(platform::fs::ToNativePath(h.sprites.UserDataFolder()), "code.jab");
    h.stack().FindComponent(9)->MakePartsView();
    // Loaded under 9 although it was saved from 7: the record does not depend on the part's
    // number.
    ASSERT_TRUE(h.engine().LoadPart(9, elements));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two lists of 1920 pixels.
    EXPECT_TRUE(pixels(h, 9) == drawn);
}

} // namespace
} // namespace partsengine
