#pragma once
#include <string>

// True when "%d" reads exactly one integer from the start of text.
bool ParseInt(const char* text, int& value);
// True when "%f" reads exactly one float from the start of text.
bool ParseFloat(const char* text, float& value);
// printf-style; output beyond 16,383 bytes is cut.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
