#pragma once
#include <string>

namespace platform::process {

// Hands a web address or a local file (UTF-8) to the desktop's opener, with an
// argument vector and no shell; does not wait for it. False when it could not start.
bool OpenWithDesktop(const std::string& target);

} // namespace platform::process
