#pragma once
#include <string>

namespace partsengine {

// Formats a CG name from a script's format with one integer conversion; other
// conversions are kept as text, so the script's format never reaches printf.
std::string FormatCGName(const std::string& format, int index);
// Whether the CG of every index first .. first + count - 1 exists. A format
// that converts no number names one CG for all, checked once, so a huge count
// cannot hang.
bool AllCGsExist(const std::string& format, int first, int count);

} // namespace partsengine
