#include "devtools/debugger/log_text.h"

#include <algorithm>
#include <string_view>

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
    const std::string_view all(text);
    std::size_t part = 0;  // where the current part starts
    std::size_t known = 0; // a character's start, at or before the next line feed
    for (std::size_t feed = all.find('\n'); feed != std::string_view::npos; feed = all.find('\n', feed + 1)) {
        // A line feed is a character of its own unless a lead byte before it
        // takes it as its second byte; only then is the text stepped through.
        if (feed > 0 && platform::text::IsSjisLeadByte(static_cast<unsigned char>(all[feed - 1]))) {
            platform::text::CSjisCursor c(all, known);
            while (c.Offset() < feed)
                c.Next();
            known = c.Offset();
            if (known != feed)
                continue; // the second byte of a pair
        }
        AppendPart(*this, text + part, text + feed);
        lines.emplace_back();
        part = known = feed + 1;
    }
    if (part < all.size())
        AppendPart(*this, text + part, text + all.size());
}

} // namespace logtext
