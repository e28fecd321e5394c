#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The store files ("CSD", "PSR" and the "MSK" read-message file) and a text
// form of each, one field a line; texts are quoted, with every byte outside
// printable ASCII (and '\' and '"') written \xHH:
//   CSD                    PSR              MSK
//   int "name" 5           int -3           text "carried"
//   float "name" 0.5       string "text"    count 100
//   string "name" "text"                    flags 80 00 ff
//   bool "name" 1
namespace storetext {

bool TextToFile(const std::string& text, std::vector<unsigned char>& file, std::string& error);
bool FileToText(const std::vector<unsigned char>& file, std::string& text, std::string& error);

// Damaged variants for tests: another tag, a file cut in half, or a size far
// beyond the file (the unpacked size, or the flag byte count of "MSK").
enum class Damage { None, WrongTag, Short, HugeSize };
bool ParseDamage(const std::string& name, Damage& damage);
std::vector<unsigned char> Damaged(std::vector<unsigned char> file, Damage damage);

} // namespace storetext
