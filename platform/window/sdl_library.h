#pragma once

// The display library is mapped at the first SDL call, not when the process
// starts: a run without a display never loads it (nor the ~50 libraries it
// pulls in). Platform-internal; engine code never includes this header.
namespace platform::window {

// Maps the library once; false, after a message on standard error, when it
// cannot be loaded. Calling an SDL function then ends the process, so every
// entry into a display path asks here first.
bool LoadSdlLibrary();

// Whether the library is mapped, without mapping it: nothing of SDL (a
// started subsystem, a window) can exist before it is.
bool IsSdlLibraryLoaded();

// Test seam: calls of the named SDL function go to `replacement` (null: back to
// the library's on the next call); `previous` receives what they went to. False
// for a function the program does not call.
bool ReplaceSdlFunctionForTesting(const char* name, void* replacement, void** previous);

} // namespace platform::window
