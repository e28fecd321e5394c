#pragma once
#include <utility>
#include <vector>

#include "base/interfaces/memory.h"
#include "base/thread/ref_counter.h"

namespace common {

// The shared byte buffer: the use count is thread-safe, the bytes are the owner's to guard.
class CIMemory : public IMemory {
public:
    CIMemory() = default;
    // Takes the bytes as they are, without copying or zeroing them.
    explicit CIMemory(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    int AddRef() override;
    // The count left, never below 0; the object deletes itself at 0.
    int Release() override;
    // Sized to size bytes, all zero; false for a negative size or no memory.
    bool Alloc(int size) override;
    // Keeps the bytes, zeroes new ones; false for a negative size or no memory.
    bool Resize(int size) override;
    void Clear() override;
    int GetSize() override;
    // Null when empty.
    unsigned char* GetData() override;

protected:
    ~CIMemory() override = default;

private:
    thread::CRefCounter refs_;
    std::vector<unsigned char> bytes_;
};

} // namespace common
