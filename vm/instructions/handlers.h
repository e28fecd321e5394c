#pragma once
#include "vm/instructions/instruction_table.h"
#include "vm/instructions/native_instructions.h"
#include "vm/instructions/flow_instructions.h"
#include "vm/instructions/number_instructions.h"
#include "vm/instructions/string_instructions.h"
#include "vm/instructions/array_instructions.h"
#include "vm/instructions/object_instructions.h"
#include "vm/instructions/system_instructions.h"

namespace kelp3vm::instructions {

// The opcodes built so far; every other defined opcode reports the
// undefined-opcode error until its family is written.
// clang-format off
#define KELP3VM_CORE_INSTRUCTIONS(H) \
    H(PUSH) H(POP) H(DUP) H(DUP2) H(DUP_X2) H(OVER) H(SWAP) H(F_PUSH) \
    H(PUSH_GLOBALPAGE) H(PUSH_LOCALPAGE) H(PUSH_STRUCTPAGE) \
    H(NEG) H(NOT) H(BITNOT) H(ITOB) H(ADD) H(SUB) H(MUL) H(DIV) H(MOD) H(AND) H(OR) H(XOR) \
    H(LSHIFT) H(RSHIFT) H(LT) H(GT) H(LTE) H(GTE) H(NE) H(EQ) \
    H(FTOI) H(ITOF) H(F_NEG) H(F_ADD) H(F_SUB) H(F_MUL) \
    H(REF) H(REFREF) H(ASSIGN) H(PLUSA) H(MINUSA) H(MULA) H(DIVA) H(MODA) H(ANDA) H(ORA) H(XORA) \
    H(LSHIFTA) H(RSHIFTA) H(R_ASSIGN) H(R_EQ) H(R_NE) H(SH_LOCALCREATE) H(SH_LOCALDELETE) \
    H(SH_GLOBALREF) H(SH_LOCALREF) H(SH_STRUCTREF) H(SH_LOCALREFREF) H(SH_LOCALINC) H(SH_LOCALDEC) \
    H(SH_LOCALSUB) H(SH_LOCALASSIGN) H(SH_STRUCTASSIGN) H(SH_GLOBALASSIGN) H(SH_STRUCTREF_GT_IMM) \
    H(SH_LOCALREF_SASSIGN_LOCALSREF) \
    H(JUMP) H(JUMP_IF_ZERO) H(JUMP_IF_NOT_ZERO) H(SH_IF_LOCALREF_LT_IMM) H(SH_IF_LOCALREF_GE_IMM) \
    H(SH_IF_LOCALREF_GT_IMM) H(SH_IF_LOCALREF_NE_IMM) H(SH_IF_STRUCTREF_NE_LOCALREF) \
    H(SH_IF_STRUCTREF_GT_IMM) H(SH_IF_STRUCTREF_NE_IMM) H(SH_IF_STRUCTREF_EQ_IMM) H(SH_IF_STRUCTREF_Z) \
    H(CALLFUNC) H(CALLMETHOD) H(RETURN) H(FUNC) H(ENDFUNC) H(EOF)
// clang-format on

// clang-format off
#define KELP3VM_HANDLED_INSTRUCTIONS(H) KELP3VM_CORE_INSTRUCTIONS(H) KELP3VM_NATIVE_INSTRUCTIONS(H) KELP3VM_FLOW_INSTRUCTIONS(H) KELP3VM_NUMBER_INSTRUCTIONS(H) KELP3VM_STRING_INSTRUCTIONS(H) KELP3VM_ARRAY_INSTRUCTIONS(H) KELP3VM_OBJECT_INSTRUCTIONS(H) KELP3VM_SYSTEM_INSTRUCTIONS(H)
// clang-format on

#define KELP3VM_DECLARE_HANDLER(name) void Exec_##name(CJaffaVM& vm);
KELP3VM_HANDLED_INSTRUCTIONS(KELP3VM_DECLARE_HANDLER)
#undef KELP3VM_DECLARE_HANDLER

// Reports the undefined-opcode error for the opcode just fetched (the word
// before the instruction pointer).
void Undefined(CJaffaVM& vm);
// A defined opcode whose semantics are not built yet: reported the same way.
void Unsupported(CJaffaVM& vm);

} // namespace kelp3vm::instructions
