/*
 * Turns the state of one part into the lines of the detail text and picks the engine sprite that
 * goes with it. CPartsDetailModel::Refresh reads the part's kind and calls BuildDetailLines, which
 * hands over to one builder per kind; the builders read values through CPartsEngineWrapper, append
 * finished lines and record the pictures they name. GetViewSprite later depends on that text: it
 * reads the sprite number back out of a clicked line, so the sprite label written by the builders
 * and the prefix searched for there must stay the same.
 */
#include "devtools/monitors/parts/parts_detail.h"

#include <algorithm>
#include <cstring>

#include "base/fileimage/text_utils.h"
#include "devtools/monitors/parts/truncate.h"
#include "platform/text/sjis.h"

namespace dpparts {

namespace {

using platform::text::Sjis;
using W = CPartsEngineWrapper;
using P = partsengine::CConstructionProcess;
using Lines = std::vector<std::string>;

// One line from a UTF-8 literal format, in Shift-JIS.
template <class... Args>
void Line(Lines& lines, const char* format, Args... args)
{
    // Only the format is converted here, so text passed as an argument must be in Shift-JIS
    // already. The last character of the format is the flag: "%d1" with 57 gives "571", which
    // reads as 57 plus the flag. A format without arguments is stored as it is, with no formatting
    // pass.
    if constexpr (sizeof...(Args) == 0)
        lines.emplace_back(Sjis(format));
    else
        lines.push_back(FormatString(Sjis(format), args...));
}

// The part's position cut toward zero; 0 for a part that is gone.
void Position(int part, int& x, int& y)
{
    SPartValues v;
    W::GetPartValues(part, v);
    x = Truncate(v.x);
    y = Truncate(v.y);
}

// The heading and sprite-number lines of each picture.
void PictureBlocks(const std::vector<int>& numbers, int count, Lines& lines)
{
    // Headings count from 1 while the vector counts from 0, hence the i - 1. The count must not
    // exceed the size of numbers, as nothing checks it here; the callers pass that very size.
    for (int i = 1; i <= count; ++i) {
        Line(lines, "1");
        Line(lines, "----- %3d 枚目 -----1", i);
        Line(lines, "スプライト番号   : %d1", numbers[std::size_t(i - 1)]);
    }
}

// An empty list gives count 0 and first 0, which GetViewSprite takes as no sprite chosen yet.
SDetailPictures AllPictures(const std::vector<int>& numbers)
{
    return {int(numbers.size()), numbers.empty() ? 0 : numbers.front()};
}

void BuildWidget(int part, int state, int kind, Lines& lines, SDetailPictures& pictures)
{
    // Indexed directly by kind, so the order of the entries is fixed and an added name must keep
    // its kind's place. The index is not checked here; BuildDetailLines calls this for 0 to 9
    // only.
    static const char* const names[] = {
        "種類             : ボタン1",
        "種類             : チェックボックス1",
        "種類             : 縦スクロールバー1",
        "種類             : 横スクロールバー1",
        "種類             : テキストボックス1",
        "種類             : リストボックス1",
        "種類             : コンボボックス1",
        "種類             : マルチラインテキストボックス1",
        "種類             : レイアウトボックス1",
        "種類             : ラジオボタンボックス1",
    };
    Line(lines, names[kind]);
    // The layout and radio button boxes name no picture of their own.
    if (kind <= 7)
        pictures = {1, W::GetFirstSpriteNumber(part, state)};
}

void BuildCG(int part, int state, Lines& lines, SDetailPictures& pictures)
{
    const int first = W::GetFirstSpriteNumber(part, state);
    Line(lines, "種類             : ＣＧ1");
    Line(lines, "ＣＧ名           : %s1", W::GetCGName(part, state).c_str());
    Line(lines, "スプライト番号   : %d1", first);
    Line(lines, "変形タイプ       : %s1", TransformName(W::GetCGParameter(part, state)));
    // A count of 1 makes GetViewSprite return this sprite whatever line was clicked.
    pictures = {1, first};
}

void BuildLoopCG(int part, int state, Lines& lines, SDetailPictures& pictures)
{
    std::vector<std::string> names;
    W::GetLoopCGNames(part, state, names);
    const std::vector<int> numbers = W::GetSpriteNumbers(part, state);
    // Names and sprite numbers come from two separate calls and may differ in length, so the
    // blocks stop at the shorter list. With 5 names and 3 numbers the text states 5 pictures,
    // shows 3 blocks, and pictures.count is 3.
    const int count = int(std::min(names.size(), numbers.size()));
    Line(lines, "種類             : ループＣＧ1");
    Line(lines, "切り替わり間隔   : %d CG/秒1", W::GetLoopCGPeriod(part, state));
    Line(lines, "ＣＧ枚数         : %d1", int(names.size()));
    for (int i = 1; i <= count; ++i) {
        Line(lines, "1");
        Line(lines, "----- %3d 枚目 -----1", i);
        Line(lines, "ＣＧ名           : %s1", names[std::size_t(i - 1)].c_str());
        Line(lines, "スプライト番号   : %d1", numbers[std::size_t(i - 1)]);
    }
    pictures = {count, numbers.empty() ? 0 : numbers.front()};
}

void BuildText(int part, int state, Lines& lines, SDetailPictures& pictures)
{
    Line(lines, "種類       : テキスト1");
    Line(lines, "1");
    Line(lines, "----- フォント情報 -----1");
    // First holds the state's own font style, then is reused for the style of each decorated text
    // in the loop below.
    STextStyle style;
    W::GetTextStyle(part, state, style);
    AppendStyleLines(style, lines);
    Line(lines, "1");
    std::string text;
    // There is no count to ask for: the loop runs until the wrapper answers false for an index.
    // Index 0 appears as text 1, and a state without decorated texts goes straight on to its
    // sprites.
    for (int k = 0; W::GetDecoratedText(part, state, k, style, text); ++k) {
        Line(lines, "----- テキスト%d情報 -----1", k + 1);
        Line(lines, "テキスト　 : %s1", text.c_str());
        AppendStyleLines(style, lines);
        Line(lines, "1");
    }
    const std::vector<int> numbers = W::GetSpriteNumbers(part, state);
    PictureBlocks(numbers, int(numbers.size()), lines);
    pictures = AllPictures(numbers);
}

// Serves both gauges: vertical selects the heading and which family of getters is read, while the
// layout of the lines is shared.
void BuildGauge(int part, int state, bool vertical, Lines& lines, SDetailPictures& pictures)
{
    const int first = W::GetFirstSpriteNumber(part, state);
    Line(lines, vertical ? "種類             : 垂直ゲージ1" : "種類             : 水平ゲージ1");
    const std::string name = vertical ? W::GetVGaugeCGName(part, state) : W::GetHGaugeCGName(part, state);
    Line(lines, "ＣＧ名           : %s1", name.c_str());
    Line(lines, "スプライト番号   : %d1", first);
    const float numerator = vertical ? W::GetVGaugeNumerator(part, state) : W::GetHGaugeNumerator(part, state);
    const float denominator = vertical ? W::GetVGaugeDenominator(part, state) : W::GetHGaugeDenominator(part, state);
    Line(lines, "分子             : %f1", double(numerator));
    Line(lines, "分母             : %f1", double(denominator));
    Line(lines, "1");
    pictures = {1, first};
}

void BuildNumeral(int part, int state, Lines& lines, SDetailPictures& pictures)
{
    const int spacing = W::GetNumeralSpacing(part, state);
    Line(lines, "種類             : 数字1");
    Line(lines, "数値             : %d1", W::GetNumeralValue(part, state));
    Line(lines, "コンマ           : 表示1");
    Line(lines, "文字間隔         : %d1", spacing);
    Line(lines, "文字間隔         : %d1", spacing);
    Line(lines, "トータルサイズ   : %d x %d1", W::GetWidth(part, state), W::GetHeight(part, state));
    Line(lines, "ＣＧ名           : %s1", W::GetNumeralCGName(part, state).c_str());
    // The mode decides whether digits come from several CGs (0) or from one strip (1); for any
    // other mode no type line is added, and the sprite blocks below still follow.
    switch (W::GetNumeralMode(part, state)) {
    case 0: Line(lines, "ＣＧタイプ       : 複数1"); break;
    case 1: {
        Line(lines, "ＣＧタイプ       : 一枚1");
        std::vector<int> widths;
        // The strip has twelve cells: entries 0 to 9 are the digits, 10 the minus sign and 11 the
        // comma. The size test guards the fixed indices below; with any other size the width table
        // is left out.
        if (W::GetNumeralCGStripWidths(part, state, widths) && widths.size() == 12) {
            Line(lines, "===== 各ＣＧ幅 =====1");
            for (int digit = 0; digit <= 9; ++digit)
                Line(lines, "%d                : %d px1", digit, widths[std::size_t(digit)]);
            Line(lines, "-                : %d px1", widths[10]);
            Line(lines, ",                : %d px1", widths[11]);
        }
        break;
    }
    default: break;
    }
    const std::vector<int> numbers = W::GetSpriteNumbers(part, state);
    PictureBlocks(numbers, int(numbers.size()), lines);
    pictures = AllPictures(numbers);
}

// Both detection kinds share position and size; cg adds the CG name. No pictures are passed in, so
// the empty value set by Refresh stands and the part offers no sprite of its own.
void BuildDetection(int part, int state, bool cg, Lines& lines)
{
    int x = 0, y = 0;
    Position(part, x, y);
    if (cg) {
        Line(lines, "種類        : ＣＧ判定1");
        Line(lines, "ＣＧ名      : %s1", W::GetCGDetectionCGName(part, state).c_str());
    } else {
        Line(lines, "種類        : 矩形判定1");
    }
    Line(lines, "Ｘ          : %d1", x);
    Line(lines, "Ｙ          : %d1", y);
    Line(lines, "幅          : %d1", W::GetWidth(part, state));
    Line(lines, "高さ        : %d1", W::GetHeight(part, state));
}

void BuildConstruction(int part, int state, Lines& lines, SDetailPictures& pictures)
{
    const int first = W::GetFirstSpriteNumber(part, state);
    // The count is taken once, but each step is fetched on its own later, so a step may have
    // vanished by the time it is listed.
    const int count = W::GetConstructionProcessCount(part, state);
    Line(lines, "種類           : 構築1");
    Line(lines, "スプライト番号 : %d1", first);
    Line(lines, "工程数         : %d1", count);
    AppendConstructionSteps(part, state, count, lines);
    pictures = {1, first};
}

void BuildFlat(int part, int state, Lines& lines, SDetailPictures& pictures)
{
    const std::vector<int> numbers = W::GetSpriteNumbers(part, state);
    const int current = W::GetFlatCurrentFrame(part, state);
    Line(lines, "種類             : フラット1");
    Line(lines, "フラット名       : %s1", W::GetFlatName(part, state).c_str());
    // These words are arguments, not formats, so Line does not convert them and they need Sjis of
    // their own.
    Line(lines, "再生状態         : %s1", Sjis(W::IsFlatAtEnd(part, state) ? "終了" : "再生"));
    Line(lines, "停止状態         : %s1", Sjis(W::IsFlatStopped(part, state) ? "停止" : "再生"));
    Line(lines, "終了フレーム     : %d1", W::GetFlatEndFrame(part, state));
    Line(lines, "現在フレーム     : %d1", current);
    Line(lines, "現在フレーム     : %d1", current);
    Line(lines, "画像枚数         : %d1", int(numbers.size()));
    PictureBlocks(numbers, int(numbers.size()), lines);
    pictures = AllPictures(numbers);
}

// "Ｘ", "Ｙ", "幅", "高さ" of a step's rectangle, in the filters' wider column.
void FilterRectangle(const P& step, Lines& lines)
{
    Line(lines, "Ｘ          ：%d1", step.values[P::kX]);
    Line(lines, "Ｙ          ：%d1", step.values[P::kY]);
    Line(lines, "幅          ：%d1", step.values[P::kWidth]);
    Line(lines, "高さ        ：%d1", step.values[P::kHeight]);
}

// The same four values as FilterRectangle under the narrower labels of the fill steps; the two
// exist apart only so that the colons line up within a step.
void Rectangle(const P& step, Lines& lines)
{
    Line(lines, "Ｘ        ：%d1", step.values[P::kX]);
    Line(lines, "Ｙ        ：%d1", step.values[P::kY]);
    Line(lines, "幅        ：%d1", step.values[P::kWidth]);
    Line(lines, "高さ      ：%d1", step.values[P::kHeight]);
}

void Colour(const P& step, Lines& lines)
{
    Line(lines, "赤        ：%d1", step.values[P::kRed]);
    Line(lines, "緑        ：%d1", step.values[P::kGreen]);
    Line(lines, "青        ：%d1", step.values[P::kBlue]);
}

void Alpha(const P& step, Lines& lines) { Line(lines, "α        ：%d1", step.values[P::kAlpha]); }

void TextStep(const P& step, Lines& lines)
{
    Line(lines, "Ｘ        ：%d1", step.values[P::kX]);
    Line(lines, "Ｙ        ：%d1", step.values[P::kY]);
    Line(lines, "テキスト  ：%s1", step.text.c_str());
    // The step keeps character and line spacing among its values, apart from its style, so
    // ToTextStyle joins them before the common style lines are written.
    AppendStyleLines(ToTextStyle(step.style, step.values[P::kCharSpace], step.values[P::kLineSpace]), lines);
}

// For steps that place a piece of a CG at its own size: one width and height serve both source and
// target. ScaledCGPart lists a size for each side instead.
void CGPart(const P& step, Lines& lines)
{
    Line(lines, "ＣＧ名      ：%s1", step.cgName.c_str());
    Line(lines, "貼り付け先Ｘ：%d1", step.values[P::kX]);
    Line(lines, "貼り付け先Ｙ：%d1", step.values[P::kY]);
    Line(lines, "切り取り元Ｘ：%d1", step.values[P::kSourceX]);
    Line(lines, "切り取り元Ｙ：%d1", step.values[P::kSourceY]);
    Line(lines, "幅          ：%d1", step.values[P::kWidth]);
    Line(lines, "高さ        ：%d1", step.values[P::kHeight]);
}

// The blend flag changes the step's title and the width of the CG name label; the eight target and
// source values are the same for both.
void ScaledCGPart(const P& step, bool blend, Lines& lines)
{
    if (blend) {
        Line(lines, "工程名    ：ＣＧ部分拡大縮小ブレンド1");
        Line(lines, "ＣＧ名        ：%s1", step.cgName.c_str());
    } else {
        Line(lines, "工程名    ：ＣＧ部分拡大縮小コピー1");
        Line(lines, "ＣＧ名      ：%s1", step.cgName.c_str());
    }
    Line(lines, "貼り付け先Ｘ  ：%d1", step.values[P::kX]);
    Line(lines, "貼り付け先Ｙ  ：%d1", step.values[P::kY]);
    Line(lines, "貼り付け先幅  ：%d1", step.values[P::kWidth]);
    Line(lines, "貼り付け先高さ：%d1", step.values[P::kHeight]);
    Line(lines, "切り取り元Ｘ  ：%d1", step.values[P::kSourceX]);
    Line(lines, "切り取り元Ｙ  ：%d1", step.values[P::kSourceY]);
    Line(lines, "切り取り元幅  ：%d1", step.values[P::kSourceWidth]);
    Line(lines, "切り取り元高さ：%d1", step.values[P::kSourceHeight]);
}

// The colour values that Colour shows, under labels as wide as those of FilterRectangle; the line
// step uses it too.
void FilterColour(const P& step, Lines& lines)
{
    Line(lines, "赤          ：%d1", step.values[P::kRed]);
    Line(lines, "緑          ：%d1", step.values[P::kGreen]);
    Line(lines, "青          ：%d1", step.values[P::kBlue]);
}

} // namespace

const char* DetailColumnCaption(int column)
{
    static const char* const captions[] = {" 通常 ", " ｵﾝｶｰｿﾙ ", " ｷｰﾀﾞｳﾝ "};
    // An index outside the table gives an empty caption instead of reading past the three entries.
    return column >= 0 && column < 3 ? Sjis(captions[column]) : "";
}

const char* TransformName(int transform)
{
    static const char* const names[] = {
        "通常", "左右反転", "上下反転", "引き伸ばし", "引き伸ばし／バイリニア", "引き伸ばし／バイキュービック"};
    return Sjis(transform >= 0 && transform <= 5 ? names[transform] : "未定義");
}

const char* FontName(int fontType)
{
    if (fontType == 0)
        return Sjis("ゴシック");
    if (fontType == 1)
        return Sjis("明朝");
    // Types from 256 up count as external fonts, and what is left, 2 to 255 or negative, as
    // unknown: 300 is external, 5 is unknown.
    return Sjis(fontType >= 256 ? "外部フォント" : "不明");
}

void AppendStyleLines(const STextStyle& s, Lines& lines)
{
    // The labels are padded to one width, so the colons align in the fixed cells; a new line here
    // should keep that width. Text states, text steps and decorated texts all go through this
    // function.
    Line(lines, "フォント   : %s1", FontName(s.fontType));
    Line(lines, "サイズ     : %d1", s.size);
    Line(lines, "文字色  赤 : %d1", s.textColor[0]);
    Line(lines, "文字色  緑 : %d1", s.textColor[1]);
    Line(lines, "文字色  青 : %d1", s.textColor[2]);
    Line(lines, "文字幅     : %f1", double(s.charWidth));
    Line(lines, "縁取り幅   : %f1", double(s.edgeWidth));
    Line(lines, "縁取り色赤 : %d1", s.edgeColor[0]);
    Line(lines, "縁取り色緑 : %d1", s.edgeColor[1]);
    Line(lines, "縁取り色青 : %d1", s.edgeColor[2]);
    Line(lines, "文字間     : %d1", s.charSpace);
    Line(lines, "行間       : %d1", s.lineSpace);
}

void AppendStepLines(const P& step, Lines& lines)
{
    const auto& v = step.values;
    // The kind decides which values mean something: each case lists only those its step uses. A
    // kind without a case, such as the -1 of a default step, adds no lines, not even a title.
    switch (step.Kind()) {
    case 0:
        Line(lines, "工程名    ：作成1");
        Line(lines, "幅        ：%d1", v[P::kWidth]);
        Line(lines, "高さ      ：%d1", v[P::kHeight]);
        // A new surface starts black and opaque, whatever the step holds.
        Line(lines, "赤        ：01");
        Line(lines, "緑        ：01");
        Line(lines, "青        ：01");
        // Reads as 255 followed by the flag character, as the "01" lines above read as 0 and the
        // flag.
        Line(lines, "α        ：2551");
        break;
    case 1:
        Line(lines, "工程名    ：ピクセル作成1");
        Line(lines, "幅        ：%d1", v[P::kWidth]);
        Line(lines, "高さ      ：%d1", v[P::kHeight]);
        break;
    case 2:
        Line(lines, "工程名    ：ＣＧ設定1");
        Line(lines, "ＣＧ名     ：%s1", step.cgName.c_str());
        break;
    case 3:
        Line(lines, "工程名    ：色塗り1");
        Rectangle(step, lines);
        Colour(step, lines);
        break;
    case 4:
        // Differs from case 3 by the alpha line; case 5 shows alpha without a colour.
        Line(lines, "工程名    ：アルファ塗り1");
        Rectangle(step, lines);
        Colour(step, lines);
        Alpha(step, lines);
        break;
    case 5:
        Line(lines, "工程名    ：アルファマップ塗り1");
        Rectangle(step, lines);
        Alpha(step, lines);
        break;
    case 6:
        Line(lines, "工程名    ：ブレンド塗り1");
        Rectangle(step, lines);
        Colour(step, lines);
        Alpha(step, lines);
        break;
    case 7:
        Line(lines, "工程名    ：テキストブレンド1");
        TextStep(step, lines);
        break;
    case 8:
        Line(lines, "工程名    ：テキストコピー1");
        TextStep(step, lines);
        break;
    case 9:
        Line(lines, "工程名    ：ブレンド塗り1");
        Rectangle(step, lines);
        // A fill between two colours: the start uses the ordinary colour values, the end has its
        // own three.
        Line(lines, "開始赤    ：%d1", v[P::kRed]);
        Line(lines, "開始緑    ：%d1", v[P::kGreen]);
        Line(lines, "開始青    ：%d1", v[P::kBlue]);
        Line(lines, "終了赤    ：%d1", v[P::kEndRed]);
        Line(lines, "終了緑    ：%d1", v[P::kEndGreen]);
        Line(lines, "終了青    ：%d1", v[P::kEndBlue]);
        break;
    case 10:
        Line(lines, "工程名    ：矩形1");
        Rectangle(step, lines);
        Colour(step, lines);
        break;
    case 11:
        Line(lines, "工程名    ：ＣＧ部分ブレンド1");
        CGPart(step, lines);
        break;
    case 12:
        Line(lines, "工程名    ：ＣＧ部分コピー1");
        CGPart(step, lines);
        break;
    // Kinds 13 and 14 share one routine, and the flag tells blend from copy.
    case 13: ScaledCGPart(step, true, lines); break;
    case 14: ScaledCGPart(step, false, lines); break;
    case 15:
        // The final flag picks the title only; the rectangle is listed in either case. The two
        // filters below work the same way.
        Line(lines, step.final ? "工程名    ：白黒フィルタ全1" : "工程名    ：白黒フィルタ1");
        FilterRectangle(step, lines);
        break;
    case 16:
        Line(lines, step.final ? "工程名    ：加算フィルタ全1" : "工程名    ：加算フィルタ1");
        FilterRectangle(step, lines);
        FilterColour(step, lines);
        break;
    case 17:
        Line(lines, step.final ? "工程名    ：乗算フィルタ全1" : "工程名    ：乗算フィルタ1");
        FilterRectangle(step, lines);
        FilterColour(step, lines);
        break;
    case 18:
        Line(lines, "工程名    ：線1");
        // A line has two end points in place of a rectangle, so X2 and Y2 are shown and no width
        // or height.
        Line(lines, "開始Ｘ      ：%d1", v[P::kX]);
        Line(lines, "開始Ｙ      ：%d1", v[P::kY]);
        Line(lines, "終了Ｘ      ：%d1", v[P::kX2]);
        Line(lines, "終了Ｙ      ：%d1", v[P::kY2]);
        FilterColour(step, lines);
        Line(lines, "α          ：%d1", v[P::kAlpha]);
        break;
    default: break;
    }
}

void AppendConstructionSteps(int part, int state, int count, Lines& lines)
{
    for (int j = 0; j < count; ++j) {
        Line(lines, "1");
        // Steps are fetched from 0 but numbered from 1 in the text.
        Line(lines, "===== 工程：%d1", j + 1);
        // A default step (kind -1) when the part, the kind or the step is gone.
        AppendStepLines(W::GetConstructionProcess(part, state, j), lines);
    }
}

void BuildDetailLines(int part, int state, int kind, Lines& lines, SDetailPictures& pictures)
{
    // Has to come before the switch, which has no cases for the widgets; it also keeps the index
    // into BuildWidget's name table in range. Lines are appended, so the caller clears the vector
    // first.
    if (kind >= 0 && kind <= 9)
        return BuildWidget(part, state, kind, lines, pictures);
    switch (kind) {
    case kTypeCG: BuildCG(part, state, lines, pictures); break;
    case kTypeLoopCG: BuildLoopCG(part, state, lines, pictures); break;
    case kTypeText: BuildText(part, state, lines, pictures); break;
    case kTypeHGauge: BuildGauge(part, state, false, lines, pictures); break;
    case kTypeVGauge: BuildGauge(part, state, true, lines, pictures); break;
    case kTypeNumeral: BuildNumeral(part, state, lines, pictures); break;
    case kTypeRectangleDetection: BuildDetection(part, state, false, lines); break;
    case kTypeConstruction: BuildConstruction(part, state, lines, pictures); break;
    case kTypeCGDetection: BuildDetection(part, state, true, lines); break;
    case kTypeFlat: BuildFlat(part, state, lines, pictures); break;
    default: break;
    }
}

void CPartsDetailModel::Refresh(int part)
{
    // Cleared before any test, so a part that no longer exists never keeps its old text.
    lines.clear();
    // Columns count from 0 and states from 1: the first column describes state 1, the third state
    // 3.
    const int state = selectedColumn + 1;
    // Tests the part of the previous refresh, not the new one. From shownPart 0, the first refresh
    // for part 12 only records 12, and the second builds the text.
    if (shownPart != 0 && W::Exists(part)) {
        const int kind = W::GetPartsType(part, state);
        // A sprite picked by a click belongs to the part it was picked in; a new part starts again
        // from its first picture. This must run before shownPart is overwritten at the end.
        if (part != shownPart)
            chosenSprite = 0;
        // Reset only here, because some builders leave pictures untouched and would otherwise show
        // those of the part before.
        pictures = {};
        BuildDetailLines(part, state, kind, lines, pictures);
    }
    shownPart = part;
}

int CPartsDetailModel::GetViewSprite()
{
    // With a single picture there is nothing to choose, so neither the clicked line nor an earlier
    // choice counts.
    if (pictures.count == 1)
        return pictures.first;
    if (chosenSprite == 0)
        chosenSprite = pictures.first;
    const char* prefix = Sjis("スプライト番号");
    const std::size_t length = std::strlen(prefix);
    // A click on any other line, or on one shorter than the label, keeps the earlier choice. The
    // comparison is by bytes, so the label has to be in Shift-JIS like the lines.
    if (clickedLine.compare(0, length, prefix) != 0)
        return chosenSprite;
    // The first number found from the label on: a sign is the number's, so
    // the -1 of a state without an engine sprite does not read as sprite 1.
    for (std::size_t i = length; i < clickedLine.size(); ++i) {
        // Each start position is tried in turn, skipping blanks, then an optional minus, then
        // digits. For the label followed by "   : 57", the tries before the colon and at it find
        // no digits; the one at the blank after it reads 57.
        std::size_t j = i;
        while (j < clickedLine.size() && (clickedLine[j] == ' ' || clickedLine[j] == '\t'))
            ++j;
        const bool negative = j < clickedLine.size() && clickedLine[j] == '-';
        if (negative)
            ++j;
        long long n = 0;
        // Capped at every digit, so a long run of digits cannot overflow. The cap is one above the
        // largest int because the negative side reaches that far; the positive side is cut to
        // INT32_MAX next.
        for (; j < clickedLine.size() && clickedLine[j] >= '0' && clickedLine[j] <= '9'; ++j)
            n = std::min<long long>(n * 10 + (clickedLine[j] - '0'), 2147483648LL);
        n = negative ? -n : std::min<long long>(n, INT32_MAX);
        // Zero stands for both no digits and a sprite number of 0; neither is taken, and the
        // search goes on. If nothing else is found, the earlier choice stays.
        if (n != 0) {
            chosenSprite = int(n);
            return chosenSprite;
        }
    }
    return chosenSprite;
}

std::vector<std::string> CPartsDetailModel::Page(int first, int paneHeight) const
{
    std::vector<std::string> page;
    if (first < 0)
        return page;
    // One line more than fits whole, to fill a partly visible row: a pane of 124 less the header
    // of 24 leaves 100 pixels, so 8 whole lines and a ninth. A pane lower than its header still
    // asks for one line.
    const long long fit = std::max(0, paneHeight - kHeaderHeight) / kLineHeight + 1;
    // Signed arithmetic on purpose: when first lies past the end the count turns negative and the
    // loop does not run, where an unsigned difference would wrap to a huge number.
    const long long count = std::min<long long>(fit, (long long)lines.size() - first);
    for (long long i = 0; i < count; ++i)
        page.push_back(lines[std::size_t(first + i)]);
    return page;
}

int CPartsDetailModel::HorizontalRange() const
{
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    // Bytes serve as a measure of width because in Shift-JIS a full-width character takes two
    // bytes and two half cells. A longest line of 30 bytes, flag included, gives 6 * 32 = 192; an
    // empty text gives 12.
    return (kLineHeight / 2) * (int(longest) + 2);
}

} // namespace dpparts
