#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::registry {

// The per-user registry: a text file $XDG_CONFIG_HOME/TobinRun/registry
// (or ~/.config/...). Keys are paths "ROOT\sub\key" (Shift-JIS, '\'
// separated) compared without regard to ASCII letter case, as are value
// names. Every byte that is not printable ASCII, and '\\', '"', '[' and ']',
// is written as \xHH, so the file is plain ASCII:
//   [HKEY_CURRENT_USER\Software\Game]
//   "Left"=dword:00000010
//   "Title"=sz:"text"
// Each call reads the file afresh; writes replace it through a temporary file.

enum class ValueType { DWord, String };

struct Value {
    ValueType type = ValueType::DWord;
    std::vector<unsigned char> bytes; // DWORD: 4 bytes little-endian; string: the text and its NUL
};

std::string StorePath();

bool KeyExists(const std::string& key);
bool ReadValue(const std::string& key, const std::string& name, Value& value);
// Creates the key when missing.
bool WriteDWORD(const std::string& key, const std::string& name, std::uint32_t value);
bool WriteString(const std::string& key, const std::string& name, const std::string& text);

} // namespace platform::registry
