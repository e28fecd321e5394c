#pragma once
// Pictures read back from the offscreen context compared with golden PNG
// files in the source tree, each colour channel within a tolerance.
// TOBIN_WRITE_GOLDEN=1 writes the golden files anew instead of comparing.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// ARGB words, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Writes the picture as an opaque PNG.
void WritePicture(const Picture& picture, const std::string& path);
// The PNG's pixels, or an empty picture when the file is missing or unreadable.
Picture ReadPicture(const std::string& path);

// Compares the picture with folder/name below the source tree (or writes it
// there when TOBIN_WRITE_GOLDEN=1); a mismatch writes what was drawn into the
// test's temporary folder and says where.
void ExpectGoldenPicture(const Picture& picture, const std::string& folder, const std::string& name, int tolerance);

// Pixels of two pictures of one size whose channels differ by more than the tolerance.
int DifferingPixels(const Picture& a, const Picture& b, int tolerance);

} // namespace testsupport
