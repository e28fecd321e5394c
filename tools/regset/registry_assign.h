#pragma once
#include <string>

// Writes values into the per-user registry store, as settings fixtures need
// them, values the run-time itself would never write included.
namespace regset {

// One assignment NAME=VALUE into the key (a full path, "HKEY_CURRENT_USER\..."),
// created when missing. VALUE is a 32-bit number in C notation (a REG_DWORD;
// negative numbers and 0x80000000 up give the same bits) or "sz:" and a text
// (a string). Key, name and text are Shift-JIS. False, with the reason, for
// a malformed assignment or a store that cannot be written.
bool Assign(const std::string& key, const std::string& assignment, std::string& error);

} // namespace regset
