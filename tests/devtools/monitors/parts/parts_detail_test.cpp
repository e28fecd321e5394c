// The parts inspector's detail text over the running parts engine: the lines
// of every kind and construction step, the pictures they name, the sprite the
// view window shows, and that building them changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/monitors/parts/parts_detail.h"
#include "parts/core/gui_parts_view.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/sprites/detection_sprite.h"
#include "parts/sprites/gauge_sprite.h"
#include "parts/sprites/loop_cg_sprite.h"
#include "parts/sprites/numeral_sprite.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_button_view.h"
#include "platform/text/sjis.h"
#include "render/sact_engine.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/support/parts_harness.h"
#include "tools/flatc/flat_text.h"

namespace dpparts {
namespace {

using partsengine::CConstructionProcess;
using partsengine::CGUIPartsView;
using Lines = std::vector<std::string>;
using P = CConstructionProcess;

// The lines as UTF-8, to compare with the texts written here.
Lines Utf8(const Lines& lines)
{
    Lines out;
    for (const std::string& line : lines)
        out.push_back(platform::text::CP932ToUTF8(line));
    return out;
}

// Runs the text builder the way the inspector does, with the type looked up first, and returns
// UTF-8 lines. The builder gets a fresh picture record each time, so a record reused by a test
// cannot carry a count over from an earlier call.
Lines Build(int part, int state, SDetailPictures* pictures = nullptr)
{
    Lines lines;
    SDetailPictures p;
    BuildDetailLines(part, state, CPartsEngineWrapper::GetPartsType(part, state), lines, p);
    if (pictures)
        *pictures = p;
    return Utf8(lines);
}

// Each detail line ends in a 1 placed directly after its value, so 42 is expected as 421 and -1 as
// -11. A line holding nothing but 1 is a spacer. Keep this in mind when reading any expected
// number below.
std::string Num(const char* label, int value) { return label + std::to_string(value) + "1"; }

// The fixture starts with an empty stage, unlike one with ready-made parts, so each test makes the
// parts it needs and runs a frame before it reads engine sprite numbers.
struct Detail : ::testing::Test {
    CGUIPartsView* Plain(int number) { return h.stack().FindComponent(number)->MakePartsView(); }

