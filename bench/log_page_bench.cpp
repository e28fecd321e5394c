// A million lines into a log page, then one redraw of an 800 by 600 view
// at the end, against the plain form: the lines in a vector of strings and
// the visible rows each drawn whole by the font. The page keeps every line
// and draws a cell per character from its glyph cache; both start without a
// font. Run a Release build pinned:
//   taskset -c N log_page_bench
// Processor 5 or 6 of a busy machine (load 8 to 12), Release, median of 3 to
// 5 (ms), page / plain:
//   a step of the Shift-JIS cursor per byte: 306 / 151 (0.49x)
//   line feeds found by a byte search, the cursor only after a lead byte:
//   189 / 150, 136 / 110 (0.79x, 0.81x)
//   the text's end found with its last part, not before: 138 / 127,
//   149 / 108, 188 / 128 (0.92x, 0.72x, 0.68x), each benchmark in a
//   process of its own
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/win32only/dib_surface.h"
#include "base/win32only/font.h"
#include "devtools/debugger/logviewer/log_wnd.h"
#include "platform/text/sjis.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The texts as the debug print hands them over, each with its line feed.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        made.reserve(kLines);
        const std::string word = platform::text::Sjis("読込");
        char text[96];
        for (int i = 0; i < kLines; ++i) {
            std::snprintf(text, sizeof text, "%07d %s sprite %d at (%d, %d)\n", i, word.c_str(), i % 4096, i % 800,
                          i % 600);
            made.emplace_back(text);
        }
        return made;
    }();
    return texts;
}

void LogPage(benchmark::State& state)
{
    const std::vector<std::string>& texts = Texts();
    win32only::CDIBSurface buffer;
    if (!buffer.Create(kWidth, kHeight, 32))
        std::abort();
    for (auto _ : state) {
        dplogviewer::CLogWnd page("Vesk", "");
        for (const std::string& text : texts)
            page.AddText(text.c_str());
        page.SetClientSize(kWidth, kHeight);
        const int rows = kHeight / dplogviewer::kRowHeight;
        page.SetScrollPosition(int(page.GetLines().size()) - rows, 0);
        page.Draw(buffer);
        if (page.GetGlyphCache().GetCount() == 0)
            std::abort(); // no face
        benchmark::DoNotOptimize(buffer.GetPixelAddress(0, 0));
    }
}
BENCHMARK(LogPage)->Unit(benchmark::kMillisecond);

void StringVector(benchmark::State& state)
{
    const std::vector<std::string>& texts = Texts();
    win32only::CDIBSurface buffer;
    if (!buffer.Create(kWidth, kHeight, 8))
        std::abort();
    for (auto _ : state) {
        std::vector<std::string> lines;
        for (const std::string& text : texts)
            lines.emplace_back(text, 0, text.size() - 1);
        lines.emplace_back();
        win32only::CFont font;
        font.faceName = platform::text::Sjis("ＭＳ ゴシック");
        font.size = dplogviewer::kLineHeight;
        if (!font.Create())
            std::abort();
        for (int y = 0; y < kHeight; ++y)
            std::memset(buffer.GetPixelAddress(0, y), 0, kWidth);
        const std::size_t rows = kHeight / dplogviewer::kRowHeight;
        const std::size_t first = lines.size() - rows;
        for (std::size_t i = first; i < lines.size(); ++i)
            font.TextOut(buffer, dplogviewer::kLeftMargin, int(i - first) * dplogviewer::kRowHeight, lines[i]);
        benchmark::DoNotOptimize(buffer.GetPixelAddress(0, 0));
    }
}
BENCHMARK(StringVector)->Unit(benchmark::kMillisecond);

} // namespace
