#pragma once
#include <cstdint>

namespace platform::process {

// Resident set size of this process in bytes (VmRSS); 0 when unknown.
std::uint64_t GetResidentBytes();

// From here on the process keeps the memory it frees (up to hundreds of
// megabytes) instead of handing it back at once: a game frees and loads large
// models and pictures scene after scene, and memory handed back must be
// faulted in page by page again at the next load.
void KeepFreedMemory();

} // namespace platform::process
