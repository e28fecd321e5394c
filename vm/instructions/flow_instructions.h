#pragma once

// Switches, messages and the remaining control flow: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_FLOW_INSTRUCTIONS(H)
