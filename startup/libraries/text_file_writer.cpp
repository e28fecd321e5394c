#include "startup/libraries/text_file_writer.h"
#include "base/component/component_slot.h"

namespace {
CComponentSlot<textfilewriter::CTextFileWriter, SlotRelease::Delete> g_slot("TextFileWriter");
}

void DeleteTextFileWriter() { g_slot.Reset(); }

textfilewriter::CTextFileWriter* GetTextFileWriter() { return g_slot.Get(); }

// No function is served until the library is built, so no writer is made yet.
bool CallTextFileWriterFunction(int, std::intptr_t*, std::intptr_t*) { return false; }
