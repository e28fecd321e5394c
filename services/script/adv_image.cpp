/*
 * Turns texts and numbers into flat int sequences and back, and moves those sequences to and from
 * script arrays. The reader's position never passes the element count, and a failed read of an
 * int, text or header leaves it in place.
 */
#include "services/script/adv_image.h"

#include <algorithm>
#include <cstring>

#include "base/interfaces/vm_array.h"

namespace anteater {

// Bytes from 0x80 up become negative: 0x82 is stored as -126, and ReadText's mask turns it back
// into 0x82. A 0 byte inside the text would end it early on reading.
void AppendText(std::vector<std::int32_t>& image, std::string_view text)
{
    for (char c : text)
        image.push_back(static_cast<std::int8_t>(c));
    image.push_back(0);
}

bool CADVImageReader::ReadInt(std::int32_t& value)
{
    if (position_ >= count_)
        return false;
    value = elements_[position_++];
    return true;
}

bool CADVImageReader::ReadText(std::string& text)
{
    const std::int32_t* begin = elements_ + position_;
    const std::int32_t* end = elements_ + count_;
    const std::int32_t* zero = std::find(begin, end, 0);
    if (zero == end)
        return false;
    text.clear();
    text.reserve(static_cast<std::size_t>(zero - begin));
    for (const std::int32_t* p = begin; p != zero; ++p)
        text.push_back(static_cast<char>(*p & 0xFF));
    // An element such as 256 gives a 0 byte; the script's text ends there.
    text.resize(std::strlen(text.c_str()));
    // The next read starts after the terminating 0, even when the text was cut short above.
    position_ = static_cast<std::size_t>(zero - elements_) + 1;
    return true;
}

bool CADVImageReader::ReadHeader(const std::int32_t (&header)[5])
{
    // The length is tested first so the comparison stays inside the image.
    if (count_ - position_ < 5 || !std::equal(header, header + 5, elements_ + position_))
        return false;
    position_ += 5;
    return true;
}

// A negative count is treated as an empty array. When an element is missing, the ones copied
// before it remain in the output.
bool CopyIntArray(IVMArray* array, std::vector<std::int32_t>& elements)
{
    elements.clear();
    if (!array)
        return false;
    const int count = array->GetNumof();
    elements.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const int* element = array->GetIntPointer(i);
        if (!element)
            return false;
        elements.push_back(*element);
    }
    return true;
}

// A failure after Alloc leaves the array resized and partly filled, so its former contents are
// gone.
bool WriteIntArray(IVMArray* array, const std::vector<std::int32_t>& image)
{
    const int count = static_cast<int>(image.size());
    if (!array || image.size() > 0x7FFFFFFF || !array->Alloc(&count, 1))
        return false;
    for (int i = 0; i < count; ++i) {
        if (!array->SetInt(i, image[static_cast<std::size_t>(i)]))
            return false;
    }
    return true;
}

} // namespace anteater
