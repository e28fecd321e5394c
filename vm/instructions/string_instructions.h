#pragma once
#include <cstdint>

// String instructions: the opcodes of this family that have handlers (Exec_NAME).
// clang-format off
#define KELP3VM_STRING_INSTRUCTIONS(H) \
    H(S_PUSH) H(S_POP) H(S_ADD) H(S_ASSIGN) H(S_REF) H(S_NE) H(S_EQ) H(S_LENGTH) H(S_LENGTHBYTE) \
    H(S_LENGTH2) H(S_LENGTHBYTE2) H(S_LT) H(S_GT) H(S_LTE) H(S_GTE) H(S_EMPTY) H(S_FIND) H(S_GETPART) \
    H(S_PLUSA2) H(S_ERASE2) H(S_PUSHBACK2) H(S_POPBACK2) H(STOI) H(I_STRING) H(FTOS) H(S_MOD) \
    H(SH_IF_SREF_NE_STR0) H(SH_S_ASSIGN_REF) H(SH_SREF_EMPTY) H(SH_STRUCTSREF_EQ_LOCALSREF) \
    H(SH_STRUCTSREF_NE_LOCALSREF) H(SH_LOCALSREF_EQ_STR0) H(SH_LOCALSREF_NE_STR0) H(SH_STRUCTSREF_NE_STR0) \
    H(SH_GLOBALSREF_NE_STR0) H(SH_STRUCTREF_S_REF) H(SH_GLOBALREF_S_REF) H(SH_LOCALREF_S_REF) \
    H(SH_S_ASSIGN_STR0) H(SH_SASSIGN_LOCALSREF) H(SH_SASSIGN_STRUCTSREF) H(SH_SASSIGN_GLOBALSREF) \
    H(SH_STRUCTREF_SASSIGN_LOCALSREF) H(SH_S_ASSIGN_FUNCSTACKNAME) H(SH_LOCALSREF_EMPTY) \
    H(SH_STRUCTSREF_EMPTY) H(SH_GLOBALSREF_EMPTY)
// clang-format on

namespace kelp3vm {
class CJaffaVM;
namespace instructions {

// S_PLUSA2 and the S_POP of its result (a `d += s` statement) at once: the
// text grows in place and the result is never copied. False, with nothing
// changed, when a check fails or the tail is not a string page; the two
// instructions then run on their own.
bool AppendAsStatement(CJaffaVM& vm, std::int32_t dNumber, std::int32_t sNumber);

} // namespace instructions
} // namespace kelp3vm
