#pragma once

// String instructions: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_STRING_INSTRUCTIONS(H)
