/*
 * Saves a call stack as bytes and restores it, with entries going from bottom to top so that a
 * round trip keeps their order.
 */
#include "vm/int_stack.h"

#include "base/bytes/byte_order.h"

namespace kelp3vm {

void CIntStack::Write(std::vector<unsigned char>& out) const
{
    const std::size_t at = out.size();
    out.resize(at + 4 + 4 * size_);
    bytes::StoreI32(out.data() + at, static_cast<std::int32_t>(size_));
    for (std::size_t i = 0; i < size_; ++i)
        bytes::StoreI32(out.data() + at + 4 + 4 * i, entries_[i]);
}

bool CIntStack::Read(const unsigned char* data, std::size_t size, std::size_t* consumed)
{
    if (!data || size < 4)
        return false;
    const std::int32_t count = bytes::LoadI32(data);
    if (count < 0 || static_cast<std::size_t>(count) > kCapacity)
        return false;
    // Three entries need 4 + 12 = 16 bytes. Bytes after them are ignored, and consumed tells the
    // caller where the next item starts.
    const std::size_t need = 4 + 4 * static_cast<std::size_t>(count);
    if (size < need)
        return false;
    for (std::int32_t i = 0; i < count; ++i)
        entries_[static_cast<std::size_t>(i)] = bytes::LoadI32(data + 4 + 4 * i);
    size_ = static_cast<std::size_t>(count);
    if (consumed)
        *consumed = need;
    return true;
}

} // namespace kelp3vm
