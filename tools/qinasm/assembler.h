#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qinasm {

struct AssembleOutput {
    std::vector<unsigned char> image;     // the packed image file
    std::vector<unsigned char> debugFile; // its debug-information file, paired by key
    std::vector<unsigned char> groupFile; // the variable watch's group file: every global by its group= folder
    std::int32_t key = 0;
};

// Assembles the text format of README.md. False with "line N: reason" in error.
// sourceName is the source file's name in the debug information.
bool Assemble(const std::string& source, AssembleOutput& output, std::string& error,
              const std::string& sourceName = "main.qasm");

} // namespace qinasm
