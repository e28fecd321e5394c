#pragma once
// The fixed-width test font (tools/fnapack) where the sprite engine finds a
// game's font pack, so that text layout tests are exact on any machine.
#include <string>

namespace testsupport {

// The sprite engine's font type of the test font: pack font 256.
inline constexpr int kFixedFontType = 512;

// Writes the pack, sizes 16 and 24, into a host folder as the pack of a game
// with that code name: the name without its extension, then "Font.fnl".
// Returns the file's host path.
std::string WriteFixedFontPack(const std::string& hostFolder, const std::string& codeName);

} // namespace testsupport
