// The PartsEngine library's widget and sprite functions: buttons, check
// boxes and scroll bars, the text, list, combo, multi-line and layout boxes,
// and the sprite kinds of state slots.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "base/interfaces/window_input.h"
#include "parts/core/gui_parts_view.h"
#include "parts/core/gui_widget_model.h"
#include "parts/core/gui_widget_view.h"
#include "parts/engine/library/parts_library.h"
#include "parts/sprites/text_sprite.h"
#include "parts/widgets/gui_list_box_view.h"
#include "parts/widgets/gui_text_box_view.h"
#include "platform/text/sjis.h"
#include "tests/data/qvk/qvk_test_archives.h"
#include "tests/parts/engine/library/parts_library_calls.h"
#include "tests/support/fake_script_values.h"
#include "tests/support/fake_text_input.h"
#include "tests/support/parts_harness.h"
#include "tools/flatc/flat_text.h"

namespace partsengine {
namespace {

using namespace librarycalls;

// --- Buttons, check boxes, scroll bars ---

// Each getter on a fresh part makes it the widget and answers the widget's default.
TEST(PartsWidgets, GettersMakeTheWidgetAndAnswerItsDefaults)
{
    partstest::EngineHarness h;
    struct Case {
        int function;
        int view;
        std::intptr_t expected;
    };
    const Case cases[] = {
        {114, kButtonView, 0},       {116, kButtonView, 1},      {118, kButtonView, 0},
        {120, kButtonView, 200},     {122, kButtonView, 200},    {127, kButtonView, 0},
        {135, kCheckBoxView, 0},     {137, kCheckBoxView, 0},    {141, kCheckBoxView, 200},
        {154, kVScrollbarView, 0},   {159, kVScrollbarView, 24}, {160, kVScrollbarView, 24},
        {166, kVScrollbarView, 100}, {167, kVScrollbarView, 1},  {168, kVScrollbarView, 0},
        {170, kVScrollbarView, 1},   {181, kHScrollbarView, 24}, {187, kHScrollbarView, 100},
        {191, kHScrollbarView, 1},
    };
    // The number is raised before each use, so the nineteen cases take parts 101 to 119. A part
    // shared between cases would already be a widget and could no longer show that the getter
    // makes one.
    int part = 100;
    for (const Case& c : cases) {
        Call(44, {++part, FloatWord(0), FloatWord(0)}); // a plain part first
        // The getter has to run before the view type is read, because the call itself turns the
        // plain part into the widget.
        EXPECT_EQ(Call(c.function, {part}), c.expected) << c.function;
        EXPECT_EQ(h.stack().FindComponent(part)->GetViewType(), c.view) << c.function;
    }
    Call(114, {200});
    // This reference is read again after part 201 is made, so the test leans on a widget's model
    // keeping its address while other parts are added.
    const CGUIWidgetModel& button = h.stack().FindComponent(200)->GetWidgetView()->model;
    EXPECT_EQ(std::pair(button.width, button.height), std::pair(200, 30));
    Call(135, {201});
    const CGUIWidgetModel& box = h.stack().FindComponent(201)->GetWidgetView()->model;
    EXPECT_EQ(std::pair(box.width, box.height), std::pair(16, 16));
    EXPECT_EQ(box.style.textColor[0], 255); // check box text is white, button text black
    EXPECT_EQ(button.style.textColor[0], 0);
}

TEST(PartsWidgets, ValuesArriveInArgumentOrderAndEqualValuesTellNothing)
{
    partstest::EngineHarness h;
    Call(119, {3, 1, 300, -2}); // unclamped
    // 300 and -2 lie outside a colour byte and still come back as given. The text style colours
    // set through function 142 are held to 0..255 instead.
    EXPECT_EQ((std::vector{Call(120, {3}), Call(121, {3}), Call(122, {3})}), (std::vector<std::intptr_t>{1, 300, -2}));
    // The two setters get different values, so a mix-up between them or between their getters
    // would show.
    Call(125, {3, 11});
    Call(126, {3, 12});
    EXPECT_EQ(Call(127, {3}), 11);
    EXPECT_EQ(Call(128, {3}), 12);
    Call(112, {3, 40, 50});
    CGUIWidgetView* w = h.stack().FindComponent(3)->GetWidgetView();
    EXPECT_EQ(std::pair(w->model.width, w->model.height), std::pair(40, 50));
    // The flag is cleared by hand, so whatever is found in it afterwards comes from the calls
    // below. Repeating the stored size and colour must leave it false.
    w->dirty = false;
    Call(112, {3, 40, 50});
    Call(119, {3, 1, 300, -2});
    // Function 114 answers 0 for a fresh button, so setting 0 here is an equal value too, although
    // nothing was set before.
    Call(113, {3, 0});
    EXPECT_FALSE(w->dirty);
    // A real change has to raise the flag. Without this step the check above would also pass if
    // the flag were never set at all.
    Call(113, {3, 1});
    EXPECT_TRUE(w->dirty);
    EXPECT_EQ(Call(114, {3}), 1);
    // Sounds of a check box, and a scroll bar's place and step, are stored without a rebuild.
    Call(144, {4, 5});
    CGUIWidgetView* box = h.stack().FindComponent(4)->GetWidgetView();
    // The call before this one made the check box, which may itself mark it dirty. Clearing the
    // flag here leaves only the next setter under test; the scroll bar below is handled the same
    // way.
    box->dirty = false;
    Call(145, {4, 6});
    Call(152, {5, 7});
    CGUIWidgetView* bar = h.stack().FindComponent(5)->GetWidgetView();
    bar->dirty = false;
    Call(153, {5, 8});
    Call(165, {5, 3});
    EXPECT_FALSE(box->dirty || bar->dirty);
    // Five different values show that each setter stored its own, even though no rebuild was asked
    // for.
    EXPECT_EQ((std::vector{Call(146, {4}), Call(147, {4}), Call(154, {5}), Call(155, {5}), Call(170, {5})}),
              (std::vector<std::intptr_t>{5, 6, 7, 8, 3}));
}

TEST(PartsWidgets, CGNamesDeriveTheKindsPartNames)
{
    partstest::EngineHarness h;
    FakeString base("box");
    // Scripts pass a string as the address of its object in a plain argument word, so the object
    // must stay alive for as long as calls use that word.
    const auto b = reinterpret_cast<std::intptr_t>(&base);
    Call(148, {6, b});
    Call(192, {7, b});
    Call(129, {8, b});
    // The names are returned by value, so each use looks at the model as it is at that moment and
    // indexing the temporary is fine within one expression.
    auto names = [&](int part) { return h.stack().FindComponent(part)->GetWidgetView()->model.partNames; };
    // The derived names are compared as Shift-JIS bytes, so the expected parts go through the same
    // conversion. The base name and the suffix are joined by a full-width slash.
    const std::string s = platform::text::Sjis("box／");
    EXPECT_EQ(names(6).size(), 6u);
    EXPECT_EQ(names(6)[3], s + platform::text::Sjis("チェック／通常"));
    // The whole list is compared, which pins the order as well as the names: left button, right
    // button, bar, background.
    EXPECT_EQ(names(7),
              (std::vector<std::string>{s + platform::text::Sjis("左ボタン"), s + platform::text::Sjis("右ボタン"),
                                        s + platform::text::Sjis("バー"), s + platform::text::Sjis("背景")}));
    EXPECT_EQ(names(8).back(), s + platform::text::Sjis("無効"));
    // The old text makes a getter that writes nothing visible. In the same way, the empty answer
    // further down has to overwrite "box".
    FakeString out("old");
    Call(193, {7, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "box");
    Call(151, {6, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "");
}

TEST(PartsWidgets, ScrollBarPositionsAndRatiosStayInRange)
{
    partstest::EngineHarness h;
    // A fresh vertical bar has a total of 100 and a visible amount of 1, so positions run from 0
    // to 99 and 50 is taken unchanged.
    Call(163, {9, 50});
    EXPECT_EQ(Call(168, {9}), 50);
    Call(161, {9, 10}); // total 10, visible 1: the position is held to 9
    EXPECT_EQ(Call(168, {9}), 9);
    // The ratio is the position over the range: 9 of 9 gives 1.
    EXPECT_EQ(CallFloat(169, {9}), 1.0f);
    // A ratio above 1 is held to 1, which puts the position at the end of the range, 9.
    Call(164, {9, FloatWord(1.5f)});
    EXPECT_EQ(Call(168, {9}), 9);
    EXPECT_EQ(CallFloat(169, {9}), 1.0f);
    // Half of the range 9 is 4.5, and the position comes out as 4, not 5.
    Call(164, {9, FloatWord(0.5f)});
    EXPECT_EQ(Call(168, {9}), 4);
    Call(163, {9, -3});
    EXPECT_EQ(Call(168, {9}), 0);
    Call(183, {10, 200}); // visible beyond the total: no range, position 0, ratio 1
    Call(184, {10, 5});
    EXPECT_EQ(Call(189, {10}), 0);
    EXPECT_EQ(CallFloat(190, {10}), 1.0f);
    // A NaN must not be stored and read back. With no range to move in, the ratio still reads 1.
    Call(185, {10, FloatWord(std::numeric_limits<float>::quiet_NaN())});
    EXPECT_EQ(CallFloat(190, {10}), 1.0f);
    // The answer is a fresh vertical bar's default of 1, not the 200 given to the horizontal bar
    // above.
    EXPECT_EQ(Call(167, {10}), 1); // reading the vertical kind replaced the horizontal bar
}

TEST(PartsWidgets, CheckingSendsEventTwentyTwoOnlyOnAChange)
{
    partstest::EngineHarness h;
    // The box starts unchecked, so the first call is a change, the second repeats it silently and
    // the third changes it back: three calls, two events.
    Call(136, {12, 1});
    Call(136, {12, 1});
    Call(136, {12, 0});
    // An entry reads as part, event number and argument, so "12:22(1)" is event 22 of part 12 with
    // the new state 1.
    EXPECT_EQ(h.Drain(), (std::vector<std::string>{"12:22(1)", "12:22(0)"}));
    EXPECT_EQ(Call(137, {12}), 0);
}

TEST(PartsWidgets, TextStyleGettersWriteAllTenOrNone)
{
    partstest::EngineHarness h;
    Call(142, {13, 1, 20, 300, 2, 3, FloatWord(1.5f), 4, 5, 6, FloatWord(2.5f)});
    std::int32_t slots[10];
    // 77 is none of the values set above, so a slot that still holds it was not written.
    std::fill(std::begin(slots), std::end(slots), 77);
    // The part number comes first and the ten addresses follow, so refs[n] belongs to slots[n -
    // 1].
    std::vector<std::intptr_t> refs{13};
    for (auto& slot : slots)
        refs.push_back(reinterpret_cast<std::intptr_t>(&slot));
    Call(143, refs);
    // The third value went in as 300 and comes back as 255, because text style colours are held to
    // 0..255.
    EXPECT_EQ((std::vector<std::int32_t>(slots, slots + 5)), (std::vector<std::int32_t>{1, 20, 255, 2, 3}));
    // A float result is written as its raw bits into a 32-bit slot, so it has to be cast back by
    // bits and not converted.
    EXPECT_EQ(std::bit_cast<float>(slots[5]), 1.5f);
    EXPECT_EQ((std::vector<std::int32_t>(slots + 6, slots + 9)), (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(std::bit_cast<float>(slots[9]), 2.5f);
    std::fill(std::begin(slots), std::end(slots), 77);
    refs[7] = 0; // one ref missing
    // The missing address is the seventh output. Were the addresses checked one at a time while
    // writing, the first six slots would have changed, so all ten must be checked before the first
    // write.
    Call(124, refs);
    EXPECT_EQ(std::count(std::begin(slots), std::end(slots), 77), 10);
}

// --- Text, list, combo, multi-line and layout boxes ---

TEST(PartsBoxes, GettersMakeTheBoxAndAnswerItsDefaults)
{
    partstest::EngineHarness h;
    const std::tuple<int, int, std::intptr_t> cases[] = {
        {200, kTextBoxView, 2000},     {202, kTextBoxView, 200}, {211, kListBoxView, 16},
        {213, kListBoxView, 8},        {214, kListBoxView, 2},   {218, kListBoxView, 0},
        {222, kListBoxView, 0},        {226, kListBoxView, -1},  {231, kListBoxView, -1},
        {234, kComboBoxView, 8},       {235, kComboBoxView, 2},  {248, kMultiTextBoxView, 2000},
        {252, kMultiTextBoxView, 200}, {256, kLayoutBoxView, 1}, {258, kLayoutBoxView, 0},
        {259, kLayoutBoxView, 200},    {261, kLayoutBoxView, 1},
    };
    int part = 300;
    for (const auto& [function, view, expected] : cases) {
        // No plain part is made first here, unlike in the widget test: the getter has to create
        // both the part and its box. The cases use parts 301 to 317, clear of part 400 below.
        EXPECT_EQ(Call(function, {++part}), expected) << function;
        EXPECT_EQ(h.stack().FindComponent(part)->GetViewType(), view) << function;
    }
    Call(194, {400, 100, 40});
    EXPECT_EQ(h.stack().FindComponent(400)->GetWidgetView()->model.innerHeight, 34); // height less the margin
}

TEST(PartsBoxes, OpeningAndClosingATextBoxsIMELeavesTheCollectedText)
{
    partstest::EngineHarness h;
    testsupport::FakeTextInput input;
    input.typed = "typed";
    // The box reaches text input through this service, so it has to be provided before the call
    // that opens the input.
    h.main.Provide(guids::InputStringService, static_cast<IInputString*>(&input));
    Call(207, {400});
    EXPECT_EQ(h.stack().FindComponent(400)->GetViewType(), kTextBoxView);
    Call(208, {400});
    EXPECT_FALSE(input.collecting);
    // Closing ends the collecting but must not empty what was typed, so that it can still be read
    // afterwards.
    EXPECT_EQ(input.typed, "typed");
}

TEST(PartsBoxes, TextsAreCutToTheirLengthInCharacters)
{
    partstest::EngineHarness h;
    // Each of these characters takes two bytes in Shift-JIS. A limit of 3 characters therefore
    // keeps the first 6 bytes, and a limit counted in bytes would split the second character.
    const std::string four = platform::text::Sjis("あいうえ");
    FakeString text(four);
    FakeString out;
    const auto t = reinterpret_cast<std::intptr_t>(&text);
    const auto o = reinterpret_cast<std::intptr_t>(&out);
    // Both rounds use part 20, so the second one also turns a text box into a multi-line box. Each
    // tuple holds the functions that set the text, set the limit and get the text.
    for (auto [set, setMax, get] : {std::tuple{197, 199, 198}, {245, 247, 246}}) {
        Call(set, {20, t});
        // The text is already stored when the limit shrinks, so lowering the limit has to cut what
        // the box holds and not just later texts.
        Call(setMax, {20, 3});
        Call(get, {20, o});
        EXPECT_EQ(out.text, four.substr(0, 6)) << set;
        Call(set, {20, t}); // a new text is cut as it is stored
        Call(get, {20, o});
        EXPECT_EQ(out.text, four.substr(0, 6)) << set;
        Call(setMax, {20, 0});
        Call(get, {20, o});
        EXPECT_EQ(out.text, "") << set;
        // The limit goes back to the default of 2000, so that the 0 cannot carry over to the next
        // round on the same part.
        Call(setMax, {20, 2000});
    }
}

TEST(PartsBoxes, ListItemsSelectionAndScrollPosition)
{
    partstest::EngineHarness h;
    FakeString a("a"), b("b"), c("c"), out("old");
    auto word = [](FakeString& t) { return reinterpret_cast<std::intptr_t>(&t); };
    Call(219, {21, word(b)});
    // The list holds only "b" here. Index -5 becomes 0 and puts "a" in front; index 99 then
    // becomes 2, the count, and puts "c" at the end.
    Call(220, {21, -5, word(a)}); // the index is held to 0..count
    Call(220, {21, 99, word(c)});
    EXPECT_EQ(h.stack().FindComponent(21)->GetWidgetView()->model.items, (std::vector<std::string>{"a", "b", "c"}));
    // There is no item 5, and the getter clears the string instead of leaving "old" in it.
    Call(223, {21, 5, word(out)});
    EXPECT_EQ(out.text, "");
    Call(221, {21, 7, word(a)}); // out of range: nothing
    // With three items the selection is held to index 2, while the event still carries the 10 that
    // was asked for.
    Call(230, {21, 10});
    EXPECT_EQ(Call(231, {21}), 2);
    // This is the only event in the queue, so adding and inserting items sent none.
    EXPECT_EQ(h.Drain(), std::vector<std::string>{"21:24(10)"});
    // Removing "b" at index 1 leaves "a" and "c". The selection was on index 2, not on the removed
    // item, and still moves to 0, one before the removed index.
    Call(224, {21, 1});
    EXPECT_EQ(Call(222, {21}), 2);
    EXPECT_EQ(Call(231, {21}), 0); // the item before the removed one
    Call(227, {21, word(out)});
    EXPECT_EQ(out.text, ""); // no item under the cursor
    // A value of 0 is raised to 1, the least that this setting takes.
    Call(210, {21, 0});
    EXPECT_EQ(Call(211, {21}), 1);
    Call(209, {21, -1, 500});
    EXPECT_EQ(h.stack().FindComponent(21)->GetWidgetView()->model.height, 150);
    Call(217, {21, 500}); // kept as given, though the bar holds its own position to its range
    EXPECT_EQ(Call(218, {21}), 500);
    Call(225, {21});
    EXPECT_EQ(Call(222, {21}), 0);
}

TEST(PartsBoxes, ComboNamesAndLayoutSettings)
{
    partstest::EngineHarness h;
    FakeString first("box"), second("label"), out;
    // The combo box keeps two separate names. Both are set before either is read, so a shared
    // field would give "label" for both.
    Call(236, {22, reinterpret_cast<std::intptr_t>(&first)});
    Call(238, {22, reinterpret_cast<std::intptr_t>(&second)});
    Call(237, {22, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "box");
    Call(239, {22, reinterpret_cast<std::intptr_t>(&out)});
    EXPECT_EQ(out.text, "label");
    // 3 and 4 differ from the defaults 8 and 2 and from each other, so neither an ignored call nor
    // swapped values would pass.
    Call(233, {22, 3, 4});
    EXPECT_EQ(std::pair(Call(234, {22}), Call(235, {22})), std::pair(std::intptr_t(3), std::intptr_t(4)));
    Call(257, {23, 1, 50});
    EXPECT_EQ(Call(258, {23}), 1);
    EXPECT_EQ(Call(259, {23}), 50);
    Call(260, {23, 9});
    EXPECT_EQ(Call(261, {23}), 9);
    FakeString base("multi");
    Call(253, {24, reinterpret_cast<std::intptr_t>(&base)});
    EXPECT_EQ(h.stack().FindComponent(24)->GetWidgetView()->model.partNames.back(),
              std::string("multi") + platform::text::Sjis("／背景"));
}

// --- Sprite kinds of state slots ---

TEST(PartsSprites, CGsLoadOnceAndMissingOnesFail)
{
    partstest::EngineHarness h;
    // The image has to exist before the first call that names it, since a name without an image
    // makes the call fail.
    h.AddCG("pic", 30, 20);
    FakeString pic("pic"), missing("nothing"), out;
    const auto p = reinterpret_cast<std::intptr_t>(&pic);
    EXPECT_EQ(Call(262, {30, p, 0, 1}), 1);
    CGUIPartsView* view = h.stack().FindComponent(30)->GetPartsView();
    // This is a copy, so the later comparison is with the sprites of the first load and not with
    // whatever the slot holds by then.
    const std::vector<int> sprites = view->Parts().GetSprite(1)->GetSpriteNumbers();
    EXPECT_EQ(Call(262, {30, p, 0, 1}), 1);
    EXPECT_EQ(view->Parts().GetSprite(1)->GetSpriteNumbers(), sprites); // not loaded again
    // The failing name goes to slot 2, so the name read from slot 1 next must still be "pic".
    EXPECT_EQ(Call(262, {30, reinterpret_cast<std::intptr_t>(&missing), 0, 2}), 0);
    Call(263, {30, reinterpret_cast<std::intptr_t>(&out), 1});
    EXPECT_EQ(out.text, "pic");
    EXPECT_EQ(Call(264, {30, 1, -1, 3, 4, 1}), 1); // a negative value keeps that one
    Ref r;
    // The fill of 9 tells a value that was written from one left alone. The second value was given
    // as -1 and keeps its 0, so the four read 1, 0, 3, 4.
    r.ints.values.assign(16, 9);
    // Functions called through Ref are numbered separately from those of the plain Call: 112 sets
    // a widget's size there, but reads a slot's text here.
    r.Call(106, {30, 0, 0, 0, 0, 1});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 5), (std::vector<int>{1, 0, 3, 4}));
    EXPECT_EQ(Call(285, {30, p, 2}), 1);
    // A loop's frames must all exist; a format without a number names one
    // frame for every count, each an engine sprite, so a huge count fails.
    h.AddCG("f0", 8, 8);
    FakeString frames("f%d");
    EXPECT_EQ(Call(265, {30, reinterpret_cast<std::intptr_t>(&frames), 0, 1, 100, 0}), 1);
    // Two frames need both "f0" and "f1". Only "f0" was added, so the whole call fails.
    EXPECT_EQ(Call(265, {30, reinterpret_cast<std::intptr_t>(&frames), 0, 2, 100, 0}), 0);
    // "pic" holds no number, so all three frames name the same existing image and the loop is
    // accepted.
    EXPECT_EQ(Call(265, {30, p, 0, 3, 100, 0}), 1);
    EXPECT_EQ(Call(265, {30, p, 0, 2000000000, 100, 0}), 0);
    EXPECT_EQ(Call(287, {30, reinterpret_cast<std::intptr_t>(&missing), 3}), 0);
}

TEST(PartsSprites, TextSlotsTakeTextStylesAndHighlights)
{
    partstest::EngineHarness h;
    h.MakeCGPart(31, 0, 0, 10, 10);
    FakeString line("one\ntwo"), more("!"), out;
    EXPECT_EQ(Call(267, {31, reinterpret_cast<std::intptr_t>(&line), 1}), 1);
    EXPECT_EQ(h.stack().FindComponent(31)->GetPartsView()->Parts().GetSprite(1)->GetType(), kTextSprite);
    // The "!" is appended to the last line, giving "one\ntwo!". The next call drops the first
    // line, which leaves "two!".
    Call(268, {31, reinterpret_cast<std::intptr_t>(&more), 1});
    Call(269, {31, 1});
    Ref r;
    r.Call(112, {31, 1});
    EXPECT_EQ(r.strings.values[0].text, "two!");
    // The colour is held to 0..255 part by part, so 300, -1, 128 reads back as 255, 0, 128. The 16
    // read with it is the font size, which was never set here.
    EXPECT_EQ(Call(279, {31, 300, -1, 128, 1}), 1);
    EXPECT_EQ(Call(277, {31, 1, 1}), 1);
    Call(283, {31, 4, 1});
    r.Call(114, {31, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 6),
              (std::vector<int>{1, 16, 255, 0, 128}));
    r.Call(115, {31, 1});
    EXPECT_EQ(r.I(2), 4);
    Call(271, {31, 0, 2, 1, 2, 3, 1});
    // This call adds to the highlight set just before and does not replace it, hence the count of
    // two.
    Call(272, {31, 3, 1, 4, 5, 6, 1});
    // The pointer is used again after the highlights are cleared, so clearing them must keep the
    // same text sprite in the slot.
    CTextSprite* text = h.stack().FindComponent(31)->GetPartsView()->Parts().GetTextSprite(1);
    EXPECT_EQ(text->GetHighlights().size(), 2u);
    Call(273, {31, 1});
    EXPECT_TRUE(text->GetHighlights().empty());
    Call(274, {31, 1, 1});
    EXPECT_EQ(Call(275, {31, 1}), 1);
}

TEST(PartsSprites, ConstructionStepsQueueUntilTheBuild)
{
    partstest::EngineHarness h;
    EXPECT_EQ(Call(319, {32, 64, 32, 1}), 1);
    EXPECT_EQ(Call(322, {32, 1, 2, 3, 4, 5, 6, 7, 1}), 1);
    CConstructionSprite* s = h.stack().FindComponent(32)->GetPartsView()->Parts().GetConstructionSprite(1);
    // Adding steps only queues them; the sprite is not created before the build call.
    EXPECT_FALSE(s->IsCreated());
    Ref r;
    r.Call(161, {32, 1});
    EXPECT_EQ(r.I(2), 2);
    FakeArray<int> ints(std::vector<int>(40, 0));
    // For reading a step, the array starts with the part, the step index and the slot. The step's
    // own values follow from index 3.
    ints.values[0] = 32, ints.values[1] = 1, ints.values[2] = 1;
    r.Call(163, &ints, &r.floats, &r.strings);
    // Kind, scaling mode, source rectangle, x, y, x2, y2, width, height, colour.
    EXPECT_EQ(std::vector<int>(ints.values.begin() + 3, ints.values.begin() + 18),
              (std::vector<int>{3, 1, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 5, 6, 7}));
    ints.values[1] = 2; // one past the last: a default step
    r.Call(163, &ints, &r.floats, &r.strings);
    // A kind of -1 marks the default step, which is how a script can tell that it has read past
    // the end.
    EXPECT_EQ(ints.values[3], -1);
    EXPECT_EQ(Call(320, {32, 8, 8, 1}), 1); // a create step starts a new list
    EXPECT_EQ(s->processes.size(), 1u);
    FakeString missing("nothing");
    EXPECT_EQ(Call(321, {32, reinterpret_cast<std::intptr_t>(&missing), 1}), 0);
    EXPECT_TRUE(s->processes.empty()); // the refused create step still started a new list
    // Building an empty list counts as success, yet leaves the sprite uncreated.
    EXPECT_EQ(Call(334, {32, 1}), 1);  // nothing to build
    EXPECT_FALSE(s->IsCreated());
    Call(337, {32, 1, 2, 3, 4, 1});
    EXPECT_EQ(Call(337, {32, 9, 9, -1, 9, 1}), 1); // one negative value keeps all four
    EXPECT_EQ(s->clip, (std::array<int, 4>{1, 2, 3, 4}));
    // A step added through the arrays comes back through them, colours held to 0..255.
    FakeArray<int> add(std::vector<int>(40, 0));
    // Adding takes no step index, so each value sits one place earlier than in the array used for
    // reading. The kind goes in at 2 and comes out at 3, the colour 400 goes in at 25 and comes
    // out at 26 as 255, and the 7 at 31 comes out at 32 as 1.
    add.values[0] = 32, add.values[1] = 1, add.values[2] = 3, add.values[3] = 11, add.values[25] = 400;
    add.values[31] = 7;
    r.strings.values[0].text = "cg";
    r.Call(162, &add, &r.floats, &r.strings);
    // The refused create step above left the list empty, so the step just added is number 0.
    ints.values[1] = 0;
    // The string is cleared so that "cg" can only come from the step that is read, not from the
    // call that added it.
    r.strings.values[0].text = "";
    r.Call(163, &ints, &r.floats, &r.strings);
    EXPECT_EQ(ints.values[3], 3);
    EXPECT_EQ(ints.values[4], 11);
    EXPECT_EQ(ints.values[26], 255);
    EXPECT_EQ(ints.values[32], 1);
    EXPECT_EQ(r.strings.values[0].text, "cg");
}

// A slot outside 0-3: nothing done, false or 0, no sprite made.
TEST(PartsSprites, SlotFourDoesNothing)
{
    partstest::EngineHarness h;
    FakeString name("x");
    const auto n = reinterpret_cast<std::intptr_t>(&name);
    // The slot is the last argument of each call, and 4 is the first number past the valid 0 to 3.
    const std::vector<std::pair<int, std::vector<std::intptr_t>>> calls = {
        {262, {33, n, 0, 4}}, {264, {33, 1, 1, 1, 1, 4}},
        {267, {33, n, 4}},    {276, {33, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 4}},
        {286, {33, 0, 0, 4}}, {299, {33, 5, 5, 4}},
        {303, {33, n, 4}},    {305, {33, 4}},
        {313, {33, 4}},       {319, {33, 5, 5, 4}},
        {334, {33, 4}},       {338, {33, 4}},
        {339, {33, 4}},       {340, {33, 4}},
    };
    for (const auto& [function, args] : calls)
        EXPECT_EQ(Call(function, args), 0) << function;
    // The refused calls still make part 33, which is looked up here without a check. Its four
    // slots must all have kept the kind they start with.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(h.stack().FindComponent(33)->GetPartsView()->Parts().GetSprite(slot)->GetType(), kCGSprite);
}

TEST(PartsSprites, GaugesDetectionFlatAnd3DLayers)
{
    partstest::EngineHarness h;
    Ref r;
    h.MakeCGPart(34, 0, 0, 10, 10);
    r.Call(118, {34, 1}); // a CG slot read as a gauge becomes a new gauge
    EXPECT_EQ(r.floats.values[0], 100.0f);
    EXPECT_EQ(h.stack().FindComponent(34)->GetPartsView()->Parts().GetSprite(1)->GetType(), kHGaugeSprite);
    // The two values have to stay apart: function 119 answers the second one, 60, and not the 30.
    Call(286, {34, FloatWord(30.0f), FloatWord(60.0f), 1});
    r.Call(119, {34, 1});
    EXPECT_EQ(r.floats.values[0], 60.0f);
    // The planted 5 shows that a read from an invalid slot writes 0 instead of leaving the array
    // alone.
    r.floats.values[0] = 5.0f;
    r.Call(118, {34, 4});
    EXPECT_EQ(r.floats.values[0], 0.0f);
    // A width of 40 and a height of 30 become four corners, read back as (0,0), (40,0), (0,30) and
    // (40,30).
    EXPECT_EQ(Call(299, {35, 40, 30, 1}), 1);
    r.Call(142, {35, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(std::vector<int>(r.ints.values.begin() + 1, r.ints.values.begin() + 9),
              (std::vector<int>{0, 0, 40, 0, 0, 30, 40, 30}));
    EXPECT_TRUE(h.stack().FindComponent(35)->GetPartsView()->Parts().GetRectangleDetectionSprite(1)->isRectangle);
    // These corners form an upright rectangle as well, and still the flag goes off: it records
    // which call set the area, not the shape of the corners.
    r.Call(141, {35, 1, 1, 9, 1, 1, 9, 9, 9, 1});
    EXPECT_FALSE(h.stack().FindComponent(35)->GetPartsView()->Parts().GetRectangleDetectionSprite(1)->isRectangle);
    FakeString flat("anim");
    EXPECT_EQ(Call(314, {reinterpret_cast<std::intptr_t>(&flat)}), 0);
    EXPECT_EQ(Call(303, {36, reinterpret_cast<std::intptr_t>(&flat), 1}), 0); // no such animation
    EXPECT_EQ(Call(310, {36, 1}), 0);                                         // no view to play
    EXPECT_EQ(Call(313, {36, 1}), -1);                                        // a view without data
    r.Call(159, {0, 1});
    EXPECT_EQ(r.floats.values[0], 1.0f);
    r.Call(158, {36, 1});
    EXPECT_EQ(Call(338, {37, 1}), 0); // no 3D engine to give a plug-in
    EXPECT_EQ(Call(339, {37, 1}), -1);
}

// The current frame a script reads is the one the playing animation stands
// on; the part changes in nothing else, so only time moves it.
TEST(PartsSprites, FlatCurrentFrameFollowsPlayback)
{
    partstest::EngineHarness h;
    std::vector<unsigned char> file;
    std::string error;
    // One key repeated 20 times gives frames 0 to 19, and 30 frames a second makes each last about
    // 33 ms.
    ASSERT_TRUE(flatc::CompileFlat("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 20\n"
                                   "end\nlibrary\n picture \"pic\" png 8 8\nend",
                                   file, error))
        << error;
    const std::string archive = qvktest::Archive({{"anim", std::string(file.begin(), file.end())}});
    // The archive has to be on disk before Init is called, so that the animation can be found by
    // its name.
    h.sprites.WriteFile("codeFlat.qvk", std::vector<unsigned char>(archive.begin(), archive.end()));
    h.engine().Flat().Init();
    FakeString flat("anim");
    EXPECT_EQ(Call(305, {36, 1}), 0); // no view yet
    ASSERT_EQ(Call(309, {36, reinterpret_cast<std::intptr_t>(&flat), 1}), 1);
    // One update runs before the first reading, so that the starting frame is taken from an
    // animation already under way.
    h.Frame({});
    const std::intptr_t first = Call(305, {36, 1});
    // The result is compared with the first reading, so the test does not depend on which frame
    // that was.
    h.Frame({}, 100); // three frames of 33 ms
    EXPECT_EQ(Call(305, {36, 1}), first + 3);
    EXPECT_EQ(Call(311, {36, 1}), 1);
    // The same 100 ms that moved the animation by three frames must now move it by none.
    h.Frame({}, 100);
    EXPECT_EQ(Call(305, {36, 1}), first + 3); // stopped: it stays
}

// Seeking by frame and the end-frame questions, with and without data and view.
TEST(PartsSprites, FlatFramesAndTheEnd)
{
    partstest::EngineHarness h;
    std::vector<unsigned char> file;
    std::string error;
    ASSERT_TRUE(flatc::CompileFlat("header short fps 30\ntimeline\n layer \"p\" \"pic\" kind 3\n  key repeat 20\n"
                                   "end\nlibrary\n picture \"pic\" png 8 8\nend",
                                   file, error))
        << error;
    const std::string archive = qvktest::Archive({{"anim", std::string(file.begin(), file.end())}});
    h.sprites.WriteFile("codeFlat.qvk", std::vector<unsigned char>(archive.begin(), archive.end()));
    h.engine().Flat().Init();
    FakeString flat("anim"), none("");
    const std::intptr_t name = reinterpret_cast<std::intptr_t>(&flat);

    // A flat slot without data: at its end, end frame -1, nothing to seek in.
    EXPECT_EQ(Call(304, {40, 1}), 1);
    EXPECT_EQ(Call(313, {40, 1}), -1);
    EXPECT_EQ(Call(312, {40, 5, 1}), 0);

    ASSERT_EQ(Call(309, {40, name, 1}), 1);
    // An update of 0 ms lets the view take up the new animation without moving it forward.
    h.Frame({}, 0);
    // Frames count from 0, so twenty of them end at 19.
    EXPECT_EQ(Call(313, {40, 1}), 19);
    EXPECT_EQ(Call(304, {40, 1}), 0);
    // The frame asked for, the frame a script reads before and after the
    // next update (a later frame counts as soon as it is asked for), and
    // whether the animation then stands on its end.
    struct Case {
        const char* what;
        int frame;
        bool stop;
        int before, after;
        bool atEnd;
    };
    // The cases run in this order on one animation, each starting where the last one stopped. The
    // seek to 3 goes back only because the case before it left the animation on frame 19.
    const Case cases[] = {
        {"forward runs at the next update", 12, false, 12, 12, false},
        {"to the end", 19, false, 19, 19, true},
        {"back seeks at once", 3, false, 3, 3, false},
        {"forward while stopped", 8, true, 8, 8, false},
        {"below 0 seeks to 0", -5, false, 0, 0, false},
        {"past the end stops there", 1000, false, 1000, 19, true},
    };
    for (const Case& c : cases) {
        // The stop comes before the seek, which shows that a stopped animation still goes to the
        // frame asked for.
        if (c.stop) {
            EXPECT_EQ(Call(311, {40, 1}), 1);
        }
        EXPECT_EQ(Call(312, {40, c.frame, 1}), 1) << c.what;
        // The frame is read once before the update and once after it. For 1000 the first reading
        // is still the number asked for, and only the update brings it down to 19.
        EXPECT_EQ(Call(305, {40, 1}), c.before) << c.what;
        // No time passes in this update, so any movement comes from the seek alone.
        h.Frame({}, 0);
        EXPECT_EQ(Call(305, {40, 1}), c.after) << c.what;
        EXPECT_EQ(Call(304, {40, 1}), c.atEnd ? 1 : 0) << c.what;
    }

    // No view after an empty name; a state outside 0-3 answers nothing.
    EXPECT_EQ(Call(313, {40, 5}), 0);
    EXPECT_EQ(Call(304, {40, 5}), 0);
    ASSERT_EQ(Call(303, {40, reinterpret_cast<std::intptr_t>(&none), 1}), 1);
    EXPECT_EQ(Call(304, {40, 1}), 0);
    EXPECT_EQ(Call(312, {40, 5, 1}), 0);
    // Without a view the end frame reads 0, while a view without data answered -1 at the start of
    // the test.
    EXPECT_EQ(Call(313, {40, 1}), 0);
}

TEST(PartsSprites, NumeralModesAndLeadingZeros)
{
    partstest::EngineHarness h;
    Ref r;
    r.Call(139, {38, 1});
    EXPECT_EQ(r.I(2), 1);
    r.Call(130, {38, 1});
    EXPECT_EQ(r.I(2), 0);
    r.Call(136, {38, 3, 1}); // not a mode: unchanged
    r.Call(137, {38, 1});
    EXPECT_EQ(r.I(2), 0);
    // 2 is accepted where 3 was refused, so the unchanged 0 above was a refusal and not a setter
    // without effect.
    r.Call(136, {38, 2, 1});
    r.Call(137, {38, 1});
    EXPECT_EQ(r.I(2), 2);
    // A fresh slot answers 1 here, so 0 is the value that shows the setter works.
    r.Call(138, {38, 0, 1});
    r.Call(139, {38, 1});
    EXPECT_EQ(r.I(2), 0);
}

} // namespace
} // namespace partsengine
