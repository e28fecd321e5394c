#pragma once
#include "base/interfaces/interface.h"

// A reference-counted byte buffer; the count is thread-safe, the bytes are not.
class IMemory : public IInterface {
public:
    virtual bool Alloc(int size) = 0;
    virtual bool Resize(int size) = 0;
    virtual void Clear() = 0;
    virtual int GetSize() = 0;
    virtual unsigned char* GetData() = 0;
    virtual ~IMemory() = default;
};