    partstest::EngineHarness h;
};

TEST_F(Detail, ButtonIsOneLineInEveryStateWithItsFirstSprite)
{
    h.stack().FindComponent(2)->MakeButtonView()->Model().SetText("ok");
    h.Frame({});
    const int first = CPartsEngineWrapper::GetFirstSpriteNumber(2, 1);
    // A widget answers with its inner parts' sprites. This guard makes sure there is a real engine
    // sprite to compare with, since 0 and -1 would both mean there is nothing to show.
    ASSERT_GT(first, 0);
    for (int state = 1; state <= 3; ++state) {
        SDetailPictures pictures;
        EXPECT_EQ(Build(2, state, &pictures), Lines{"種類             : ボタン1"});
        EXPECT_EQ(pictures.count, 1);
        EXPECT_EQ(pictures.first, first);
    }
}

TEST_F(Detail, CGGaugeAndDetectionLines)
{
    h.AddCG("pic", 30, 10);
    // The second argument is the transform, and 1 is the mirrored one named in the expected fourth
    // line. A part left at 0 would not show that the name follows the value.
    Plain(1)->Parts().GetCGSprite(1)->SetCG("pic", 1);
    partsengine::CHGaugeSprite* gauge = Plain(2)->Parts().GetHGaugeSprite(1);
    gauge->SetCG("pic");
    gauge->SetRate(25.0f, 50.0f);
    Plain(3)->Parts().GetVGaugeSprite(2);
    Plain(4)->Parts().GetRectangleDetectionSprite(1)->SetRectangle(7, 9);
    // Positions are printed as whole numbers cut toward zero: -1.5 becomes -1 and 180.5 becomes
    // 180. With the closing 1 they read -11 and 1801 in the expected lines.
    h.stack().FindComponent(4)->Model().x = -1.5f;
    h.stack().FindComponent(4)->Model().y = 180.5f;
    Plain(5)->Parts().GetCGDetectionSprite(1)->SetCG("pic");
    h.stack().FindComponent(5)->Model().x = 123.25f;
    h.Frame({});

    SDetailPictures pictures;
    const int cgSprite = CPartsEngineWrapper::GetFirstSpriteNumber(1, 1);
    EXPECT_EQ(Build(1, 1, &pictures),
              (Lines{"種類             : ＣＧ1", "ＣＧ名           : pic1", Num("スプライト番号   : ", cgSprite),
                     "変形タイプ       : 左右反転1"}));
    EXPECT_EQ(pictures.count, 1);
    EXPECT_EQ(pictures.first, cgSprite);

    // The two rates are printed with six decimals, so 25 reads 25.000000 before the closing 1. The
    // gauge text also ends with a spacer line, which is easily lost when the expected list is
    // edited.
    const int gaugeSprite = CPartsEngineWrapper::GetFirstSpriteNumber(2, 1);
    EXPECT_EQ(
        Build(2, 1),
        (Lines{"種類             : 水平ゲージ1", "ＣＧ名           : pic1", Num("スプライト番号   : ", gaugeSprite),
               "分子             : 25.0000001", "分母             : 50.0000001", "1"}));
    // A gauge without a CG: no name, no engine sprite, its rate as made.
    EXPECT_EQ(Build(3, 2),
              (Lines{"種類             : 垂直ゲージ1", "ＣＧ名           : 1", "スプライト番号   : -11",
                     "分子             : 100.0000001", "分母             : 100.0000001", "1"}));

    EXPECT_EQ(Build(4, 1, &pictures),
              (Lines{"種類        : 矩形判定1", "Ｘ          : -11", "Ｙ          : 1801", "幅          : 71",
                     "高さ        : 91"}));
    // A detection shape draws nothing, so it names no picture. The record still held a count of 1
    // from the CG part above, and that has to be replaced.
    EXPECT_EQ(pictures.count, 0);
    // The width and height come from the named picture, registered as 30 by 10, because this
    // detection is given no size of its own. The y position was left at its starting value of 0.
    EXPECT_EQ(Build(5, 1),
              (Lines{"種類        : ＣＧ判定1", "ＣＧ名      : pic1", "Ｘ          : 1231", "Ｙ          : 01",
                     "幅          : 301", "高さ        : 101"}));
}

TEST_F(Detail, TransformAndFontNames)
{
    const char* const transforms[] = {
        "通常", "左右反転", "上下反転", "引き伸ばし", "引き伸ばし／バイリニア", "引き伸ばし／バイキュービック"};
    // The array index is the transform number, so the order of the names is part of the check. The
    // values 6 and -1 below lie just outside the range and share the undefined name.
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(platform::text::CP932ToUTF8(TransformName(t)), transforms[t]);
    EXPECT_EQ(platform::text::CP932ToUTF8(TransformName(6)), "未定義");
    EXPECT_EQ(platform::text::CP932ToUTF8(TransformName(-1)), "未定義");
    // The pairs 255 and 256 mark the border: 256 and above name an external font, while 255, 2 and
    // -1 are unknown. Only 0 and 1 have names of their own.
    const std::pair<int, const char*> fonts[] = {{0, "ゴシック"}, {1, "明朝"},           {2, "不明"},
                                                 {-1, "不明"},    {256, "外部フォント"}, {999, "外部フォント"},
                                                 {255, "不明"}};
    for (const auto& [type, name] : fonts)
        EXPECT_EQ(platform::text::CP932ToUTF8(FontName(type)), name) << type;
}

TEST_F(Detail, LoopCGNamesEachPictureAndAClickedLinePicksIt)
{
    for (const char* name : {"f1", "f2", "f3"})
        h.AddCG(name, 8, 8);
    Plain(5)->Parts().GetLoopCGSprite(1)->SetCG("f%d", 1, 3, 100);
    h.Frame({});
    // One engine sprite per picture is expected, in picture order. The loop below uses the index
    // both for the picture name and for its sprite number.
    const std::vector<int> numbers = CPartsEngineWrapper::GetSpriteNumbers(5, 1);
    ASSERT_EQ(numbers.size(), 3u);

    Lines expected{"種類             : ループＣＧ1", "切り替わり間隔   : 100 CG/秒1", "ＣＧ枚数         : 31"};
    // Each picture adds four lines: spacer, heading, name and sprite number. The heading counts
    // from 1 and is padded to three places, while the sprite list is indexed from 0.
    for (int i = 0; i < 3; ++i) {
        expected.push_back("1");
        expected.push_back("----- " + std::string(i == 0 ? "  1" : i == 1 ? "  2" : "  3") + " 枚目 -----1");
        expected.push_back("ＣＧ名           : f" + std::to_string(i + 1) + "1");
        expected.push_back(Num("スプライト番号   : ", numbers[std::size_t(i)]));
    }
    EXPECT_EQ(Build(5, 1), expected);

    CPartsDetailModel model;
    model.Refresh(5); // the first refresh only records the part
    EXPECT_TRUE(model.lines.empty());
    // The second call with the same number is what fills the lines. Anything that shows a newly
    // chosen part has to refresh twice before there is text.
    model.Refresh(5);
    EXPECT_EQ(Utf8(model.lines), expected);
    EXPECT_EQ(model.pictures.count, 3);
    // Until a line has been clicked, the view shows the first picture.
    EXPECT_EQ(model.GetViewSprite(), numbers[0]);
    // The clicked line of the third picture.
    model.clickedLine = platform::text::UTF8ToCP932("スプライト番号   : " + std::to_string(numbers[2]));
    EXPECT_EQ(model.GetViewSprite(), numbers[2]);
    // A line without a sprite number label picks nothing, so the earlier choice stands. Clicking
    // on a name or a heading does not change the picture.
    model.clickedLine = platform::text::UTF8ToCP932("ＣＧ名           : f1");
    EXPECT_EQ(model.GetViewSprite(), numbers[2]); // kept
    model.Refresh(5);
    EXPECT_EQ(model.GetViewSprite(), numbers[2]); // kept over refreshes of the same part
    // A state sprite without an engine sprite reads -1, not sprite 1.
    model.clickedLine = platform::text::UTF8ToCP932("スプライト番号   : -1");
    EXPECT_EQ(model.GetViewSprite(), -1);
}

TEST_F(Detail, ViewSpriteOfASinglePictureIgnoresClicksAndAnotherPartForgetsTheChoice)
{
    Plain(1)->Parts().GetConstructionSprite(1)->AddCreateProcess(4, 4);
    h.Frame({});
    CPartsDetailModel model;
    model.Refresh(1);
    model.Refresh(1);
    const int sprite = CPartsEngineWrapper::GetFirstSpriteNumber(1, 1);
    // With a single picture there is nothing to choose from, so the number 42 in the clicked line
    // must not reach the view, which stays on the part's own sprite.
    model.clickedLine = platform::text::UTF8ToCP932("スプライト番号 : 42");
    EXPECT_EQ(model.pictures.count, 1);
    EXPECT_EQ(model.GetViewSprite(), sprite);

    // A count of 3 with first sprite 7 is set by hand to turn choosing on without making three
    // pictures. Asking for the view sprite then stores 42 in chosenSprite, as the later checks
    // show.
    model.pictures = {3, 7};
    model.chosenSprite = 0;
    model.clickedLine = platform::text::UTF8ToCP932("スプライト番号   : 42");
    EXPECT_EQ(model.GetViewSprite(), 42);
    // The clicked line is emptied first, so that the 42 seen after the refresh can only come from
    // the stored choice and not from reading the line again.
    model.clickedLine.clear();
    model.Refresh(1);
    EXPECT_EQ(model.chosenSprite, 42); // the same part keeps it
    // Pretends that part 9 was shown last. The next refresh then sees a change of part and drops
    // the choice, which belongs to the pictures of the old part.
    model.shownPart = 9;
    model.Refresh(1);
    EXPECT_EQ(model.chosenSprite, 0); // another part forgets it
}

TEST_F(Detail, TextPiecesEachHaveABlock)
{
    partsengine::CTextSprite* t = Plain(4)->Parts().GetTextSprite(1);
    // Piece A is added before the colour is set, and both spacings come after the last piece. The
    // expected text still gives all three pieces the final colour and spacings, so the setters
    // reach pieces that are already there.
    t->AddText("A");
    t->SetTextColor(10, 20, 30);
    t->AddText("B");
    t->AddText("C");
    t->SetCharSpace(2);
    t->SetLineSpace(5);
    h.Frame({});
    const Lines lines = Build(4, 1);
    auto style = [](int r, int g, int b) {
        return Lines{"フォント   : ゴシック1", "サイズ     : 161",      Num("文字色  赤 : ", r),
                     Num("文字色  緑 : ", g),  Num("文字色  青 : ", b), "文字幅     : 0.0000001",
                     "縁取り幅   : 0.0000001", "縁取り色赤 : 01",       "縁取り色緑 : 01",
                     "縁取り色青 : 01",        "文字間     : 21",       "行間       : 51"};
    };
    // The text has three sections: the sprite's current style, a block with text and style for
    // each piece, and a heading with a sprite number for each engine sprite. A spacer separates
    // the blocks.
    Lines expected{"種類       : テキスト1", "1", "----- フォント情報 -----1"};
    for (const std::string& l : style(10, 20, 30))
        expected.push_back(l);
    expected.push_back("1");
    const char* texts[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        expected.push_back("----- テキスト" + std::to_string(k + 1) + "情報 -----1");
        expected.push_back(std::string("テキスト　 : ") + texts[k] + "1");
        for (const std::string& l : style(10, 20, 30))
            expected.push_back(l);
        expected.push_back("1");
    }
    SDetailPictures pictures;
    Build(4, 1, &pictures);
    const std::vector<int> numbers = CPartsEngineWrapper::GetSpriteNumbers(4, 1);
    // The number of engine sprites is taken from the wrapper and not assumed to equal the number
    // of pieces. The same count is compared with the picture record at the end.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        expected.push_back("1");
        char heading[32];
        std::snprintf(heading, sizeof heading, "----- %3d ", int(i + 1));
        expected.push_back(std::string(heading) + "枚目 -----1");
        expected.push_back(Num("スプライト番号   : ", numbers[i]));
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pictures.count, int(numbers.size()));
}

TEST_F(Detail, NumeralShowsGlyphWidthsOnlyForATwelveWideStrip)
{
    // The strip is wide enough for the largest case: widths 1 to 13 add up to 91, so all three
    // counts fit into 132 and only the count itself differs between rounds.
    h.AddCG("strip", 132, 10);
    for (const std::size_t count : {11u, 12u, 13u}) {
        SCOPED_TRACE(count);
        std::vector<int> widths(count);
        for (std::size_t i = 0; i < count; ++i)
            widths[i] = int(i) + 1;
        partsengine::CNumeralSprite* n = Plain(7)->Parts().GetNumeralSprite(1);
        n->SetCGStrip("strip", widths);
        n->value = 42;
        n->spacing = 3;
        n->Rebuild();
        h.Frame({});
        // The total size depends on the glyphs in use, so it is read through the wrapper. This
        // test checks how the size is printed, not how it is calculated.
        const int w = CPartsEngineWrapper::GetWidth(7, 1), ht = CPartsEngineWrapper::GetHeight(7, 1);
        Lines expected{
            "種類             : 数字1",  "数値             : 421",
            "コンマ           : 表示1",  "文字間隔         : 31",
            "文字間隔         : 31",     "トータルサイズ   : " + std::to_string(w) + " x " + std::to_string(ht) + "1",
            "ＣＧ名           : strip1", "ＣＧタイプ       : 一枚1"};
        if (count == 12) {
            expected.push_back("===== 各ＣＧ幅 =====1");
            for (int d = 0; d <= 9; ++d)
                expected.push_back(std::to_string(d) + "                : " + std::to_string(d + 1) + " px1");
            expected.push_back("-                : 11 px1");
            expected.push_back(",                : 12 px1");
        }
        const Lines lines = Build(7, 1);
        // This must stop the test when it fails, because the next line takes a range of that
        // length from the lines and would run past their end if there were fewer.
        ASSERT_GE(lines.size(), expected.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(expected.size())), expected);
        const std::size_t pictures = CPartsEngineWrapper::GetSpriteNumbers(7, 1).size();
        // What follows the compared lines is a block of three lines for each picture: spacer,
        // heading and sprite number. The count ensures that nothing else has been added, such as a
        // width table for 11 or 13 glyphs.
        EXPECT_EQ(lines.size(), expected.size() + 3 * pictures);
    }
}

