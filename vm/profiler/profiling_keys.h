#pragma once

namespace kelp3vm {

// The keyboard state the profiling key combination is read from: whether a
// virtual key is held down now. Without an installed query no key is held.
using KeyHeldQuery = bool (*)(int virtualKey);
void SetKeyHeldQuery(KeyHeldQuery query);
bool IsKeyHeld(int virtualKey);

// Both keys of the profiling combination are held.
bool ProfilingKeysHeld();

} // namespace kelp3vm
