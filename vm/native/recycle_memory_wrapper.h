#pragma once
#include "base/interfaces/memory.h"

namespace kelp3vm {

class CPage;

// IMemory over the raw bytes of any heap page. The page owns the view: a
// release never deletes it, and the bytes keep the page's size cap.
class CRecycleMemoryWrapper : public IMemory {
public:
    explicit CRecycleMemoryWrapper(CPage* page) : page_(page) {}
    ~CRecycleMemoryWrapper() override = default;

    int AddRef() override { return ++uses_; }
    // The count after decrementing, never below 0.
    int Release() override;
    // Size 0 first, then n bytes in the same buffer (old bytes stay); false for n < 0.
    bool Alloc(int size) override;
    // Keeps the bytes; false for n < 0.
    bool Resize(int size) override;
    void Clear() override;
    int GetSize() override;
    // Null while the size is 0.
    unsigned char* GetData() override;

private:
    CPage* page_;
    int uses_ = 1;
};

} // namespace kelp3vm