// Every step type, with words 1, 2, 3, ... in record order and a text style.
P Step(int kind, bool whole = false)
{
    P step;
    step.values[P::kKind] = kind;
    // Each word holds ten times its index, so the value tells where it was read from: x is word 6
    // and shows as 60. A step that read a neighbouring word would be off by 10.
    for (int w = P::kScaling; w < P::kWordCount; ++w)
        step.values[std::size_t(w)] = w * 10;
    step.cgName = "cg";
    step.text = "hi";
    step.style.fontType = 1;
    step.final = whole;
    return step;
}

TEST_F(Detail, EveryConstructionStepType)
{
    // Words: x 60, y 70, x2 80, y2 90, width 100, height 110, red 120, green
    // 130, blue 140, alpha 150, end 160 170 180, spacings 190 200, source 20 30 40 50.
    const Lines rect{"Ｘ        ：601", "Ｙ        ：701", "幅        ：1001", "高さ      ：1101"};
    const Lines rgb{"赤        ：1201", "緑        ：1301", "青        ：1401"};
    // The filter steps print the same values as the plain rectangle but pad their labels wider.
    // The two lists cannot be merged without changing the expected text.
    const Lines filterRect{"Ｘ          ：601", "Ｙ          ：701", "幅          ：1001", "高さ        ：1101"};
    const Lines filterRgb{"赤          ：1201", "緑          ：1301", "青          ：1401"};
    // Only the spacings come from the step's words, 190 and 200. The other values come from its
    // text style, where font type 1 was set and the rest are defaults, such as size 16 and white
    // text.
    const Lines style{"フォント   : 明朝1", "サイズ     : 161",       "文字色  赤 : 2551",      "文字色  緑 : 2551",
                      "文字色  青 : 2551",  "文字幅     : 0.0000001", "縁取り幅   : 0.0000001", "縁取り色赤 : 01",
                      "縁取り色緑 : 01",    "縁取り色青 : 01",        "文字間     : 1901",      "行間       : 2001"};
    const Lines cgPart{"ＣＧ名      ：cg1", "貼り付け先Ｘ：601",  "貼り付け先Ｙ：701", "切り取り元Ｘ：201",
                       "切り取り元Ｙ：301", "幅          ：1001", "高さ        ：1101"};
    // The picture name is left out here because kinds 13 and 14 pad its label differently. Each of
    // those cases puts its own name line in front of this shared block.
    const Lines scaled{"貼り付け先Ｘ  ：601", "貼り付け先Ｙ  ：701", "貼り付け先幅  ：1001", "貼り付け先高さ：1101",
                       "切り取り元Ｘ  ：201", "切り取り元Ｙ  ：301", "切り取り元幅  ：401",  "切り取り元高さ：501"};
    auto cat = [](std::initializer_list<Lines> parts) {
        Lines out;
        for (const Lines& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Lines alpha{"α        ：1501"};
    struct Case {
        int kind;
        bool whole;
        Lines lines;
    };
    // Kind 0 prints black and alpha 255 although the words hold 120 to 150, so those values are
    // fixed. Kinds 6 and 9 share one name and differ only in their lines. The flag changes the
    // names of 15 to 17, and unknown kinds add nothing.
    const Case cases[] = {
        {0,
         false,
         {"工程名    ：作成1", "幅        ：1001", "高さ      ：1101", "赤        ：01", "緑        ：01",
          "青        ：01", "α        ：2551"}},
        {1, false, {"工程名    ：ピクセル作成1", "幅        ：1001", "高さ      ：1101"}},
        {2, false, {"工程名    ：ＣＧ設定1", "ＣＧ名     ：cg1"}},
        {3, false, cat({{"工程名    ：色塗り1"}, rect, rgb})},
        {4, false, cat({{"工程名    ：アルファ塗り1"}, rect, rgb, alpha})},
        {5, false, cat({{"工程名    ：アルファマップ塗り1"}, rect, alpha})},
        {6, false, cat({{"工程名    ：ブレンド塗り1"}, rect, rgb, alpha})},
        {7, false,
         cat({{"工程名    ：テキストブレンド1", "Ｘ        ：601", "Ｙ        ：701", "テキスト  ：hi1"}, style})},
        {8, false,
         cat({{"工程名    ：テキストコピー1", "Ｘ        ：601", "Ｙ        ：701", "テキスト  ：hi1"}, style})},
        {9, false,
         cat({{"工程名    ：ブレンド塗り1"},
              rect,
              {"開始赤    ：1201", "開始緑    ：1301", "開始青    ：1401", "終了赤    ：1601", "終了緑    ：1701",
               "終了青    ：1801"}})},
        {10, false, cat({{"工程名    ：矩形1"}, rect, rgb})},
        {11, false, cat({{"工程名    ：ＣＧ部分ブレンド1"}, cgPart})},
        {12, false, cat({{"工程名    ：ＣＧ部分コピー1"}, cgPart})},
        {13, false, cat({{"工程名    ：ＣＧ部分拡大縮小ブレンド1", "ＣＧ名        ：cg1"}, scaled})},
        {14, false, cat({{"工程名    ：ＣＧ部分拡大縮小コピー1", "ＣＧ名      ：cg1"}, scaled})},
        {15, false, cat({{"工程名    ：白黒フィルタ1"}, filterRect})},
        {15, true, cat({{"工程名    ：白黒フィルタ全1"}, filterRect})},
        {16, false, cat({{"工程名    ：加算フィルタ1"}, filterRect, filterRgb})},
        {16, true, cat({{"工程名    ：加算フィルタ全1"}, filterRect, filterRgb})},
        {17, false, cat({{"工程名    ：乗算フィルタ1"}, filterRect, filterRgb})},
        {17, true, cat({{"工程名    ：乗算フィルタ全1"}, filterRect, filterRgb})},
        {18, false,
         cat({{"工程名    ：線1", "開始Ｘ      ：601", "開始Ｙ      ：701", "終了Ｘ      ：801", "終了Ｙ      ：901"},
              filterRgb,
              {"α          ：1501"}})},
        {19, false, {}},
        {-1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Lines lines;
        AppendStepLines(Step(c.kind, c.whole), lines);
        EXPECT_EQ(Utf8(lines), c.lines);
    }
}

TEST_F(Detail, ConstructionStepsAndAShrunkList)
{
    partsengine::CConstructionSprite* steps = Plain(21)->Parts().GetConstructionSprite(1);
    ASSERT_TRUE(steps->AddCreateProcess(16, 8));
    // The position, size and colours are chosen so that x, y, width and height all differ: 0, 1, 4
    // and 5, followed by 1, 2 and 3 for the colour. Swapped arguments would show in the expected
    // lines.
    ASSERT_TRUE(steps->AddFillProcess(0, 1, 4, 5, 1, 2, 3));
    h.Frame({});
    const int sprite = CPartsEngineWrapper::GetFirstSpriteNumber(21, 1);
    SDetailPictures pictures;
    const Lines lines = Build(21, 1, &pictures);
    const Lines expected{"種類           : 構築1",
                         Num("スプライト番号 : ", sprite),
                         "工程数         : 21",
                         "1",
                         "===== 工程：11",
                         "工程名    ：作成1",
                         "幅        ：161",
                         "高さ      ：81",
                         "赤        ：01",
                         "緑        ：01",
                         "青        ：01",
                         "α        ：2551",
                         "1",
                         "===== 工程：21",
                         "工程名    ：色塗り1",
                         "Ｘ        ：01",
                         "Ｙ        ：11",
                         "幅        ：41",
                         "高さ      ：51",
                         "赤        ：11",
                         "緑        ：21",
                         "青        ：31"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(pictures.count, 1);
    EXPECT_EQ(pictures.first, sprite);

    // Counted three, but only two steps remain: the third shows its heading alone.
    Lines shrunk;
    // The count is passed in by the caller and may be larger than the list by the time the steps
    // are read. Each step is fetched on its own, and one that is not there adds only its spacer
    // and heading.
    AppendConstructionSteps(21, 1, 3, shrunk);
    // The full text has 22 lines. Without the 3 general lines at its top that leaves 19 for the
    // two steps, and the absent third step adds 2, giving 21.
    ASSERT_EQ(shrunk.size(), expected.size() - 3 + 2);
    EXPECT_EQ(Utf8(Lines(shrunk.end() - 2, shrunk.end())), (Lines{"1", "===== 工程：31"}));
    // A part that is gone: headings alone.
    Lines gone;
    // The same path with no part at all: the step read finds nothing, the heading is still
    // written, and the check below makes sure that asking has not made part 99.
    AppendConstructionSteps(99, 1, 1, gone);
    EXPECT_EQ(Utf8(gone), (Lines{"1", "===== 工程：11"}));
    EXPECT_FALSE(h.stack().IsComponentExists(99));
}

// One picture layer over frames 0 to 4.
const char kAnim[] = "header short fps 30 part 101 51 draworder 1\ntimeline\n"
                     " layer \"a\" \"pic\" kind 3\n  key pos 10 10 repeat 5\nend\n"
                     "library\n picture \"pic\" png 8 8\nend";

TEST_F(Detail, FlatStoppedOnlyWithAnAnimation)
{
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(flatc::CompileFlat(kAnim, file, error)) << error;
    h.sprites.WriteFile("codeFlat.qvk", qvktest::Bytes(qvktest::Archive({{"anim", {file.begin(), file.end()}}})));
    h.engine().Flat().Init();
    CGUIPartsView* flats = Plain(20);
    ASSERT_TRUE(flats->Parts().GetFlatSprite(1)->SetFlatName("anim", &h.engine().Flat()));
    // The three states cover the cases that the stopped line depends on: an animation that plays,
    // an animation whose flag was not set, and a flat sprite without any animation.
    flats->Parts().GetFlatSprite(1)->playing = true;
    ASSERT_TRUE(flats->Parts().GetFlatSprite(2)->SetFlatName("anim", &h.engine().Flat()));
    flats->Parts().GetFlatSprite(3);
    h.Frame({});

    auto head = [&](int state) {
        const Lines lines = Build(20, state);
        // Takes at most the first eight lines, the general part of a flat sprite. The limit by
        // size keeps the range valid if the text is shorter, and the size check after the first
        // call reports that case.
        return Lines(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(8, std::ptrdiff_t(lines.size())));
    };
    const Lines playing = head(1);
    ASSERT_EQ(playing.size(), 8u);
    EXPECT_EQ(playing[0], "種類             : フラット1");
    EXPECT_EQ(playing[1], "フラット名       : anim1");
    EXPECT_EQ(playing[2], "再生状態         : 再生1");
    EXPECT_EQ(playing[3], "停止状態         : 再生1");
    EXPECT_EQ(playing[4], "終了フレーム     : 41");
    // The current frame is printed on two lines. They are compared with each other and not with a
    // number, so the test does not depend on how far the animation has moved in one frame.
    EXPECT_EQ(playing[5], playing[6]);
    EXPECT_EQ(head(2)[3], "停止状態         : 停止1");
    // No animation: not stopped, at its end, no frames.
    const Lines none = Build(20, 3);
    EXPECT_EQ(none,
              (Lines{"種類             : フラット1", "フラット名       : 1", "再生状態         : 終了1",
                     "停止状態         : 再生1", "終了フレーム     : -11", "現在フレーム     : 01",
                     "現在フレーム     : 01", "画像枚数         : 01"}));
}

TEST_F(Detail, RefreshOfMissingPartsKeepsPicturesAndBuildingChangesNothing)
{
    h.MakeCGPart(1, 10, 10, 20, 20);
    h.stack().FindComponent(2)->MakeButtonView();
    // The construction sits in state 2 and the text below in state 3, so the loop at the end has
    // to go through the columns as well as the parts to reach them.
    Plain(3)->Parts().GetConstructionSprite(2)->AddCreateProcess(4, 4);
    Plain(4)->Parts().GetTextSprite(3)->AddText("x");
    h.Frame({});
    const auto before = h.Take();
    ASSERT_TRUE(before.read);

    CPartsDetailModel model;
    model.Refresh(1);
    model.Refresh(1);
    ASSERT_EQ(model.lines.size(), 4u);
    // A copy is kept because the refreshes that follow work on the model's own record, and the
    // comparison needs the values from before them.
    const SDetailPictures shown = model.pictures;
    for (const int missing : {0, -4, 77}) {
        // A missing part empties the lines at once but leaves the picture record alone. The view
        // window therefore goes on showing the last picture instead of turning blank.
        model.Refresh(missing);
        EXPECT_TRUE(model.lines.empty());
        EXPECT_EQ(model.pictures.first, shown.first);
        EXPECT_EQ(model.GetViewSprite(), shown.first);
    }
    // Part 0 then a part: the text shows from the next refresh on.
    model.Refresh(0);
    model.Refresh(1);
    EXPECT_TRUE(model.lines.empty());
    model.Refresh(1);
    EXPECT_FALSE(model.lines.empty());

    // Parts 1 to 4 exist, while -1, 0, 5 and 6 do not. Each is refreshed twice because the first
    // call for a newly chosen part only records it and would not build any text.
    for (int part = -1; part <= 6; ++part)
        for (int column = 0; column < 3; ++column) {
            model.selectedColumn = column;
            model.Refresh(part);
            model.Refresh(part);
        }
    EXPECT_EQ(h.Take(), before);
    EXPECT_FALSE(h.stack().IsComponentExists(5));
}

TEST_F(Detail, PageAndRanges)
{
    CPartsDetailModel model;
    // The lines grow from 1 to 10 characters, the closing 1 included. The longest one sets the
    // horizontal range: 10 plus 2, times 6, which is 72.
    for (int i = 0; i < 10; ++i)
        model.lines.push_back(std::string(std::size_t(i), 'x') + "1");
    EXPECT_EQ(model.VerticalRange(), 11);
    EXPECT_EQ(model.HorizontalRange(), 6 * (10 + 2));
    EXPECT_EQ(model.Page(0, 24 + 36).size(), 4u);
    EXPECT_EQ(model.Page(8, 24 + 36).size(), 2u);
    // Start 10 is one past the last line and -1 lies before the first. Both give an empty page, so
    // a scroll position that has gone out of range does no harm.
    EXPECT_TRUE(model.Page(10, 200).empty());
    EXPECT_TRUE(model.Page(-1, 200).empty());
    EXPECT_EQ(platform::text::CP932ToUTF8(DetailColumnCaption(1)), " ｵﾝｶｰｿﾙ ");
}

} // namespace
} // namespace dpparts
