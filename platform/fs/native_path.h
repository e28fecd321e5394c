#pragma once
#include <sys/stat.h>

#include <string>
#include <string_view>

// Game paths and the operating system's paths.
//
// A game path is Shift-JIS (CP932) text. Its mapping to a POSIX path:
// - '\' and '/' both separate components (a 0x5C trail byte of a two-byte
//   character is not a separator); repeated separators count as one.
// - A drive prefix "X:" (any letter) stands for the root: "C:\a" is "/a".
// - A leading separator makes the path rooted: "\a\b" is "/a/b".
// - Anything else is relative to the process's current directory.
// - Component names are converted CP932 -> UTF-8.
// - Each component is looked up case-insensitively (ASCII letters only) when
//   the exact name is missing: an exact match wins, otherwise the first
//   case-insensitive match in byte order. Once a component is missing, the
//   rest is kept as written (so new files get the names the game gives).
// The way back turns "/a/b" into "\a\b" and converts UTF-8 -> CP932.
namespace platform::fs {

std::string ToNativePath(std::string_view gamePath);
// The same, and whether the lookup already showed that no such entry exists
// (a component matched no name, in any letter case). exact, when given,
// receives the entry's lstat when it exists as written and the path has no
// trailing separator; its st_mode is 0 otherwise.
std::string ResolveNativePath(std::string_view gamePath, bool& missing, struct stat* exact = nullptr);
// The path's native form as written, with no look-up: an open or removal
// tries it first and looks the letter case up only when it names nothing.
std::string WrittenNativePath(std::string_view gamePath);
std::string FromNativePath(std::string_view nativePath);
// True when every change of an entry from now on gets a later change time
// than changed (now read before the entry's stat): a stat matching it then
// shows the entry unchanged.
bool ChangeTimeIsPast(const struct timespec& changed, const struct timespec& now);

} // namespace platform::fs
