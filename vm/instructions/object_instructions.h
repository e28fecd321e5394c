#pragma once

// Object creation, reference counts and delegates: the opcodes of this family that have handlers (Exec_NAME).
// clang-format off
#define KELP3VM_OBJECT_INSTRUCTIONS(H) \
    H(NEW) H(DELETE) H(SP_INC) H(SP_DEC) \
    H(DG_NEW) H(DG_NEW_FROM_METHOD) H(DG_SET) H(DG_ADD) H(DG_ERASE) H(DG_EXIST) H(DG_NUMOF) H(DG_CLEAR) \
    H(DG_COPY) H(DG_ASSIGN) H(DG_PLUSA) H(DG_MINUSA) H(DG_POP) H(DG_STR_TO_METHOD) H(DG_CALLBEGIN) H(DG_CALL)
// clang-format on
