#pragma once

// Object creation, reference counts and delegates: the opcodes of this family that have handlers (Exec_NAME).
#define KELP3VM_OBJECT_INSTRUCTIONS(H)
