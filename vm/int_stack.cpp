#include "vm/int_stack.h"

namespace kelp3vm {

namespace {
void PutInt(std::vector<unsigned char>& out, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(u >> (8 * i)));
}

std::int32_t GetInt(const unsigned char* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}
} // namespace

void CIntStack::Write(std::vector<unsigned char>& out) const
{
    PutInt(out, static_cast<std::int32_t>(size_));
    for (std::size_t i = 0; i < size_; ++i)
        PutInt(out, entries_[i]);
}

bool CIntStack::Read(const unsigned char* data, std::size_t size, std::size_t* consumed)
{
    if (!data || size < 4)
        return false;
    const std::int32_t count = GetInt(data);
    if (count < 0 || static_cast<std::size_t>(count) > kCapacity)
        return false;
    const std::size_t need = 4 + 4 * static_cast<std::size_t>(count);
    if (size < need)
        return false;
    for (std::int32_t i = 0; i < count; ++i)
        entries_[static_cast<std::size_t>(i)] = GetInt(data + 4 + 4 * i);
    size_ = static_cast<std::size_t>(count);
    if (consumed)
        *consumed = need;
    return true;
}

} // namespace kelp3vm
