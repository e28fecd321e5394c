#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "devtools/debugger/kit/log_text.h"
#include "platform/clock/clock.h"

namespace crayfish {

// The script's log: never empty, its last line the current one that text is
// appended to, and the longest line seen since the last clearing.
class CLogList {
public:
    CLogList() { log_.lines.emplace_back(); }

    // Bytes go to the current line; every line feed starts a new one.
    void AddText(const char* text) { log_.Append(text); }
    // One empty line again, the longest length 0.
    void Clear()
    {
        log_.Clear();
        log_.lines.emplace_back();
    }
    // Every line followed by "\r\n", replacing the file whole.
    bool SaveToFile(const std::string& path) const;

    const std::vector<std::string>& GetLines() const { return log_.lines; }
    std::size_t GetLineCount() const { return log_.lines.size(); }
    std::size_t GetLongest() const { return log_.widest; }

private:
    logtext::CLogLines log_;
};

// The save dialog's first file name: "Log<year>年<month>月<day>日<hour>時<minute>分.txt" (Shift-JIS).
std::string MakeLogFileName(const platform::clock::LocalTime& time);

} // namespace crayfish
