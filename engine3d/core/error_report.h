#pragma once
#include <thread>

namespace sealengine {

// The 3D engine's one reporter: printf-style, always false, so that a caller
// can return it as its own failure.
bool ReportSealEngineError(const char* format, ...);
// Shows every message queued since the last flush.
void FlushSealEngineErrors();
// The thread whose messages may be shown at once.
void SetSealEngineMainThread(std::thread::id id);
// False while a model build, view build or view draw runs: messages wait.
void SetSealEngineShowNow(bool show);

} // namespace sealengine
