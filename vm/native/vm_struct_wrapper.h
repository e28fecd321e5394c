#pragma once
#include "base/interfaces/vm_array.h"

namespace kelp3vm {

class CPage;

// IVMStruct over a struct instance page; member operations check the slot
// index and the member's declared type.
class CVMStructWrapper : public IVMStruct {
public:
    explicit CVMStructWrapper(CPage* page) : page_(page) {}

    const char* GetStructName() override;
    int GetNumof() override;
    int GetType(int index) override;
    int* GetIntPointer(int index) override;
    float* GetFloatPointer(int index) override;
    IString* GetString(int index) override;
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int index) override;
    bool SetInt(int index, int value) override;
    bool SetFloat(int index, float value) override;
    bool SetString(int index, const char* text) override;

private:
    // The member's type; -1 after the out-of-range message for a bad index.
    int MemberType(int index);

    CPage* page_;
};

} // namespace kelp3vm
