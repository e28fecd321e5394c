/*
 * Splits, joins and checks paths by scanning them forward, one Shift-JIS character at a time. The
 * Find helpers return the byte index of a separator or dot, or npos, and the public functions cut
 * the string there. The scan has to start at the front because a byte's role as a whole character
 * or a second half depends on the bytes before it.
 */
#include "base/common/path.h"

#include "platform/text/sjis_cursor.h"

namespace common {
namespace {

constexpr size_t npos = std::string::npos;

// Calls visit(index, byte) for every one-byte character, skipping the second
// byte of every two-byte character whatever its value.
template <class Visit>
void ForEachSingleByte(const std::string& s, Visit visit)
{
    // The second byte of a two-byte character can equal '\': in 0x95 0x5C the 0x5C belongs to the
    // character, and a plain byte search would split it.
    for (platform::text::CSjisCursor c(s); !c.AtEnd(); c.Next()) {
        if (!c.IsDoubleByte())
            visit(c.Offset(), c.Byte());
    }
}

size_t FindLastBackslash(const std::string& s)
{
    size_t found = npos;
    ForEachSingleByte(s, [&](size_t i, char c) {
        if (c == '\\')
            found = i;
    });
    return found;
}

size_t FindFirstBackslash(const std::string& s)
{
    size_t found = npos;
    ForEachSingleByte(s, [&](size_t i, char c) {
        if (c == '\\' && found == npos)
            found = i;
    });
    return found;
}

// The last '.' with no '\' after it.
size_t FindExtensionDot(const std::string& s)
{
    // A '\' resets the result, so a dot in a folder name does not count: "a.b\c" gives npos, while
    // "a.tar.gz" gives 6 less 1, the index 5 of the last dot.
    size_t found = npos;
    ForEachSingleByte(s, [&](size_t i, char c) {
        if (c == '.')
            found = i;
        else if (c == '\\')
            found = npos;
    });
    return found;
}

} // namespace

bool EndsWithBackslash(const std::string& path)
{
    // Only a final backslash byte needs the scan that tells a separator from a trail byte.
    if (path.empty() || path.back() != '\\')
        return false;
    bool last = false;
    // Overwritten for each character, so the value left is that of the final one.
    for (platform::text::CSjisCursor c(path); !c.AtEnd(); c.Next())
        last = !c.IsDoubleByte() && c.Byte() == '\\';
    return last;
}

bool StaysInsideFolder(std::string_view name)
{
    std::size_t start = 0; // of the current step
    // The loop has no end condition because the end of the name closes the last step too; that is
    // how a trailing ".." gets checked.
    for (platform::text::CSjisCursor c(name);; c.Next()) {
        const bool end = c.AtEnd();
        // A second byte 0x5C is no separator.
        if (!end && c.IsDoubleByte())
            continue;
        const char b = end ? '\0' : c.Byte();
        if (b == ':')
            return false; // a drive
        if (!end && b != '\\' && b != '/')
            continue;
        const std::string_view step = name.substr(start, c.Offset() - start);
        // Only a separator at index 0 makes a root, so the empty step in "a\\b" passes, as does an
        // empty name. Any ".." is refused, even in "a\..\b", which would not leave the folder.
        if ((step.empty() && start == 0 && !end) || step == "..")
            return false; // a root, or a step up
        if (end)
            return true;
        start = c.Offset() + 1;
    }
}

std::string GetLowerCaseExtension(const std::string& path)
{
    const size_t dot = FindExtensionDot(path);
    // A path without an extension and one ending in a dot both give an empty string.
    return dot == npos ? std::string() : ToLowerASCII(path.substr(dot + 1));
}

std::string RemoveExtension(const std::string& path)
{
    const size_t dot = FindExtensionDot(path);
    return dot == npos ? path : path.substr(0, dot);
}

std::string ChangeExtension(const std::string& path, const std::string& extension)
{
    // The extension is appended as given and must bring its own dot: "a.txt" with ".bin" becomes
    // "a.bin".
    return RemoveExtension(path) + extension;
}

std::string GetFolderPart(const std::string& path)
{
    const size_t slash = FindLastBackslash(path);
    return slash == npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetFolderPartWithoutBackslash(const std::string& path)
{
    return RemoveTrailingBackslash(GetFolderPart(path));
}

std::string GetFileNamePart(const std::string& path)
{
    const size_t slash = FindLastBackslash(path);
    return slash == npos ? path : path.substr(slash + 1);
}

std::string GetFirstFolderName(const std::string& path)
{
    const size_t slash = FindFirstBackslash(path);
    return slash == npos ? std::string() : path.substr(0, slash);
}

std::string GetPathAfterFirstFolder(const std::string& path)
{
    const size_t slash = FindFirstBackslash(path);
    return slash == npos ? path : path.substr(slash + 1);
}

// An empty path does not end with a backslash, so it becomes "\".
std::string AddBackslashIfMissing(const std::string& path) { return EndsWithBackslash(path) ? path : path + '\\'; }

std::string RemoveTrailingBackslash(const std::string& path)
{
    return EndsWithBackslash(path) ? path.substr(0, path.size() - 1) : path;
}

std::string ToLowerASCII(const std::string& text)
{
    std::string lower = text;
    ForEachSingleByte(lower, [&](size_t i, char c) {
        // Second bytes must be left alone: 0x41 in 0x83 0x41 looks like 'A', and changing it would
        // produce another character. The length stays the same, so writing during the scan is
        // possible.
        if (c >= 'A' && c <= 'Z')
            lower[i] = static_cast<char>(c - 'A' + 'a');
    });
    return lower;
}

} // namespace common
