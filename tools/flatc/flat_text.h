#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The readable text form of flat animation files (".flat"), written to file
// bytes of any data version and read back. The form is described in
// tools/flatc/README.md; its directives can also write malformed files.
namespace flatc {

// The file bytes of a text. False with the line number and reason in error.
bool CompileFlat(std::string_view text, std::vector<unsigned char>& file, std::string& error);

// The text of file bytes. A chunk or record that does not read as its kind
// is written as raw bytes, so compiling the text gives the same file back.
std::string DecompileFlat(const unsigned char* data, std::size_t size);

} // namespace flatc
