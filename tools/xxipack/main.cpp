// xxipack: writes XXI tables.
//   xxipack text <plain.txt> <out>     plain table text -> stored text form
//   xxipack plain <stored> <out.txt>   stored text form -> plain text
//   xxipack binary <plain.txt> <out>   plain table text -> binary "XI2" form
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/xxipack/xxi_writer.h"

namespace {

// Only a failed open gives false; an empty file is read as no bytes and succeeds.
bool ReadHostFile(const char* path, std::vector<unsigned char>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Text and binary tables both pass through here, so binary mode is needed to keep each byte as
// encoded.
bool WriteHostFile(const char* path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int Usage()
{
    std::fprintf(stderr, "usage: xxipack text|plain|binary <input> <output>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // All three arguments are required in each mode, and the count is checked before any of them
    // is used.
    if (argc != 4)
        return Usage();
    std::vector<unsigned char> input;
    // The mode is compared only after the input has been read, so an unreadable file is reported
    // even if the mode is unknown too.
    if (!ReadHostFile(argv[2], input)) {
        std::fprintf(stderr, "xxipack: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<unsigned char> output;
    const std::string mode = argv[1];
    if (mode == "text") {
        output = xxipack::EncodeText({input.begin(), input.end()});
    } else if (mode == "plain") {
        const std::string plain = xxipack::DecodeText(input);
        output.assign(plain.begin(), plain.end());
    } else if (mode == "binary") {
        xxipack::BinaryTable table;
        std::string error;
        // TextToBinary expects the stored form, so the plain input is encoded first; it is decoded
        // again inside. On failure the program leaves before the output file is opened.
        if (!xxipack::TextToBinary(xxipack::EncodeText({input.begin(), input.end()}), table, error)) {
            std::fprintf(stderr, "xxipack: %s\n", error.c_str());
            return 1;
        }
        output = xxipack::EncodeBinary(table);
    } else {
        // An unknown mode also returns before the write, so an existing output file is not
        // truncated.
        return Usage();
    }
    if (!WriteHostFile(argv[3], output)) {
        std::fprintf(stderr, "xxipack: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
