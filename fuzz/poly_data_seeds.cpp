// Writes the polygon data seeds (fuzz/corpus/poly_data_fuzzer) from the
// stock models of the model writer, each with a property text:
// poly_data_seeds <folder>.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/polc/pol_writer.h"

namespace {

// The fuzz target's layout: the ".pol" length in four little-endian bytes,
// the ".pol" bytes, then the ".opr" text.
bool Write(const std::string& folder, const char* name, const polfile::Model& model, const std::string& opr)
{
    const std::vector<unsigned char> pol = polfile::Write(model);
    std::vector<unsigned char> bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(pol.size() >> shift));
    bytes.insert(bytes.end(), pol.begin(), pol.end());
    bytes.insert(bytes.end(), opr.begin(), opr.end());
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: poly_data_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string floorsHeight = "Mesh = \"floors\"\nHeightDetection = true\n";
    const std::string cubeSettings = "Mesh = \"cube\"\nHeightDetection = true\nDrawShadow = false\n"
                                     "UVScroll = (0.5, -1)\nSpecularColor = (1.0, 0.5, 0.0)\n";

    polfile::Model both = polfile::Floors(5, 2);
    both.slots[0].object.name = "floors(both)";

    const bool ok = Write(folder, "floors-v5-height", polfile::Floors(5, 3), floorsHeight) &&
        Write(folder, "floors-v0-height", polfile::Floors(0, 2), floorsHeight) &&
        Write(folder, "floors-v3-plain", polfile::Floors(3, 1), "") &&
        Write(folder, "floors-both-height", both, "Mesh = \"floors(both)\"\nHeightDetection = true\n") &&
        Write(folder, "cube-v5-height", polfile::Cube(5), cubeSettings) &&
        Write(folder, "cube-v1-plain", polfile::Cube(1), "");
    return ok ? 0 : 1;
}
