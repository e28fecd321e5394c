// partsdecl: writes the "PartsEngine" library declaration of the assembler's
// text form, every function in its place, for scripts that call the library.
#include <cstdio>
#include <fstream>

#include "parts/core/library/parts_library.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: partsdecl <out.qasm>\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << partsengine::PartsEngineDeclaration();
    out.close();
    if (!out) {
        std::fprintf(stderr, "partsdecl: %s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
