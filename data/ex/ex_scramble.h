#pragma once
#include <cstddef>

// The byte transform of a binary EX file's packed data block. Each byte maps
// on its own, whatever its position; the two calls undo each other.
namespace exfile {

void DescrambleEXBlock(unsigned char* bytes, std::size_t size);
void ScrambleEXBlock(unsigned char* bytes, std::size_t size);

} // namespace exfile
