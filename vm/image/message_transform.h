#pragma once
#include <string>

namespace kelp3vm {

// The position-dependent byte transform of message texts; the writer and
// the loader share it so that stored texts round-trip.
std::string ScrambleMessage(const std::string& text);
std::string UnscrambleMessage(const std::string& stored);

} // namespace kelp3vm
