#include "base/debug/cpu_features.h"

#if defined(__x86_64__)

// Every x86-64 processor has all three. Asking CPUID would cost a trap to the
// hypervisor (microseconds each) on a virtual machine, at every start.
bool HasMMX() { return true; }
bool HasSSE() { return true; }
bool HasSSE2() { return true; }

#else

#if defined(__i386__)
#include <cpuid.h>
#endif

namespace {
bool HasLeaf1EdxBit(int bit)
{
#if defined(__i386__)
    // __get_cpuid_max checks the EFLAGS ID bit on 32-bit processors first.
    if (__get_cpuid_max(0, nullptr) == 0)
        return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (edx >> bit) & 1u;
#else
    (void)bit;
    return false;
#endif
}
} // namespace

bool HasMMX() { return HasLeaf1EdxBit(23); }
bool HasSSE() { return HasLeaf1EdxBit(25); }
bool HasSSE2() { return HasLeaf1EdxBit(26); }

#endif
