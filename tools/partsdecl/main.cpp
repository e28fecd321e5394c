// partsdecl: writes the declaration of a built-in script library in the
// assembler's text form, every function in its place, for scripts that call
// it: "PartsEngine" (the default), "SealEngine" or "MarmotModelEngine".
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "engine3d/core/marmot_model_engine.h"
#include "engine3d/core/seal_engine_library.h"
#include "parts/engine/library/parts_library.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: partsdecl [PartsEngine|SealEngine|MarmotModelEngine] <out.qasm>\n");
        return 2;
    }
    const std::string_view library = argc == 3 ? argv[1] : "PartsEngine";
    const char* path = argv[argc - 1];
    std::string text;
    if (library == "PartsEngine")
        text = partsengine::PartsEngineDeclaration();
    else if (library == "SealEngine")
        text = sealengine::SealEngineDeclaration();
    else if (library == "MarmotModelEngine")
        text = marmot::MarmotModelEngineDeclaration();
    else {
        std::fprintf(stderr, "partsdecl: %s: no such library\n", argv[1]);
        return 2;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "partsdecl: %s: cannot write\n", path);
        return 1;
    }
    return 0;
}
