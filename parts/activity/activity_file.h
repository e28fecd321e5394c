#pragma once
#include <cstddef>
#include <vector>

namespace partsengine {

// The most an activity file may unpack to, checked before anything of the
// stated size is allocated: the bound of every save payload.
extern const std::size_t kMaxActivityImageSize;

// An activity file (".pact"): a u32 with the image's size, the image as one
// zlib stream at the default level, zero bytes to a multiple of 4. An empty
// image packs to no bytes at all.
bool PackActivityFile(const std::vector<unsigned char>& image, std::vector<unsigned char>& file);
// False for 4 bytes or fewer, a stated size above the bound or beyond what
// the stream could hold, or a stream that does not inflate to exactly that
// size; image is changed only on success.
bool UnpackActivityFile(const std::vector<unsigned char>& file, std::vector<unsigned char>& image);
// The same into a buffer kept from one read to the next, so that a read of
// the size of the last allocates and clears nothing; on failure the buffer
// holds anything.
bool UnpackActivityFileInto(const std::vector<unsigned char>& file, std::vector<unsigned char>& buffer);

} // namespace partsengine
