// Feeds arbitrary bytes to both log windows as texts (split at NUL bytes,
// each in a buffer of its own size), holds the lines to a plain walk of the
// characters, then copies a selection of the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/debugger/crayfish/log_list.h"
#include "devtools/kit/cell_text.h"
#include "devtools/debugger/logviewer/log_wnd.h"
#include "platform/text/sjis_cursor.h"

namespace {

// The lines a plain walk of every character makes, to hold the page's walk to.
void Walk(std::vector<std::string>& lines, const char* text)
{
    for (auto c = platform::text::CSjisCursor::UntilNul(text); !c.AtEnd(); c.Next()) {
        if (lines.empty())
            lines.emplace_back();
        if (!c.IsDoubleByte() && c.Byte() == '\n')
            lines.emplace_back();
        else
            lines.back().append(c.Char());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dplogviewer::CLogWnd page("page", "");
    crayfish::CLogList log;
    std::vector<std::string> walked;
    std::size_t bytes = 0;
    for (std::size_t start = 0; start < size;) {
        std::size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        std::vector<char> text(data + start, data + end);
        text.push_back('\0');
        page.AddText(text.data());
        log.AddText(text.data());
        Walk(walked, text.data());
        bytes += end - start;
        start = end + 1;
    }
    // Every byte lands in a line, and the lists agree but for the list's first line.
    std::size_t kept = 0;
    for (const std::string& line : page.GetLines())
        kept += line.size();
    if (kept + (page.GetLines().empty() ? 0 : page.GetLines().size() - 1) != bytes)
        __builtin_trap();
    if (!page.GetLines().empty() && page.GetLines() != log.GetLines())
        __builtin_trap();
    if (page.GetLines() != walked)
        __builtin_trap();

    page.SetClientSize(200, 100);
    page.OnLButtonDown(size % 200, 3);
    page.OnMouseMove(int(size * 7 % 200), 90);
    page.OnLButtonUp();
    static_cast<void>(page.GetCopyText());
    for (const std::string& line : page.GetLines())
        static_cast<void>(devkit::TextDisplayWidth(line));
    return 0;
}
