#pragma once
// From the debugger to files outside the run-time: the development
// environment opens a source at a line, and the sources are written out.
#include <functional>
#include <string>

class IIDEWnd;

namespace dpanalysis {

class CDebugImage;
struct SDebuggerState;

// The environment's window message that names the line; the file's name waits
// in the shared memory "KelpxOpenSourceFile" while the message is handled.
inline constexpr unsigned kOpenSourceMessage = 0x0401; // WM_USER + 1

// Sends the link target (file and line of the state) to the environment;
// silently nothing without a window, a valid file or the shared memory.
void OpenSourceInEnvironment(IIDEWnd* environment, const SDebuggerState& state);

// Writes every source, in order, below the folder that choose gives (false:
// cancelled, and the export fails), keeping each name's folders. A name that
// would leave the folder fails the export at that file.
bool ExportSources(const CDebugImage& image, const std::function<bool(std::string& folder)>& choose);

} // namespace dpanalysis
