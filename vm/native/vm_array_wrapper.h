#pragma once
#include "base/interfaces/vm_array.h"

namespace kelp3vm {

class CPage;

// IVMArray over one level of a script array page. Levels above the last hold
// sub-arrays; element getters and setters work on the last level only.
class CVMArrayWrapper : public IVMArray {
public:
    // The most dimensions Alloc and Realloc build.
    static constexpr int kMaxDimensions = 4;

    explicit CVMArrayWrapper(CPage* page) : page_(page) {}

    int GetType() override;
    const char* GetStructName() override;
    int GetNumof() override;
    int GetRank() override;
    int* GetIntPointer(int index) override;
    float* GetFloatPointer(int index) override;
    IString* GetString(int index) override;
    IVMStruct* GetStruct(int index) override;
    IVMArray* GetArray(int index) override;
    bool SetInt(int index, int value) override;
    bool SetFloat(int index, float value) override;
    bool SetString(int index, const char* text) override;
    bool Alloc(const int* dims, int count) override;
    bool Realloc(const int* dims, int count) override;
    bool Free() override;

private:
    // False after the out-of-range message for a bad element index.
    bool CheckIndex(int index);
    bool HoldsSubArrays() const;
    // On a level of sub-arrays: new rows shaped like the existing ones, or dropped rows released.
    bool ResizeRows(int count);

    CPage* page_;
};

} // namespace kelp3vm
