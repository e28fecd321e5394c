#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One token of EX source text: its bytes, its kind and the line it came from.
namespace exfile {

enum TokenKind : std::int32_t {
    TOKEN_NONE = 0,
    TOKEN_DATATYPE = 1,
    TOKEN_SYSTEM = 2,
    TOKEN_SEMICOLON = 3,
    TOKEN_COMMA = 4,
    TOKEN_BLOCK_DEFINE_S = 5,
    TOKEN_BLOCK_DEFINE_E = 6,
    TOKEN_BLOCK_DATA_S = 7,
    TOKEN_BLOCK_DATA_E = 8,
    TOKEN_BLOCK_ARRAY_S = 9,
    TOKEN_BLOCK_ARRAY_E = 10,
    TOKEN_EQUAL = 11,
    TOKEN_ASTERISK = 12,
    TOKEN_SLASH = 13,
    TOKEN_PLUS = 14,
    TOKEN_MINUS = 15,
    TOKEN_NUMERAL = 16,
    TOKEN_STRING = 17,
    TOKEN_DATANAME = 18,
    TOKEN_LT = 19,
    TOKEN_GT = 20,
    TOKEN_MONADIC = 21,
    TOKEN_LSHIFT = 22,
    TOKEN_RSHIFT = 23,
    TOKEN_PERCENT = 24,
    TOKEN_AND = 25,
    TOKEN_OR = 26,
    TOKEN_XOR = 27,
    TOKEN_TILDE = 28,
    COMMENT = 29,
};

class CToken {
public:
    CToken() = default;
    CToken(std::string text, std::int32_t kind, std::int32_t line) : text(std::move(text)), kind(kind), line(line) {}

    std::string GetText() const { return text; }
    bool Is(std::int32_t k, std::string_view t) const { return kind == k && text == t; }

    std::string text; // a string literal keeps the bytes between its quotes
    std::int32_t kind = TOKEN_NONE;
    std::int32_t line = 0;
};

// Kind of a word as the tokenizer classifies it.
std::int32_t GetTokenKind(std::string_view text);
// Name of a kind as messages show it; empty outside the table.
const char* GetTokenKindName(std::int32_t kind);
// "【Line：%d】【Name：%s】【Type：%s】" for the token.
std::string DescribeToken(const CToken& token);

} // namespace exfile
