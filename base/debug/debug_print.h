#pragma once

// Developer output (Shift-JIS, bounded to 16383 bytes): to the development
// environment's window, to standard error and to the log viewer's window.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Hands the text to the development environment named by the command line,
// through the shared memory "KelpxVMOutput"; nothing without one.
void SendToDebuggerWindow(const char* text);

// The log viewer's receiver of every DebugPrint text; null for none.
using DebugLogSink = void (*)(const char* text);
void SetDebugLogSink(DebugLogSink sink);
