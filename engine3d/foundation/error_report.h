#pragma once
#include <thread>

// The 3D engine's one reporter. A message raised on the main thread while no
// scene builds or draws is shown at once; any other (worker thread, model
// build, view build or draw) is queued, so that no box opens off the main
// thread or inside a Direct3D scene, and all queued texts are shown together
// in one box by the next flush. Texts are Shift-JIS.
namespace sealengine {

// Formats into 16,384 bytes (a longer text is cut on a whole character),
// then shows or queues the text. Always false, so that a caller can answer
// it as its own failure.
bool ReportSealEngineError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows every queued text in order, each followed by "\n", in one box and
// empties the queue; nothing when it is empty. Called on the main thread
// after every model build and after a failed view build or draw.
void FlushSealEngineErrors();

// The thread that may show boxes; set by every engine core's Init. Until it is
// set every message is queued.
void SetSealEngineMainThread(std::thread::id id);
// Cleared while a model build, view build or view draw runs; set otherwise.
void SetSealEngineShowNow(bool showNow);
bool GetSealEngineShowNow();

} // namespace sealengine
