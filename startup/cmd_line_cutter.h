#pragma once
#include <string>
#include <utility>
#include <vector>

namespace kelp0 {

// Splits a Shift-JIS command line into (switch, value) pairs: "-X=value" or
// "/X=value" gives ("X", value); a plain or quoted argument gives ("", value).
class CCmdLineCutter {
public:
    using Pair = std::pair<std::string, std::string>;

    // False for a malformed line (switch without '=', unterminated quote); no pairs are kept then.
    bool Cut(const std::string& commandLine);
    const std::vector<Pair>& GetPairs() const { return pairs_; }

private:
    std::vector<Pair> pairs_;
};

// The command line the cutter expects, from the program's UTF-8 arguments
// (argv[1] onwards, in Shift-JIS, separated by blanks).
std::string JoinCommandLine(int argc, const char* const* argv);

} // namespace kelp0
