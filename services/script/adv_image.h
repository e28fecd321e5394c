#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IVMArray;

namespace anteater {

// The integer images the log and the scene keeper are saved into: texts are
// one element per byte (taken as a signed 8-bit number) and an element 0.

void AppendText(std::vector<std::int32_t>& image, std::string_view text);

// A bounded cursor over an image: every read answers false, reading nothing,
// when the elements run out.
class CADVImageReader {
public:
    CADVImageReader(const std::int32_t* elements, std::size_t count) : elements_(elements), count_(count) {}

    bool ReadInt(std::int32_t& value);
    // A count: an element from 0 up.
    bool ReadCount(std::int32_t& value) { return ReadInt(value) && value >= 0; }
    // The low 8 bits of each element up to the first element 0.
    bool ReadText(std::string& text);
    // True when the next elements are exactly these.
    bool ReadHeader(const std::int32_t (&header)[5]);

private:
    const std::int32_t* elements_;
    std::size_t count_;
    std::size_t position_ = 0;
};

// The elements of an int array, copied out; false for a missing array or one
// whose elements are not ints.
bool CopyIntArray(IVMArray* array, std::vector<std::int32_t>& elements);
// Allocates the array anew as one dimension of the image's length and sets
// every element; false at the first failure.
bool WriteIntArray(IVMArray* array, const std::vector<std::int32_t>& image);

} // namespace anteater
