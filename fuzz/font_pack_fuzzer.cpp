// Reads arbitrary bytes as a font pack file, then every glyph its first sizes index.
// fuzz-runs: 4000
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/temporary_file.h"
#include "render/sprites/font_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The pack is read through the file class.
    if (!WriteTemporaryFile(data, size))
        return 0;
    chipmunk::CExternalFontPack pack;
    if (!pack.Open(TemporaryFilePath()))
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
