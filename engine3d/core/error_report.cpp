/*
 * Formats the 3D engine's error messages and prints each one at once, so the flush, main-thread
 * and show-now calls have nothing to do.
 */
#include "engine3d/core/error_report.h"

#include <cstdarg>
#include <cstdio>

#include "base/debug/debug_print.h"

namespace sealengine {

bool ReportSealEngineError(const char* format, ...)
{
    char text[16384];
    va_list args;
    va_start(args, format);
    // Text past 16383 characters is cut, leaving room for the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Printed through "%s" so that percent signs in the finished text are not read as formats
    // again.
    DebugPrint("%s", text);
    return false;
}

void FlushSealEngineErrors() {}

void SetSealEngineMainThread(std::thread::id) {}

void SetSealEngineShowNow(bool) {}

} // namespace sealengine
