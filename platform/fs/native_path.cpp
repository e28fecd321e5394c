#include "platform/fs/native_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <numeric>
#include <time.h>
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

bool EntryExists(const std::string& path, struct stat& st) { return lstat(path.c_str(), &st) == 0; }

bool EntryExists(const std::string& path)
{
    struct stat st;
    return EntryExists(path, st);
}

// Keeps the names of found if candidate matches name and comes first in byte
// order.
void ConsiderMatch(std::string_view candidate, std::string_view name, bool& any, std::string& found)
{
    if (!EqualsIgnoringASCIICase(candidate, name) || (any && candidate >= found))
        return;
    found.assign(candidate);
    any = true;
}

// The names of a few folders read for a look-up, reused while the folder is
// unchanged: a start asks for several absent files of the game folder
// (optional archives, tables, debug files), and each would read it whole.
// A folder is unchanged while its identity and change time are (every new,
// removed or renamed entry sets the change time, which no caller can set
// back). Its names are kept only once the clock has left the change time
// behind (see ChangeTimeIsPast): a change in the same clock tick would not
// show. Identity alone finds a folder, so the current folder reached as "."
// shares the names read by its full path.
struct FolderNames {
    std::string path; // as it was read by; a look-up by identity ignores it
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    std::vector<std::string> names;
};

constexpr size_t kKeptFolders = 4;
std::mutex g_foldersLock;
FolderNames g_folders[kKeptFolders];
size_t g_nextFolder = 0;

bool SameFolder(const FolderNames& kept, const struct stat& st)
{
    return !kept.names.empty() && kept.device == st.st_dev && kept.inode == st.st_ino &&
        kept.changed.tv_sec == st.st_ctim.tv_sec && kept.changed.tv_nsec == st.st_ctim.tv_nsec;
}

bool IsKeptFolder(std::string_view path)
{
    std::lock_guard guard(g_foldersLock);
    for (const FolderNames& kept : g_folders)
        if (!kept.names.empty() && kept.path == path)
            return true;
    return false;
}

enum class KeptMatch { Unknown, Absent, AsWritten, OtherCase };

// Looks name up among the kept names of the folder whose lstat is given.
KeptMatch FindInKeptFolder(const struct stat& folderStat, std::string_view name, std::string& found)
{
    std::lock_guard guard(g_foldersLock);
    for (const FolderNames& kept : g_folders) {
        if (!SameFolder(kept, folderStat))
            continue;
        bool any = false;
        for (const std::string& candidate : kept.names) {
            if (candidate == name)
                return KeptMatch::AsWritten;
            ConsiderMatch(candidate, name, any, found);
        }
        return any ? KeptMatch::OtherCase : KeptMatch::Absent;
    }
    return KeptMatch::Unknown;
}

// The first name in byte order in folder that matches name ignoring ASCII
// case. Read straight into a buffer on the stack: opendir would also stat the
// folder and take a 32 KiB block from the heap for every look-up. folderStat,
// the folder's own lstat when the caller has it, lets its names be kept.
bool FindCaseInsensitive(const std::string& folder, const std::string& name, std::string& found,
                         const struct stat* folderStat = nullptr)
{
    bool any = false;
    const bool keepable = folderStat && S_ISDIR(folderStat->st_mode);
    if (keepable) {
        std::lock_guard guard(g_foldersLock);
        for (const FolderNames& kept : g_folders) {
            if (!SameFolder(kept, *folderStat))
                continue;
            for (const std::string& candidate : kept.names)
                ConsiderMatch(candidate, name, any, found);
            return any;
        }
    }
    struct timespec now {};
    const bool keep =
        keepable && clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && ChangeTimeIsPast(folderStat->st_ctim, now);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<std::string> names;
    bool complete = false;
    alignas(dirent64) char buffer[4096];
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof(buffer));
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            ConsiderMatch(entry->d_name, name, any, found);
            if (keep)
                names.emplace_back(entry->d_name);
        }
    }
    close(fd);
    if (keep && complete) {
        std::lock_guard guard(g_foldersLock);
        FolderNames& slot = g_folders[g_nextFolder];
        g_nextFolder = (g_nextFolder + 1) % kKeptFolders;
        slot.path = folder;
        slot.device = folderStat->st_dev;
        slot.inode = folderStat->st_ino;
        slot.changed = folderStat->st_ctim;
        slot.names = std::move(names);
    }
    return any;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The lstat of path's first end bytes, without a copy: the '/' at end stands
// in as the terminating NUL for the call.
bool PrefixExists(std::string& path, size_t end, struct stat& st)
{
    if (end >= path.size())
        return lstat(path.c_str(), &st) == 0;
    const char separator = path[end];
    path[end] = '\0';
    const bool exists = lstat(path.c_str(), &st) == 0;
    path[end] = separator;
    return exists;
}

// A game path split into components of its native form, before any look-up.
struct SplitPath {
    std::string native; // UTF-8, '/' between components, no trailing '/'
    bool rooted = false;
    bool trailingSeparator = false;
    size_t count = 0;
    size_t* ends = bufferedEnds; // where each component ends in native
    size_t bufferedEnds[32];
    std::vector<size_t> heapEnds;

    SplitPath() = default;
    SplitPath(const SplitPath&) = delete;
    SplitPath& operator=(const SplitPath&) = delete;
};

