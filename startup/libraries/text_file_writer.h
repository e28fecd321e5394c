#pragma once
#include <cstdint>

namespace textfilewriter {

// The TextFileWriter library's one writer; made by the library's first open.
class CTextFileWriter {};

} // namespace textfilewriter

// Deletes the writer, when one exists, and clears its slot.
void DeleteTextFileWriter();
// The writer, or null while none was made.
textfilewriter::CTextFileWriter* GetTextFileWriter();
// Script library "TextFileWriter".
bool CallTextFileWriterFunction(int function, std::intptr_t* args, std::intptr_t* result);
