// Reads arbitrary bytes as a font pack file, then every glyph its first sizes index.
// fuzz-runs: 4000
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/sprites/font_pack.h"

namespace {

// One file per process, rewritten for each input: the pack is read through the file class.
const std::string& PackPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/font_pack_fuzzer.XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    // Registered once the path is made, so that it runs before the path is destroyed.
    static const bool removed = (std::atexit([] { std::remove(path.c_str()); }), true);
    (void)removed;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(PackPath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    chipmunk::CExternalFontPack pack;
    if (!pack.Open(PackPath()))
        return 0;
    const int codes[] = {'A', ' ', 0x82A0, 0x889F, 0xEFFC, 0xB1};
    std::vector<unsigned char> bitmap;
    for (int font = 0; font < 3; ++font)
        for (int sizeKey : {4, 8, 12, 16, 64})
            for (int code : codes) {
                int width = 0;
                if (pack.GetGlyphWidth(font, sizeKey, code, width))
                    pack.ReadGlyph(font, sizeKey, code, width, bitmap);
            }
    return 0;
}