void Split(std::string_view gamePath, SplitPath& out)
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
    std::string& native = out.native;
    native.reserve(gamePath.size() + 8);
    if (rooted)
        native += '/';
    // Paths of more components than the buffer holds are rare enough to take the heap.
    if (const size_t most = 1 + size_t(std::count_if(gamePath.begin(), gamePath.end(), isSeparator)); most > 32) {
        out.heapEnds.resize(most);
        out.ends = out.heapEnds.data();
    }
    size_t* ends = out.ends;
    size_t count = 0;
    const auto add = [&](std::string_view part) {
        if (count > 0)
            native += '/';
        if (IsAscii(part))
            native += part;
        else
            native += text::CP932ToUTF8(part);
        ends[count++] = native.size();
    };
    size_t start = pos;
    for (size_t i = pos; i < gamePath.size();) {
        if (isSeparator(gamePath[i])) {
            if (i > start)
                add(gamePath.substr(start, i - start));
            start = ++i;
            continue;
        }
        i += text::CSjisCursor::LengthAt(gamePath, i);
    }
    out.trailingSeparator = start == gamePath.size() && count > 0;
    if (start < gamePath.size())
        add(gamePath.substr(start));
    out.rooted = rooted;
    out.count = count;
}

} // namespace

// True when every change from now on gets a later change time than
// changed. Time stamps come from the coarse real-time clock, cut to the file
// system's granularity, which divides the stamp's nanoseconds (or is
// unknown, up to two seconds, when they are 0); now, read before the folder,
// must lie at least one granule past the stamp. A folder written just
// before a run (a game folder set up by an installer or a test) is thus
// kept after a clock tick instead of a second.
bool ChangeTimeIsPast(const struct timespec& changed, const struct timespec& now)
{
    constexpr long long kSecond = 1'000'000'000;
    const long long granule = changed.tv_nsec > 0 ? std::gcd<long long>(changed.tv_nsec, kSecond) : 2 * kSecond;
    const long long stamp = static_cast<long long>(changed.tv_sec) * kSecond + changed.tv_nsec;
    const long long clock = static_cast<long long>(now.tv_sec) * kSecond + now.tv_nsec;
    return clock - granule >= stamp;
}

std::string WrittenNativePath(std::string_view gamePath)
{
    SplitPath split;
    Split(gamePath, split);
    if (split.trailingSeparator)
        split.native += '/';
    return std::move(split.native);
}

std::string ResolveNativePath(std::string_view gamePath, bool& missing, struct stat* exact)
{
    missing = false;
    if (exact)
        exact->st_mode = 0;
    SplitPath split;
    Split(gamePath, split);
    std::string& native = split.native;
    const bool rooted = split.rooted;
    const bool trailingSeparator = split.trailingSeparator;
    const size_t count = split.count;
    const size_t* ends = split.ends;
    const auto beginOf = [&](size_t k) { return k == 0 ? size_t(rooted ? 1 : 0) : ends[k - 1] + 1; };

    // The component below the deepest folder on the path whose names are kept
    // is looked for among them first (after the folder's lstat shows it
    // unchanged): an absent file or folder, of which a start asks for many,
    // then costs that lstat alone.
    for (size_t f = count > 0 ? count - 1 : 0; f-- > 0 && !trailingSeparator;) {
        const size_t folderEnd = ends[f];
        if (!IsKeptFolder(std::string_view(native).substr(0, folderEnd)))
            continue;
        const std::string_view name = std::string_view(native).substr(beginOf(f + 1), ends[f + 1] - beginOf(f + 1));
        struct stat folderStat;
        std::string found;
        if (name != "." && name != ".." && PrefixExists(native, folderEnd, folderStat) && S_ISDIR(folderStat.st_mode)) {
            const KeptMatch match = FindInKeptFolder(folderStat, name, found);
            if (match == KeptMatch::Absent) {
                missing = true;
                return native;
            }
            if (match == KeptMatch::OtherCase && f + 2 == count) {
                native.resize(folderEnd + 1);
                return native + found;
            }
            // Present as written: only a caller that wants its lstat needs one more.
            if (match == KeptMatch::AsWritten && f + 2 == count && !exact)
                return native;
        }
        break;
    }

    // The common case, every component present as written, costs one lookup,
    // and a missing file in a present folder two: a path that resolves needs
    // each folder on it to exist, so the longest prefix that resolves is kept
    // as written and only the rest is looked up a component at a time.
    size_t known = count;
    struct stat knownStat {};
    bool haveKnownStat = false;
    while (known > 0) {
        if (PrefixExists(native, ends[known - 1], knownStat)) {
            haveKnownStat = true;
            break;
        }
        --known;
    }
    if (known == count) {
        if (exact && haveKnownStat && !trailingSeparator)
            *exact = knownStat;
        if (trailingSeparator)
            native += '/';
        return native;
    }
    const std::string written = native;
    native.resize(known > 0 ? ends[known - 1] : (rooted ? 1 : 0));
    bool resolving = true;
    for (size_t k = known; k < count; ++k) {
        std::string name = written.substr(beginOf(k), ends[k] - beginOf(k));
        const std::string folder = native;
        if (k > 0)
            native += '/';
        // The search above already found the first of these missing as written.
        if (resolving && name != "." && name != ".." && (k == known || !EntryExists(native + name))) {
            std::string found;
            // A relative path with nothing of it present is searched in the current folder.
            if (k == 0 && !rooted && !haveKnownStat)
                haveKnownStat = lstat(".", &knownStat) == 0;
            if (FindCaseInsensitive(folder, name, found, k == known && haveKnownStat ? &knownStat : nullptr))
                name = found;
            else
                resolving = false;
        }
        native += name;
    }
    if (trailingSeparator)
        native += '/';
    missing = !resolving;
    return native;
}

std::string ToNativePath(std::string_view gamePath)
{
    bool missing = false;
    return ResolveNativePath(gamePath, missing);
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
