#include "devtools/debugger/kit/log_text.h"

#include <algorithm>
#include <cstring>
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
    const char* part = text;  // where the current part starts
    const char* known = text; // a character's start, at or before the next line feed
    for (const char* feed = std::strchr(text, '\n'); feed; feed = std::strchr(feed + 1, '\n')) {
        // A line feed is a character of its own unless a lead byte before it
        // takes it as its second byte; only then is the text stepped through.
        if (feed > text && platform::text::IsSjisLeadByte(static_cast<unsigned char>(feed[-1]))) {
            platform::text::CSjisCursor c(std::string_view(known, std::size_t(feed - known) + 1));
            while (c.Pointer() < feed)
                c.Next();
            known = c.Pointer();
            if (known != feed)
                continue; // the second byte of a pair
        }
        AppendPart(*this, part, feed);
        lines.emplace_back();
        part = known = feed + 1;
    }
    if (*part)
        AppendPart(*this, part, part + std::strlen(part));
}

} // namespace logtext
