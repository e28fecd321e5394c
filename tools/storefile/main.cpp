// storefile: the store files and their text form.
//   storefile text <store file> <text file>
//   storefile pack <text file> <store file> [--damage=none|tag|short|huge]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/storefile/store_text.h"

namespace {

// The iterators read the stream's buffer directly, so reaching the end leaves the stream state
// alone. A failed open has already set the fail bit, and that is what gives false; an empty file
// gives true with no bytes.
bool ReadAll(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return static_cast<bool>(in) || in.eof();
}

bool WriteAll(const char* path, const void* data, std::size_t size)
{
    // Binary mode keeps '\n' in the text form and any 0x0A in a packed file from being widened on
    // Windows.
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

int Usage()
{
    std::fputs("usage: storefile text <store file> <text file>\n"
               "       storefile pack <text file> <store file> [--damage=none|tag|short|huge]\n",
               stderr);
    // Exit code 2 means a wrong command line; 1 means that reading, converting or writing went
    // wrong.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string command = argv[1];
    std::string input, error;
    // The input is read before the command is looked at, so an unknown command with an unreadable
    // file ends with 1, not 2.
    if (!ReadAll(argv[2], input)) {
        std::fprintf(stderr, "storefile: cannot read %s\n", argv[2]);
        return 1;
    }
    if (command == "text" && argc == 4) {
        std::string text;
        if (!storetext::FileToText({input.begin(), input.end()}, text, error)) {
            std::fprintf(stderr, "storefile: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        return WriteAll(argv[3], text.data(), text.size()) ? 0 : 1;
    }
    if (command == "pack" && argc <= 5) {
        storetext::Damage damage = storetext::Damage::None;
        const std::string option = argc == 5 ? argv[4] : "--damage=none";
        // rfind with position 0 is a prefix test, and 9 is the length of "--damage=", so
        // "--damage=tag" leaves "tag" for ParseDamage.
        if (option.rfind("--damage=", 0) != 0 || !storetext::ParseDamage(option.substr(9), damage))
            return Usage();
        std::vector<unsigned char> file;
        if (!storetext::TextToFile(input, file, error)) {
            std::fprintf(stderr, "storefile: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        // Damage goes on the finished bytes, after packing, because TextToFile has no way to write
        // a wrong tag or size itself.
        file = storetext::Damaged(std::move(file), damage);
        return WriteAll(argv[3], file.data(), file.size()) ? 0 : 1;
    }
    return Usage();
}
