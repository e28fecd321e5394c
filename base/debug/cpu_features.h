#pragma once

// Processor features for choosing optimised code paths; false off x86.
bool HasMMX();
bool HasSSE();
bool HasSSE2();
