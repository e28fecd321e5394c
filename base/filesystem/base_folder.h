#pragma once
#include <string>

// The program's base folder (game form), set once by the entry point.
namespace filesystem {

void SetBaseFolder(const std::string& folder);
std::string GetBaseFolder();

} // namespace filesystem
