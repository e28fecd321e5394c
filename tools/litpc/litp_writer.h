#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes "LITP" blocks (light-parameter files) from plain values, reads and
// writes their text form, and damages blocks, for fixtures and by hand. It
// writes the layout itself, apart from the engine's writer.
namespace litpfile {

inline constexpr int kValueCount = 41;
inline constexpr std::size_t kBlockSize = 8 + 4 * kValueCount;

// The tag's four bytes, the version and every given value (any number, so a
// short block is one with fewer values).
std::vector<unsigned char> WriteBlock(const std::vector<float>& values, std::int32_t version = 0,
                                      std::string_view tag = "LITP");

// Text form: one "<position> <value>" line per value, '#' starts a comment.
// Parsing wants each position 0 to 40 exactly once; error names the line.
bool ParseText(const std::string& text, std::vector<float>& values, std::string& error);
std::string FormatText(const std::vector<float>& values);

// A damaged copy of a block: "bad-tag" (first byte changed), "bad-version"
// (version 1), "short" (ends after 20 values). False for an unknown kind or a
// block too short for it.
bool Damage(const std::string& kind, const std::vector<unsigned char>& block, std::vector<unsigned char>& out);

} // namespace litpfile
