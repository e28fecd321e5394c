#pragma once

// Integer and float instructions: the opcodes of this family that have handlers (Exec_NAME).
// clang-format off
#define KELP3VM_NUMBER_INSTRUCTIONS(H) \
    H(INC) H(DEC) H(F_ASSIGN) H(F_PLUSA) H(F_MINUSA) H(F_MULA) H(F_DIVA) H(F_DIV) \
    H(F_LT) H(F_GT) H(F_LTE) H(F_GTE) H(F_NE) H(F_EQ) H(SH_LOCALREF_OUTSIDE)
// clang-format on
