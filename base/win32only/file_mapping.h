#pragma once
#include <cstddef>

#include "platform/process/shared_memory.h"

namespace win32only {

// Named shared memory, closed when reopened or destroyed.
class CFileMapping {
public:
    bool Create(const char* name, std::size_t size);
    void Close() { memory_.Close(); }

    void* GetAddress() const { return memory_.Data(); }
    std::size_t GetSize() const { return memory_.Size(); }

private:
    platform::process::CSharedMemory memory_;
};

} // namespace win32only
