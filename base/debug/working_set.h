#pragma once
#include <cstdint>

// The process's working set (resident memory) in whole megabytes; 0 when unknown.
std::uint32_t GetWorkingSetMB();
