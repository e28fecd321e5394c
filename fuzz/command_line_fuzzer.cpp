// Cuts arbitrary bytes as a command line and checks what the cut promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include "startup/cmd_line_cutter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    kelp0::CCmdLineCutter cutter;
    const bool ok = cutter.Cut(line);
    if (!ok && !cutter.GetPairs().empty())
        __builtin_trap();
    std::size_t bytes = 0;
    for (const auto& [name, value] : cutter.GetPairs()) {
        if (name.size() > 1)
            __builtin_trap();
        bytes += name.size() + value.size();
    }
    // Values are copied out of the line, never invented.
    if (bytes > size)
        __builtin_trap();
    return 0;
}
