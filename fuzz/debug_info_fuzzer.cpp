// Reads arbitrary bytes as a debug-information file, then asks every lookup.
#include <cstddef>
#include <cstdint>

#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/dp_frame.h"
#include "devtools/debugger/analysis/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dpanalysis::CDebugImage image;
    dpanalysis::CSourceFileTable files;
    image.Load(data, size, files);
    for (std::uint32_t offset : {0u, 6u, 64u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        image.FindSourcePosition(offset);
    for (int file = -1; file <= static_cast<int>(image.AddressMaps().size()); ++file)
        for (int line : {-1, 0, 1, 7})
            if (std::uint32_t offset = 0; image.LineToCodeOffset(line, file, offset))
                image.FindSourcePosition(offset);
    std::size_t bytes = 0;
    for (const dpanalysis::CTextMemory& text : image.Texts())
        for (int line = 0; line < text.LineCount(); ++line)
            bytes += text.Line(line).size();
    if (bytes > size * 1032)
        __builtin_trap();
    for (int i = -1; i <= files.Count(); ++i)
        files.FindSourceFile(files.GetSourceFileName(i));
    // What the debugger's window makes of the same tables.
    for (const dpanalysis::CTextMemory& text : image.Texts())
        dpanalysis::FindCommentAreas(text.Unsplit());
    for (const dpanalysis::SFunctionInfo& function : image.Functions()) {
        dpanalysis::StackDisplayName(function.name);
        dpanalysis::WorkspaceLabel(function);
    }
    dpanalysis::BuildFunctionTree(image.Functions());
    dpanalysis::BuildMethodTree(image.Structs());
    dpanalysis::FileListRows(files);
    return 0;
}
