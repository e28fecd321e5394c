#pragma once

// Switches, messages and the remaining control flow: the opcodes of this family that have handlers (Exec_NAME).
// clang-format off
#define KELP3VM_FLOW_INSTRUCTIONS(H) \
    H(CMD_SWITCH) H(CMD_STRSWITCH) H(CMD_SJUMP) H(ONJUMP) H(MSG) H(C_REF) H(C_ASSIGN) H(ASSERT)
// clang-format on
