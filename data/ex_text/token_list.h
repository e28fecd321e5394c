#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/ex/debug_output_wrapper.h"
#include "data/ex_text/token.h"

// The tokens of one EX source with the passes that run before parsing:
// include expansion, the number check and "#define" substitution.
namespace exfile {

class CTokenList {
public:
    // Reports go into the log when there is one.
    explicit CTokenList(std::string* log = nullptr) : log_(log) {}

    // Clears the list and reads the file; a file that cannot be read leaves it empty.
    void LoadFile(const std::string& path);
    // Appends the tokens of the bytes, then "#EOF".
    void Tokenize(std::string_view bytes);
    void Clear();

    // Moves the cursor on and answers the token there, or null past the end.
    const CToken* Next();
    // The token under the cursor, or null.
    const CToken* Current() const;
    std::int32_t GetCursor() const { return cursor_; }
    void SetCursor(std::int32_t cursor) { cursor_ = cursor; }

    const std::vector<CToken>& GetTokens() const { return tokens_; }
    const std::string& GetSourceName() const { return sourceName_; }
    std::string* GetLog() const { return log_; }

    // The message to the debug output; with a token, its indented description
    // to the debug output and to the log.
    void ReportError(const CToken* token, const char* message) const;

    // Splices every "#include"d file in after its string token. "seen" holds
    // every path of the compile so far: a path never enters twice.
    bool ExpandIncludes(std::vector<std::string>& seen);
    // Reports every numeral that is neither an integer nor a decimal text.
    bool CheckNumerals();
    // Replaces the names of "#define name = number" lines by their numbers.
    bool ApplyDefines();

private:
    bool ExpandIncludes(std::vector<std::string>& seen, int depth);

    std::string sourceName_;
    std::vector<CToken> tokens_;
    std::int32_t cursor_ = 0;
    std::string* log_;
    [[maybe_unused]] CDebugOutputWrapper debug_;
};

} // namespace exfile
