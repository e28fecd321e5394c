#pragma once

class IString;
class IVMStruct;

// A view of one level of a script array. Element operations take an element
// index; an index out of range reports the access error and yields null,
// false or 0. Views belong to their page: never delete or keep one.
class IVMArray {
public:
    virtual int GetType() = 0;
    virtual const char* GetStructName() = 0;
    virtual int GetNumof() = 0;
    virtual int GetRank() = 0;
    virtual int* GetIntPointer(int index) = 0;
    virtual float* GetFloatPointer(int index) = 0;
    virtual IString* GetString(int index) = 0;
    virtual IVMStruct* GetStruct(int index) = 0;
    virtual IVMArray* GetArray(int index) = 0;
    virtual bool SetInt(int index, int value) = 0;
    virtual bool SetFloat(int index, float value) = 0;
    virtual bool SetString(int index, const char* text) = 0;
    // dims[0] is the element count of this level, dims[count-1] the innermost.
    virtual bool Alloc(const int* dims, int count) = 0;
    virtual bool Realloc(const int* dims, int count) = 0;
    virtual bool Free() = 0;
    virtual ~IVMArray() = default;
};

// A view of a script struct instance; member operations take a slot index.
class IVMStruct {
public:
    virtual const char* GetStructName() = 0;
    virtual int GetNumof() = 0;
    virtual int GetType(int index) = 0;
    virtual int* GetIntPointer(int index) = 0;
    virtual float* GetFloatPointer(int index) = 0;
    virtual IString* GetString(int index) = 0;
    virtual IVMStruct* GetStruct(int index) = 0;
    virtual IVMArray* GetArray(int index) = 0;
    virtual bool SetInt(int index, int value) = 0;
    virtual bool SetFloat(int index, float value) = 0;
    virtual bool SetString(int index, const char* text) = 0;
    virtual ~IVMStruct() = default;
};
