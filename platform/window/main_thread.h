#pragma once
#include <functional>

// Work other threads hand to the main thread, which owns the windows and
// their GL contexts (a box asked by a worker), and waits for its end.
namespace platform::window {

// Whether the caller is the process's first thread.
bool IsMainThread();

// Runs call on the main thread and answers whether it ran: at once on the
// main thread; from another thread when the main thread next takes a message
// (PeekMessage) or serves such calls while it waits for a thread. While the
// main thread serves no more (StopServingMainThreadCalls) it answers false at
// once without running the call. An exception out of the call comes out here.
bool CallOnMainThread(const std::function<void()>& call);

// Runs the calls other threads are waiting on, in the order they came; does
// nothing off the main thread. Every place where the main thread waits for
// another thread calls it while it waits, so that a thread waiting on a call
// of its own never waits on the main thread waiting on it. Never throws: a
// call's exception goes to the thread that handed it over.
void ServeMainThreadCalls();

// The main thread serves handed calls no more (its window is gone or closing,
// its loop has ended): the calls waiting and those asked from now on are
// answered at once as not run. Resume serves them again (a new window).
void StopServingMainThreadCalls();
void ResumeServingMainThreadCalls();

} // namespace platform::window
