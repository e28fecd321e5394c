// Writes the shader archive seeds (fuzz/corpus/slk_archive_fuzzer) with the
// project's archive writer: slk_archive_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/slkpack/slk_writer.h"

namespace {

// Replaces a file of the same name. The unnamed stream closes at the end of the statement; the
// folder must exist, as it is not created here.
void Save(const std::string& folder, const char* name, const std::vector<unsigned char>& bytes)
{
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: slk_archive_seeds FOLDER\n");
        return 2;
    }
    const std::string source = "void main() { gl_Position = vec4(0.0); }\n";
    const std::vector<unsigned char> text(source.begin(), source.end());
    // Both entries carry the same text, so they differ only in their id and in the packing flag.
    Save(argv[1], "stored-and-packed.slk", slkpack::WriteArchive({{1, text, false}, {2, text, true}}));
    // Entries 3 and 7 refer to the source under id -1, while 11 refers to 3, itself a variant,
    // which makes a chain of 11, 3, -1. Packed and unpacked variants are mixed.
    Save(argv[1], "variants.slk",
         slkpack::WriteArchive({{-1, text, true},
                                {3, slkpack::VariantRecord(0, -1, "const int nFog = 1;\r\n"), true, true},
                                {7, slkpack::VariantRecord(1, -1, "const int nFog = 0;\r\n"), false, true},
                                {11, slkpack::VariantRecord(0, 3, "loop"), false, true}}));
    // The smallest case, an archive without entries.
    Save(argv[1], "empty.slk", slkpack::WriteArchive({}));
    return 0;
}
