/*
 * Sorts single words of EX source into token kinds and renders tokens as text for messages. A word
 * is first compared with a table of fixed spellings and only then judged by its shape, so reserved
 * words win over names. The functions keep no state between calls apart from one message format.
 */
#include "data/ex_text/token.h"

#include <array>

#include "base/common/format.h"
#include "platform/text/sjis.h"

namespace exfile {

namespace {

struct FixedWord {
    std::string_view text;
    std::int32_t kind;
};

// Matching is exact and case-sensitive, so "Int" is an ordinary name. Shifts and unary operators
// have no entry, since they are formed from these kinds while an expression is built.
constexpr FixedWord kFixedWords[] = {
    {"int", TOKEN_DATATYPE},
    {"string", TOKEN_DATATYPE},
    {"float", TOKEN_DATATYPE},
    {"key", TOKEN_DATATYPE},
    {"#EX", TOKEN_SYSTEM},
    {"#define", TOKEN_SYSTEM},
    {"#include", TOKEN_SYSTEM},
    {"#gamename", TOKEN_SYSTEM},
    {"#EOF", TOKEN_SYSTEM},
    {";", TOKEN_SEMICOLON},
    {",", TOKEN_COMMA},
    {"(", TOKEN_BLOCK_DEFINE_S},
    {")", TOKEN_BLOCK_DEFINE_E},
    {"{", TOKEN_BLOCK_DATA_S},
    {"}", TOKEN_BLOCK_DATA_E},
    {"[", TOKEN_BLOCK_ARRAY_S},
    {"]", TOKEN_BLOCK_ARRAY_E},
    {"=", TOKEN_EQUAL},
    {"*", TOKEN_ASTERISK},
    {"/", TOKEN_SLASH},
    {"+", TOKEN_PLUS},
    {"-", TOKEN_MINUS},
    {"<", TOKEN_LT},
    {">", TOKEN_GT},
    {"%", TOKEN_PERCENT},
    {"&", TOKEN_AND},
    {"|", TOKEN_OR},
    {"^", TOKEN_XOR},
    {"~", TOKEN_TILDE},
};

// Indexed by the kind's value, so the order must follow TokenKind: entry 16 is TOKEN_NUMERAL. A
// new kind needs its name at the same position and a larger array size.
constexpr std::array<const char*, 30> kKindNames{
    "TOKEN_NONE",
    "TOKEN_DATATYPE",
    "TOKEN_SYSTEM",
    "TOKEN_SEMICOLON",
    "TOKEN_COMMA",
    "TOKEN_BLOCK_DEFINE_S",
    "TOKEN_BLOCK_DEFINE_E",
    "TOKEN_BLOCK_DATA_S",
    "TOKEN_BLOCK_DATA_E",
    "TOKEN_BLOCK_ARRAY_S",
    "TOKEN_BLOCK_ARRAY_E",
    "TOKEN_EQUAL",
    "TOKEN_ASTERISK",
    "TOKEN_SLASH",
    "TOKEN_PLUS",
    "TOKEN_MINUS",
    "TOKEN_NUMERAL",
    "TOKEN_STRING",
    "TOKEN_DATANAME",
    "TOKEN_LT",
    "TOKEN_GT",
    "TOKEN_MONADIC",
    "TOKEN_LSHIFT",
    "TOKEN_RSHIFT",
    "TOKEN_PERCENT",
    "TOKEN_AND",
    "TOKEN_OR",
    "TOKEN_XOR",
    "TOKEN_TILDE",
    "COMMENT",
};

} // namespace

std::int32_t GetTokenKind(std::string_view text)
{
    if (text.empty())
        return TOKEN_NONE;
    for (const FixedWord& word : kFixedWords) {
        if (word.text == text)
            return word.kind;
    }
    // The first digit alone decides, so "12abc" is a numeral here too; CTokenList::CheckNumerals
    // is what reports it.
    if (text[0] >= '0' && text[0] <= '9')
        return TOKEN_NUMERAL;
    // The length test keeps a lone quote from serving as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return TOKEN_STRING;
    // A dot is not allowed in a name, so ".5" ends as TOKEN_NONE, which an expression refuses.
    if (text.find('.') == std::string_view::npos)
        return TOKEN_DATANAME;
    return TOKEN_NONE;
}

const char* GetTokenKindName(std::int32_t kind)
{
    // The lower bound matters because the kind is a signed integer and would turn into a huge
    // index.
    return kind >= 0 && kind < static_cast<std::int32_t>(kKindNames.size()) ? kKindNames[static_cast<std::size_t>(kind)]
                                                                            : "";
}

std::string DescribeToken(const CToken& token)
{
    // Being static, the format is prepared on the first call and reused afterwards.
    static const char* const format = platform::text::Sjis("【Line：%d】【Name：%s】【Type：%s】");
    // The name is the token's own bytes, so the room grows with it.
    std::string out(token.text.size() + 160, '\0');
    const std::size_t written = common::FormatBounded(out.data(), out.size(), format, token.line, token.text.c_str(),
                                                      GetTokenKindName(token.kind));
    // Cuts off the unused zero bytes behind the formatted text.
    out.resize(written);
    return out;
}

} // namespace exfile
