/*
 * Calls a native function whose signature is known only at run time, using libffi. The declared
 * types choose an ffi type for each argument and for the result, the argument words are unpacked
 * into matching C values, and the returned value is packed back into one word. Unsupported result
 * types and bad counts are reported and give 0.
 */
#include "vm/native/call_dll.h"

#include <ffi.h>

#include <cstring>

#include "base/usernotice/message_box.h"
#include "vm/heap/value_types.h"
#include "vm/image/program_tables.h"

namespace kelp3vm {

using namespace valuetype;

namespace {

// One argument in the form the C function declares it.
union Argument {
    std::int32_t i;
    float f;
    void* p;
};

ffi_type* ArgumentType(std::int32_t declared)
{
    switch (declared) {
    case kInt:
    case kBool:
    case kFuncType: return &ffi_type_sint32;
    case kFloat: return &ffi_type_float;
    // Strings, references and other remaining types travel as pointers.
    default: return &ffi_type_pointer;
    }
}

} // namespace

std::intptr_t CCallDLL::DynaCall(const HLLFunction& function, int count, const std::intptr_t* args, void* address)
{
    ffi_type* resultType = nullptr;
    switch (function.returnType) {
    case kVoid: resultType = &ffi_type_void; break;
    case kInt:
    case kBool: resultType = &ffi_type_sint32; break;
    case kFloat: resultType = &ffi_type_float; break;
    case kString: resultType = &ffi_type_pointer; break;
    default:
        ShowErrorMessage("CCallDLL::DynaCall() Couldn't receive result object type [%d]", function.returnType);
        return 0;
    }
    // Keeps the count within the fixed-size arrays below.
    if (count < 0 || count > kMaxArguments) {
        ShowErrorMessage("CCallDLL::DynaCall() Couldn't receive number of args [%d]", count);
        return 0;
    }
    // Returns 0 without a message. The last test keeps the loop inside the declared types; fewer
    // arguments than declared are accepted.
    if (!address || (count > 0 && !args) || static_cast<std::size_t>(count) > function.argumentTypes.size())
        return 0;

    ffi_type* types[kMaxArguments];
    Argument values[kMaxArguments];
    void* pointers[kMaxArguments];
    for (int a = 0; a < count; ++a) {
        types[a] = ArgumentType(function.argumentTypes[static_cast<std::size_t>(a)]);
        if (types[a] == &ffi_type_sint32) {
            values[a].i = static_cast<std::int32_t>(args[a]);
        } else if (types[a] == &ffi_type_float) {
            // A float arrives as its bit pattern in the low 32 bits: 0x3FC00000 becomes 1.5f,
            // where a cast would give a huge number.
            const std::int32_t bits = static_cast<std::int32_t>(args[a]);
            std::memcpy(&values[a].f, &bits, 4);
        } else {
            values[a].p = reinterpret_cast<void*>(args[a]);
        }
        // libffi reads each argument through its address, so values must outlive ffi_call.
        pointers[a] = &values[a];
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(count), resultType, types) != FFI_OK)
        return 0;
    // libffi widens integer results to a full register.
    union {
        ffi_arg integer;
        float f;
        void* p;
    } result{};
    ffi_call(&cif, reinterpret_cast<void (*)()>(address), &result, pointers);

    switch (function.returnType) {
    case kInt:
    // Only the low 32 bits count, and the cast restores the sign, so -1 comes back as -1.
    case kBool: return static_cast<std::int32_t>(result.integer);
    case kFloat: {
        std::int32_t bits = 0;
        // Returned as bits, in the same form as float arguments.
        std::memcpy(&bits, &result.f, 4);
        return bits;
    }
    case kString: return reinterpret_cast<std::intptr_t>(result.p);
    default: return 0;
    }
}

} // namespace kelp3vm
