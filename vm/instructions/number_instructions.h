#pragma once

// Integer and float instructions: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_NUMBER_INSTRUCTIONS(H)
