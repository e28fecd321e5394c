// debuggroups: writes a variable watch group file from a description:
//   debuggroups <description.txt> <out.DebugV>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/debuggroups/group_file_writer.h"

// Exit code 2 means wrong usage; 1 means a file could not be read or written, or the description
// was refused.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: debuggroups <description.txt> <out.DebugV>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "debuggroups: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    // An empty input inserts nothing and sets the fail bit on text, but text.str() still gives an
    // empty string, so it reaches the parser as an empty description.
    text << in.rdbuf();
    std::vector<debuggroups::Record> records;
    debuggroups::Damage damage;
    std::string error;
    // Parsing comes before the output is opened, so a refused description leaves an existing
    // output file as it was.
    if (!debuggroups::ParseDescription(text.str(), records, damage, error)) {
        std::fprintf(stderr, "debuggroups: %s\n", error.c_str());
        return 1;
    }
    const auto bytes = debuggroups::MakeGroupFile(records, damage);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "debuggroups: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
