// A keystroke at the end of a 2,000-character multi-line text box against a
// script setting the same text, each a frame of the parts engine on the real
// sprite engine. Each iteration makes the text one character longer and then
// shorter again: the keystroke side types a character and deletes it with
// Backspace, the script side sets the longer text and then the shorter one.
// Run pinned, both sides in one run:
//   TOBIN_HEADLESS=1 taskset -c N text_box_bench
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "parts/core/gui_component.h"
#include "parts/core/gui_widget_view.h"
#include "parts/widgets/gui_multi_text_box_view.h"
#include "tests/support/parts_harness.h"

namespace {

using namespace partsengine;

// 1,999 characters in lines of 39 and a line feed; a typed character makes 2,000.
std::string ShortText()
{
    std::string text;
    while (text.size() < 1999)
        text += text.size() % 40 == 39 ? '\n' : char('a' + text.size() % 26);
    return text;
}

// A focused multi-line box holding the short text, the caret at its end.
struct Box {
    Box()
    {
        h.UseTextInput();
        CGUIComponent* part = h.stack().FindComponent(10);
        part->Model().x = 100;
        part->Model().y = 100;
        view = part->MakeMultiTextBoxView();
        h.stack().ActivateInput();
        view->Model().SetLimitedText(shortText);
        Frame({});
        Frame({1});
        Frame({});
        Frame({0x11});
        Frame({0x11, 'A'}); // select all, the caret to the end
        Frame({});
        Frame({0x25}); // Left then Right: no selection, the caret at the end
        Frame({});
        Frame({0x27});
        Frame({});
        h.Drain();
    }
    void Frame(std::set<int> keys, const std::string& typed = {})
    {
        partstest::InputFrame f;
        f.x = 110, f.y = 110, f.keys = std::move(keys);
        partstest::TextInputFrame text;
        text.committed = typed;
        h.Frame(f, text);
    }
    std::string shortText = ShortText();
    std::string longText = shortText + "x";
    partstest::EngineHarness h;
    CGUIMultiTextBoxView* view = nullptr;
};

void Keystroke(benchmark::State& state)
{
    Box box;
    for (auto _ : state) {
        box.Frame({}, "x");
        box.Frame({0x08});
        box.Frame({});
        box.h.Drain();
    }
    if (box.view->model.text != box.shortText || box.view->Editor().left != box.shortText)
        state.SkipWithError("the keystrokes did not edit at the end");
}
BENCHMARK(Keystroke)->Unit(benchmark::kMicrosecond);

void ScriptSetText(benchmark::State& state)
{
    Box box;
    for (auto _ : state) {
        box.view->Model().SetLimitedText(box.longText);
        box.Frame({});
        box.view->Model().SetLimitedText(box.shortText);
        box.Frame({});
        box.Frame({});
        box.h.Drain();
    }
    if (box.view->model.text != box.shortText)
        state.SkipWithError("the script's text did not stay");
}
BENCHMARK(ScriptSetText)->Unit(benchmark::kMicrosecond);

} // namespace
