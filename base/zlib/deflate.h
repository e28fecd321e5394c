#pragma once
#include <cstddef>
#include <vector>

// The one place that deflates: one zlib stream (window 15, memory level 8,
// default strategy) at a level from 0 to 9, or -1 for zlib's default.
namespace nutria {

// One pass with finish into room bytes at destination; produced is the stream's length.
// False when deflate cannot start or the stream does not finish in the room.
bool DeflateStream(const void* data, std::size_t size, int level, void* destination, std::size_t room,
                   std::size_t& produced);

// The whole stream of the bytes; false only when deflate cannot start.
bool Deflate(const void* data, std::size_t size, int level, std::vector<unsigned char>& stream);

} // namespace nutria
