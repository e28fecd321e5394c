#include "tests/support/fixed_font.h"

#include <fstream>
#include <vector>

#include "render/sprites/font_pack.h"
#include "tools/fnapack/fna_writer.h"

namespace testsupport {

std::string WriteFixedFontPack(const std::string& hostFolder, const std::string& codeName)
{
    fnapack::Pack pack;
    // Pack fonts below 256 are never reached by a font type.
    pack.fonts.resize(kFixedFontType - 256);
    pack.fonts.push_back(fnapack::MakeFixedWidthFont({16, 24}));
    // The engine's own naming, on a base folder without a drive or backslashes.
    const std::string name = chipmunk::MakeFontPackPath("", codeName);
    const std::string path = hostFolder + "/" + name;
    const std::vector<unsigned char> bytes = fnapack::WriteFontPack(pack);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

} // namespace testsupport
