#pragma once
#include <thread>

namespace sealengine {

// Device objects are made, filled, used and released on one thread: the one
// that initialised the first scene. The worker thread never touches them.
void SetDeviceThread(std::thread::id id);
// True on that thread, or while none is recorded. Elsewhere it reports what
// was attempted, stops a debug build and answers false.
bool CheckDeviceThread(const char* what);

} // namespace sealengine
