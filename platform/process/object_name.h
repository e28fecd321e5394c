#pragma once
#include <string>

namespace platform::process {

// A named system object's name (Shift-JIS) as a file-name-safe ASCII word:
// after conversion to UTF-8, [A-Za-z0-9._-] are kept and every other byte
// becomes '_'. When anything was replaced, or the name was cut to its
// length limit, "~" and a hash of the original bytes follow, so that distinct
// names stay distinct ('~' never survives from a name itself).
std::string SanitiseObjectName(const std::string& cp932Name);

// The per-user folder of run-time objects: $XDG_RUNTIME_DIR when set and
// absolute, else /tmp/tobinrun-<uid>, created with mode 0700. Empty when the
// folder cannot be made or is not a private folder of this user.
std::string RuntimeDirectory();

} // namespace platform::process
