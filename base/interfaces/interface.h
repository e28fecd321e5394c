#pragma once
#include <cstdint>

// Root of every reference-counted interface: an object starts with one
// reference and deletes itself when the count reaches zero.
class IInterface {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    virtual ~IInterface() = default;
};

// Opaque handle of the running program module, handed to the component creators.
using InstanceHandle = void*;

// The one entry of a component's script library: function number, argument
// words, result word. Answers false for a number it does not serve. Words are
// pointer-sized so that views and slot addresses fit; script values stay 32-bit.
using HLLDispatcher = bool (*)(int function, std::intptr_t* args, std::intptr_t* result);
