/*
 * Gathers the log's lines into one byte buffer, written out in a single call, and builds the
 * time-stamped name proposed for that file.
 */
#include "devtools/debugger/crayfish/log_list.h"

#include "base/common/format.h"
#include "base/filesystem/file_ops.h"
#include "platform/text/sjis.h"

namespace crayfish {

bool CLogList::SaveToFile(const std::string& path) const
{
    std::vector<unsigned char> bytes;
    // The line "ab" becomes the four bytes a, b, CR, LF; an empty line leaves just CR and LF.
    for (const std::string& line : log_.lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    return filesystem::WriteBufferToFile(bytes, path);
}

std::string MakeLogFileName(const platform::clock::LocalTime& time)
{
    char name[128];
    common::FormatBounded(name, sizeof name, platform::text::Sjis("Log%04d年%02d月%02d日%02d時%02d分.txt"), time.year,
                          time.month, time.day, time.hour, time.minute);
    return name;
}

} // namespace crayfish
