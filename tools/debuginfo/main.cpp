// debuginfo <description.txt> <out.DebugA>: writes a debug-information file,
// sound or damaged, from the readable description of README.md.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/debuginfo/debug_info_writer.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: debuginfo <description.txt> <out.DebugA>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "debuginfo: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::int32_t key = 0;
    debuginfo::DebugInfo info;
    debuginfo::Damage damage;
    std::string error;
    if (!debuginfo::ParseDescription(text, key, info, damage, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes = debuginfo::MakeFile(key, info, damage);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "debuginfo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
