#pragma once

namespace sealengine {

// The float that "%f" reads from the start of text (leading white space
// skipped, the longest float prefix taken); 0.0 unless exactly one value was
// read, and for a null text.
float StringToFloat(const char* text);

} // namespace sealengine
