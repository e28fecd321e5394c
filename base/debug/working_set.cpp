/*
 * Shifting right by 20 divides by 1,048,576 and drops the remainder: 157,810,688 bytes (150.5 MB)
 * give 150.
 */
#include "base/debug/working_set.h"

#include "platform/process/memory_usage.h"

std::uint32_t GetWorkingSetMB() { return static_cast<std::uint32_t>(platform::process::GetResidentBytes() >> 20); }
