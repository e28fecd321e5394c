#include "devtools/debugger/log_text.h"

#include <algorithm>

#include "platform/text/sjis_cursor.h"

namespace logtext {

namespace {

void AppendPart(CLogLines& log, const char* begin, const char* end)
{
    if (log.lines.empty())
        log.lines.emplace_back();
    std::string& line = log.lines.back();
    line.append(begin, end);
    log.widest = std::max(log.widest, line.size());
}

} // namespace

void CLogLines::Append(const char* text)
{
    if (!text)
        return;
    // A run is appended where it lies, however long: nothing is gathered in
    // a buffer of its own, so no length of run can overflow one.
    const char* part = text;
    auto c = platform::text::CSjisCursor::UntilNul(text);
    for (; !c.AtEnd(); c.Next()) {
        if (c.Byte() != '\n' || c.IsDoubleByte())
            continue;
        AppendPart(*this, part, c.Pointer());
        lines.emplace_back();
        part = c.Pointer() + 1;
    }
    if (c.Pointer() != part)
        AppendPart(*this, part, c.Pointer());
}

} // namespace logtext
