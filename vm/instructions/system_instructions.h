#pragma once

// System calls: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_SYSTEM_INSTRUCTIONS(H) H(CALLSYS)
