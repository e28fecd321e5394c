#pragma once
#include <string_view>

namespace platform::fs {

// Matches a file name against a pattern of the system's folder search, both
// Shift-JIS: '*' is any run of characters, '?' one character (two-byte
// characters count as one), ASCII letters ignore case. A pattern ending in
// ".*" also matches names without a dot ("*.*" matches everything) and one
// ending in "." matches names without one, as games expect of their searches.
bool MatchWildcard(std::string_view pattern, std::string_view name);

} // namespace platform::fs
