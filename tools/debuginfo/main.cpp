// debuginfo <description.txt> <out.DebugA>: writes a debug-information file,
// sound or damaged, from the readable description of README.md;
// debuginfo --block <description.txt> <out> writes its inflated block alone;
// debuginfo --groups <description.txt> <out.DebugV> writes a group file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/debuginfo/debug_info_writer.h"
#include "tools/debuginfo/group_file_writer.h"

int main(int argc, char** argv)
{
    // The option is recognised only as the first argument; it moves both file names one place on,
    // which is why argc must then be 4 instead of 3.
    const bool groups = argc > 1 && std::strcmp(argv[1], "--groups") == 0;
    const bool block = argc > 1 && std::strcmp(argv[1], "--block") == 0;
    const bool option = groups || block;
    if (argc != (option ? 4 : 3)) {
        std::fprintf(stderr,
                     "usage: debuginfo <description.txt> <out.DebugA>\n"
                     "       debuginfo --block <description.txt> <out>\n"
                     "       debuginfo --groups <description.txt> <out.DebugV>\n");
        return 2;
    }
    const char* input = argv[option ? 2 : 1];
    const char* output = argv[option ? 3 : 2];
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "debuginfo: cannot read %s\n", input);
        return 1;
    }
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function and not a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> bytes;
    std::string error;
    bool ok = false;
    if (groups) {
        std::vector<debuginfo::GroupRecord> records;
        debuginfo::GroupDamage damage;
        ok = debuginfo::ParseGroupDescription(text, records, damage, error);
        if (ok)
            bytes = debuginfo::MakeGroupFile(records, damage);
    } else {
        // Stays 0 when the description has no 'key' statement.
        std::int32_t key = 0;
        debuginfo::DebugInfo info;
        debuginfo::Damage damage;
        ok = debuginfo::ParseDescription(text, key, info, damage, error);
        // With --block the key and the header's damage (magic, version, keytag, packed, unpacked,
        // cutfile) are still parsed, so mistakes in them are reported, but they have no effect on
        // the output.
        if (ok)
            bytes = block ? debuginfo::MakeBlock(info, damage) : debuginfo::MakeFile(key, info, damage);
    }
    // Checked before the output is opened, so a bad description does not empty an existing file.
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", input, error.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    // bytes may be empty, for example after a cut to 0; the result is then an empty file and still
    // a success.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "debuginfo: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
