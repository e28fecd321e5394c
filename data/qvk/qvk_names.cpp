/*
 * Turns entry names into look-up keys and archive names into full paths. Names are walked by
 * Shift-JIS character, because the second byte of a two-byte character can equal '\' or an ASCII
 * letter.
 */
#include "data/qvk/qvk_names.h"

#include "base/common/path.h"
#include "base/filesystem/base_folder.h"
#include "platform/text/sjis_cursor.h"

namespace qvkfactory {

std::string NormalizeEntryName(const std::string& name)
{
    // The extension is cut before '/' becomes '\', so a '/' does not end the search for the dot.
    std::size_t dot = std::string::npos;
    for (platform::text::CSjisCursor c(name); !c.AtEnd(); c.Next()) {
        if (c.IsDoubleByte())
            continue;
        // A backslash forgets an earlier dot, so "v1.2\bg" keeps its dot, while "Ev.01.png" loses
        // only ".png".
        if (c.Byte() == '.')
            dot = c.Offset();
        else if (c.Byte() == '\\')
            dot = std::string::npos;
    }
    std::string key = dot == std::string::npos ? name : name.substr(0, dot);
    for (platform::text::CSjisCursor c(key); !c.AtEnd(); c.Next()) {
        const char b = c.Byte();
        if (c.IsDoubleByte())
            continue;
        if (b >= 'A' && b <= 'Z')
            key[c.Offset()] = static_cast<char>(b - 'A' + 'a');
        else if (b == '/')
            key[c.Offset()] = '\\';
    }
    return key;
}

std::string MakeArchivePath(const std::string& name)
{
    // Removing and re-adding the backslash leaves one separator either way.
    return common::AddBackslashIfMissing(common::RemoveTrailingBackslash(filesystem::GetBaseFolder())) +
        common::RemoveExtension(name) + ".qvk";
}

} // namespace qvkfactory
