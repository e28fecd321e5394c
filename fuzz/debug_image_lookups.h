#pragma once
// What the debugger asks of a debug image once it is read, for the fuzz
// targets that read one: every lookup, and what its window makes of the tables.
#include <cstddef>
#include <cstdint>

#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/row_pane.h"
#include "devtools/debugger/analysis/source_view.h"
#include "devtools/debugger/analysis/workspace.h"

inline void AskEveryLookup(const dpanalysis::CDebugImage& image, dpanalysis::CSourceFileTable& files,
                           std::size_t inputSize)
{
    for (std::uint32_t offset : {0u, 6u, 64u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        image.FindSourcePosition(offset);
    for (int file = -1; file <= static_cast<int>(image.AddressMaps().size()); ++file)
        for (int line : {-1, 0, 1, 7})
            if (std::uint32_t offset = 0; image.LineToCodeOffset(line, file, offset))
                image.FindSourcePosition(offset);
    // A source's lines never hold more than its bytes (the stream inflates at most 1032 to 1).
    std::size_t bytes = 0;
    for (const dpanalysis::CTextMemory& text : image.Texts())
        for (int line = 0; line < text.LineCount(); ++line)
            bytes += text.Line(line).size();
    if (bytes > inputSize * 1032)
        __builtin_trap();
    for (int i = -1; i <= files.Count(); ++i)
        files.FindSourceFile(files.GetSourceFileName(i));
    for (const dpanalysis::CTextMemory& text : image.Texts())
        dpanalysis::FindCommentAreas(text.Unsplit());
    for (const dpanalysis::SFunctionInfo& function : image.Functions()) {
        dpanalysis::StackDisplayName(function.name);
        dpanalysis::WorkspaceLabel(function);
    }
    dpanalysis::BuildFunctionTree(image.Functions());
    dpanalysis::BuildMethodTree(image.Structs());
    dpanalysis::FileListRows(files);
}
