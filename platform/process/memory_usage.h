#pragma once
#include <cstdint>

namespace platform::process {

// Resident set size of this process in bytes (VmRSS); 0 when unknown.
std::uint64_t GetResidentBytes();

} // namespace platform::process
