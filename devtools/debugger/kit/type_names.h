#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace debuggerkit {

// A script value type as the debugger's windows name it (the variable watch's
// type column, the source view's pop-ups): "int", "array@float",
// "ref array@functype"; the struct forms take the struct's name ("Pos",
// "array@Pos", "ref array@Pos"). None for a code that names no type: each
// window shows its own mark for that.
std::optional<std::string> TypeName(std::int32_t type, std::string_view structName);

} // namespace debuggerkit
