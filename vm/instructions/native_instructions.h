#pragma once

// Native library calls: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_NATIVE_INSTRUCTIONS(H) H(CALLHLL)
