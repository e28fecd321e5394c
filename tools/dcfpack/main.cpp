// dcfpack: writes a DCF difference picture.
//   dcfpack <base name> <new picture file> <output.dcf> <block flags>
// The flags are one character per 16 x 16 block, rows from the top: '1' takes
// the block from the base picture, '0' keeps the new picture's block.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/dcfpack/dcf_writer.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: dcfpack <base name> <new picture> <output.dcf> <block flags 0/1...>\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dcfpack: cannot read %s\n", argv[2]);
        return 1;
    }
    dcfpack::DCFParts parts;
    parts.baseName = argv[1];
    parts.picture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    for (const char* flag = argv[4]; *flag; ++flag) {
        if (*flag != '0' && *flag != '1') {
            std::fprintf(stderr, "dcfpack: block flags are '0' or '1'\n");
            return 2;
        }
        parts.blockFlags.push_back(*flag == '1' ? 1 : 0);
    }
    const std::vector<unsigned char> bytes = dcfpack::EncodeDCF(parts);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "dcfpack: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
