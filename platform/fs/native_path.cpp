#include "platform/fs/native_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "platform/text/sjis.h"
#include "platform/text/sjis_cursor.h"

namespace platform::fs {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char FoldASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldASCII(a[i]) != FoldASCII(b[i]))
            return false;
    return true;
}

bool EntryExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The first name in byte order in folder that matches name ignoring ASCII case.
bool FindCaseInsensitive(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        if (!EqualsIgnoringASCIICase(candidate, name))
            continue;
        if (!any || candidate < found) {
            found.assign(candidate);
            any = true;
        }
    }
    closedir(dir);
    return any;
}

} // namespace

std::string ToNativePath(std::string_view gamePath)
{
    size_t pos = 0;
    bool rooted = false;
    if (gamePath.size() >= 2 && IsDriveLetter(gamePath[0]) && gamePath[1] == ':') {
        rooted = true;
        pos = 2;
    }

    // Split at single-byte separators only.
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (pos < gamePath.size() && isSeparator(gamePath[pos]))
        rooted = true;
    std::vector<std::string_view> parts;
    size_t start = pos;
    for (size_t i = pos; i < gamePath.size();) {
        if (isSeparator(gamePath[i])) {
            if (i > start)
                parts.push_back(gamePath.substr(start, i - start));
            start = ++i;
            continue;
        }
        i += text::CSjisCursor::LengthAt(gamePath, i);
    }
    const bool trailingSeparator = start == gamePath.size() && !parts.empty();
    if (start < gamePath.size())
        parts.push_back(gamePath.substr(start));

    std::string native = rooted ? "/" : "";
    bool resolving = true;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string name = text::CP932ToUTF8(parts[k]);
        const std::string folder = native;
        if (k > 0)
            native += '/';
        if (resolving && name != "." && name != ".." && !EntryExists(native + name)) {
            std::string found;
            if (FindCaseInsensitive(folder, name, found))
                name = found;
            else
                resolving = false;
        }
        native += name;
    }
    if (trailingSeparator && !parts.empty())
        native += '/';
    return native;
}

std::string FromNativePath(std::string_view nativePath)
{
    std::string game = text::UTF8ToCP932(nativePath);
    for (char& c : game)
        if (c == '/')
            c = '\\';
    return game;
}

} // namespace platform::fs
