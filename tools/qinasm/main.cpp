// qinasm <in.qasm> <out.jab> [--debug]: assembles a script image; --debug also
// writes its debug-information file and the variable watch's group file beside it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include "tools/qinasm/assembler.h"

static bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state that the write keeps, so one test covers
    // both.
    return static_cast<bool>(out);
}

// The image's path with another extension.
static std::string BesidePath(const std::string& image, const char* extension)
{
    std::size_t slash = image.find_last_of('/');
    std::size_t dot = image.rfind('.');
    // A dot starts an extension only after the last slash: "out/a.jab" loses ".jab", while
    // "v1.2/image" has its dot in a folder name and is kept whole.
    std::string base =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? image.substr(0, dot) : image;
    return base + extension;
}

int main(int argc, char** argv)
{
    std::string input, output;
    bool debug = false;
    // The first two arguments other than --debug are the input and the output, wherever the flag
    // stands. One more clears both and ends the loop, so the check below prints the usage.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--debug")
            debug = true;
        else if (input.empty())
            input = arg;
        else if (output.empty())
            output = arg;
        else
            input.clear(), output.clear(), i = argc;
    }
    if (input.empty() || output.empty()) {
        std::fprintf(stderr, "usage: qinasm <in.qasm> <out.jab> [--debug]\n");
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qinasm: cannot read %s\n", input.c_str());
        return 1;
    }
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    qinasm::AssembleOutput result;
    std::string error;
    const std::size_t slash = input.find_last_of('/');
    // The assembler gets the bare file name: "scripts/a.qasm" becomes "a.qasm".
    const std::string sourceName = slash == std::string::npos ? input : input.substr(slash + 1);
    if (!qinasm::Assemble(source, result, error, sourceName)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    // The short-circuit order writes the image first; the two companion files follow only with
    // --debug and only once the image is written.
    if (!WriteFile(output, result.image) ||
        (debug &&
         (!WriteFile(BesidePath(output, ".DebugA"), result.debugFile) ||
          !WriteFile(BesidePath(output, ".DebugV"), result.groupFile)))) {
        std::fprintf(stderr, "qinasm: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
