/*
 * Implements the counted byte buffer over a vector, turning allocation failure into a false
 * result.
 */
#include "base/common/imemory.h"

#include <new>

namespace common {

int CIMemory::AddRef() { return refs_.Increment(); }

int CIMemory::Release()
{
    const int left = refs_.Decrement();
    // Works on the local count, since no member may be touched after the delete.
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

bool CIMemory::Alloc(int size)
{
    if (size < 0)
        return false;
    // Without this, Resize would keep the old bytes instead of zeroing them.
    bytes_.clear();
    return Resize(size);
}

bool CIMemory::Resize(int size)
{
    if (size < 0)
        return false;
    try {
        bytes_.resize(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CIMemory::Clear() { bytes_.clear(); }

int CIMemory::GetSize() { return static_cast<int>(bytes_.size()); }

unsigned char* CIMemory::GetData() { return bytes_.empty() ? nullptr : bytes_.data(); }

} // namespace common
