#pragma once

// Struct and array instructions, search and sort: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_ARRAY_INSTRUCTIONS(H)
