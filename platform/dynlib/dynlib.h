#pragma once
#include <string>

// Shared objects loaded by absolute path only: no library search path is
// ever consulted, so a game folder cannot be shadowed by the environment.
namespace platform::dynlib {

using Module = void*;

// Loads the shared object at an absolute POSIX path; null on failure (also for a relative path).
Module Open(const std::string& nativePath);
void Close(Module module);
void* Symbol(Module module, const char* name);

// Modules opened through Open, found by file name without folder and
// extension (ASCII case ignored), the way a loaded module is looked up by name.
Module FindLoaded(const std::string& name);

// The reason of the last failure, for developer output.
std::string LastError();

} // namespace platform::dynlib
