/*
 * Exposes a heap page's byte buffer as IMemory, forwarding size changes to the page while keeping
 * a use count that frees nothing.
 */
#include "vm/native/recycle_memory_wrapper.h"

#include "vm/heap/page.h"

namespace kelp3vm {

int CRecycleMemoryWrapper::Release()
{
    if (uses_ > 0)
        --uses_;
    return uses_;
}

bool CRecycleMemoryWrapper::Alloc(int size)
{
    // Emptying comes first, so Alloc(-1) returns false and still leaves the page empty.
    page_->ReallocMemory(0);
    return size >= 0 && page_->ReallocMemory(size);
}

bool CRecycleMemoryWrapper::Resize(int size) { return size >= 0 && page_->ReallocMemory(size); }

void CRecycleMemoryWrapper::Clear() { page_->ReallocMemory(0); }

int CRecycleMemoryWrapper::GetSize() { return page_->GetSize(); }

unsigned char* CRecycleMemoryWrapper::GetData() { return page_->GetData(); }

} // namespace kelp3vm
