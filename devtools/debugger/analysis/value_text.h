#pragma once
// The texts of the source view's value pop-ups: a variable or constant that
// the debug information places in a source, read from the machine as it is now.
#include <cstdint>
#include <string>

#include "devtools/debugger/analysis/debug_info.h"
#include "devtools/debugger/analysis/debug_vm.h"

namespace dpanalysis {

// The whole pop-up: prefix by kind, type name, name, " = " and the value; "?" where nothing can be read.
std::string VarSourceValueText(const SVarSource& source, CDebugVM& vm);
// "{\n" one line per member "}" of a struct page; the array dump of an array page.
std::string StructDump(CDebugVM& vm, int page);
std::string ArrayDump(CDebugVM& vm, int page, int arrayType);

// The balloon's background by kind: global 1, local 2, constant 3, member 4, else 0.
int BalloonColourIndex(int kind);

} // namespace dpanalysis
