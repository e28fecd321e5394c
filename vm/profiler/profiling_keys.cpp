/*
 * Answers whether two fixed virtual keys are held at once by asking an installed callback key by
 * key.
 */
#include "vm/profiler/profiling_keys.h"

namespace kelp3vm {

namespace {
KeyHeldQuery g_query = nullptr;
constexpr int kFirstKey = 0xBA;
constexpr int kSecondKey = 0xBB;
} // namespace

void SetKeyHeldQuery(KeyHeldQuery query) { g_query = query; }

bool IsKeyHeld(int virtualKey) { return g_query && g_query(virtualKey); }

bool ProfilingKeysHeld() { return IsKeyHeld(kFirstKey) && IsKeyHeld(kSecondKey); }

} // namespace kelp3vm
