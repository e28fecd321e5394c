/*
 * Pins down the byte-level behaviour of CTokenFile, which splits a text held in memory into typed
 * tokens. A helper drains a whole input through ReadToken into a list, so one table can state the
 * expected tokens as kind and text pairs. The later tests drive the reader call by call, because
 * they watch the read position: it stays put after a failed read, goes back after a failed match,
 * and moves on after a failed conversion. Inputs are kept in named strings that outlive the reader
 * built over them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/foundation/token_file.h"

namespace sealengine {
namespace {

// One expected or actual result of ReadToken. The defaulted comparison checks kind and text
// together, which lets whole token lists be compared with one EXPECT_EQ.
struct Token {
    int kind;
    std::string text;
    bool operator==(const Token&) const = default;
};

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of Token;
// without it a failing comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Token& token)
{
    return out << "{" << token.kind << ", \"" << token.text << "\"}";
}

// Every token up to and including the first that is not read (end or error).
std::vector<Token> Tokens(const std::string& input)
{
    // Pointer and length are passed, not a C string, so a zero byte inside the input reaches the
    // reader.
    CTokenFile file(input.data(), input.size());
    std::vector<Token> tokens;
    for (;;) {
        // A new token for each call keeps the text of the previous one out of the list. ReadToken
        // takes the text first and the kind second, the reverse of the field order.
        Token token{-1, ""};
        const bool read = file.ReadToken(token.text, token.kind);
        tokens.push_back(token);
        if (!read)
            return tokens;
    }
}

constexpr int kErr = CTokenFile::kError;
constexpr int kEnd = CTokenFile::kEnd;
constexpr int kInt = CTokenFile::kInteger;
constexpr int kReal = CTokenFile::kReal;
constexpr int kId = CTokenFile::kIdentifier;
constexpr int kStr = CTokenFile::kString;
constexpr int kPun = CTokenFile::kPunctuation;

TEST(TokenFileTest, ReadsTokensOfEveryKind)
{
    // Kinds follow the first byte. In "12.5.3" the real ends before the second point, and a point
    // starts no token, so the error comes next. A minus sign without a digit right after it is
    // still of integer kind. A "//" comment may end with the input, while a ";" comment needs its
    // line end. In the two-byte cases a lead byte takes the next byte with it, even a quote or a
    // line feed: "\x81\"" inside a string is one character, and the quote after it closes the
    // string.
    const struct {
        std::string input;
        std::vector<Token> tokens;
    } cases[] = {
        {"", {{kEnd, ""}}},
        {" \t\r\n\x7f", {{kEnd, ""}}},
        {std::string("a\0b", 3), {{kId, "a"}, {kId, "b"}, {kEnd, ""}}},
        {"abc_1", {{kId, "abc"}, {kErr, ""}}},
        {"a1B2 1a", {{kId, "a1B2"}, {kInt, "1"}, {kId, "a"}, {kEnd, ""}}},
        {"12.5.3", {{kReal, "12.5"}, {kErr, ""}}},
        {"-12 3.25 -0.5 5. 7-",
         {{kInt, "-12"}, {kReal, "3.25"}, {kReal, "-0.5"}, {kReal, "5."}, {kInt, "7"}, {kInt, "-"}, {kEnd, ""}}},
        {"- 5", {{kInt, "-"}, {kInt, "5"}, {kEnd, ""}}},
        {".5", {{kErr, ""}}},
        {"( ) * + , / = [ ] { }",
         {{kPun, "("},
          {kPun, ")"},
          {kPun, "*"},
          {kPun, "+"},
          {kPun, ","},
          {kPun, "/"},
          {kPun, "="},
          {kPun, "["},
          {kPun, "]"},
          {kPun, "{"},
          {kPun, "}"},
          {kEnd, ""}}},
        {"==", {{kPun, "="}, {kPun, "="}, {kEnd, ""}}},
        {"x/", {{kId, "x"}, {kPun, "/"}, {kEnd, ""}}},
        {"a // b\r\nc", {{kId, "a"}, {kId, "c"}, {kEnd, ""}}},
        {"a // no line end", {{kId, "a"}, {kEnd, ""}}},
        {"a ; b\nc ; d\n", {{kId, "a"}, {kId, "c"}, {kEnd, ""}}},
        {"a ; no line end", {{kId, "a"}, {kErr, ""}}},
        {"\"a // b ; c\nd\" e", {{kStr, "a // b ; c\nd"}, {kId, "e"}, {kEnd, ""}}},
        {"\"\"", {{kStr, ""}, {kEnd, ""}}},
        {"\"open", {{kErr, ""}}},
        {"!", {{kErr, ""}}},
        {"'", {{kErr, ""}}},
        {"\xb1", {{kErr, ""}}}, // a one-byte kana starts nothing
        // Two-byte characters are whole: in identifiers, strings and comments.
        {"\x82\xa0\x82\xa2x1 \x83\x5c", {{kId, "\x82\xa0\x82\xa2x1"}, {kId, "\x83\x5c"}, {kEnd, ""}}},
        {"\"\x81\"\"", {{kStr, "\x81\""}, {kEnd, ""}}},
        {"// \x81\n still comment\nz", {{kId, "z"}, {kEnd, ""}}},
        {"; \x81\n still comment\nz", {{kId, "z"}, {kEnd, ""}}},
        {"a \x81", {{kId, "a"}, {kId, "\x81"}, {kEnd, ""}}}, // a lead byte cut by the end stays alone
        {"\"\x81", {{kErr, ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.input), c.tokens) << "input: " << c.input;
}

// "abc" fills offsets 0 to 2, so the underscore sits at 3. A caller that loops until success would
// never finish, since a repeated read fails at the same place.
TEST(TokenFileTest, AnErrorLeavesThePositionOnTheBadByte)
{
    const std::string input = "abc_1";
    CTokenFile file(input.data(), input.size());
    std::string text;
    int kind = -1;
    ASSERT_TRUE(file.ReadToken(text, kind));
    EXPECT_FALSE(file.ReadToken(text, kind));
    EXPECT_EQ(kind, kErr);
    EXPECT_EQ(file.Position(), 3u);
    EXPECT_FALSE(file.ReadToken(text, kind)); // and stays there
    EXPECT_EQ(file.Position(), 3u);
}

TEST(TokenFileTest, TokensLongerThanTheBufferAreErrors)
{
    const std::size_t max = CTokenFile::kMaxTokenLength;
    ASSERT_EQ(max, 16383u);
    // The quotes lie outside the body because they do not count towards the length: a string of
    // exactly max characters plus its two quotes is still read.
    const struct {
        std::string body;
        std::string before, after; // around the body in the text
        int kind;
    } cases[] = {
        {std::string(max, 'a'), "", "", kId},
        {std::string(max, '1'), "", "", kInt},
        {std::string(max, 'q'), "\"", "\"", kStr},
    };
    for (const auto& c : cases) {
        // Zero extra characters is the longest token accepted, one is the first refused, and 2000
        // shows that a long overrun ends the same way.
        for (const std::size_t extra : {0u, 1u, 2000u}) {
            const std::string body = c.body + std::string(extra, c.body[0]);
            // Two blanks in front put the token at offset 2, which tells its first byte from the
            // start of the input.
            const std::string input = "  " + c.before + body + c.after + " z";
            CTokenFile file(input.data(), input.size());
            std::string text;
            int kind = -1;
            if (extra == 0) {
                ASSERT_TRUE(file.ReadToken(text, kind));
                EXPECT_EQ(kind, c.kind);
                EXPECT_EQ(text, body);
            } else {
                EXPECT_FALSE(file.ReadToken(text, kind)) << "kind " << c.kind << " +" << extra;
                EXPECT_EQ(kind, kErr);
                EXPECT_TRUE(text.empty());
                EXPECT_EQ(file.Position(), 2u); // on the token's first byte
            }
        }
    }
    // A real number: the point counts towards the length.
    const std::string real = std::string(max - 2, '9') + ".5";
    CTokenFile file(real.data(), real.size());
    std::string text;
    int kind = -1;
    EXPECT_TRUE(file.ReadToken(text, kind));
    EXPECT_EQ(kind, kReal);
    const std::string longer = "9" + real;
    CTokenFile longFile(longer.data(), longer.size());
    EXPECT_FALSE(longFile.ReadToken(text, kind));
}

// Punctuation is read one character at a time, so "==" can never equal a single token here and has
// to be matched as two "=".
TEST(TokenFileTest, MatchTokenGivesBackWhatItDoesNotTake)
{
    const std::string input = "  // note\n ==";
    CTokenFile file(input.data(), input.size());
    EXPECT_FALSE(file.MatchToken("=="));
    EXPECT_EQ(file.Position(), 0u); // blanks and the comment are read again
    EXPECT_TRUE(file.MatchToken("="));
    EXPECT_TRUE(file.MatchToken("="));
    EXPECT_FALSE(file.MatchToken("="));
    EXPECT_EQ(file.Position(), input.size());

    // Any kind matches by its text, case-sensitively; a failed read gives back too.
    const std::string quoted = "\"x\" Y _";
    CTokenFile other(quoted.data(), quoted.size());
    EXPECT_TRUE(other.MatchToken("x"));
    EXPECT_FALSE(other.MatchToken("y"));
    EXPECT_TRUE(other.MatchToken("Y"));
    // "Y" ends at offset 5 and the underscore is at 6. The read fails there, yet the position
    // returns to 5, before the blank.
    EXPECT_FALSE(other.MatchToken("_"));
    EXPECT_EQ(other.Position(), 5u);
}

// ReadFloat takes integer tokens as well as reals, but they must still fit int32: "2147483648"
// fails for both calls, although a float could hold it. "2147483647" passes and rounds up to
// 2147483648.0f.
TEST(TokenFileTest, ReadIntAndReadFloatConvertTheirKindsOnly)
{
    const struct {
        const char* input;
        bool intRead;
        int intValue;
        bool floatRead;
        float floatValue;
    } cases[] = {
        {"42", true, 42, true, 42.0f}, {"-7", true, -7, true, -7.0f},     {"- 5", false, 0, false, 0.0f},
        {"1.5", false, 0, true, 1.5f}, {"-0.25", false, 0, true, -0.25f}, {"5.", false, 0, true, 5.0f},
        {"-.", false, 0, false, 0.0f}, {"abc", false, 0, false, 0.0f},    {"\"1\"", false, 0, false, 0.0f},
        {"", false, 0, false, 0.0f},
        // Integers outside int32 fail like any other bad integer.
        {"2147483647", true, 2147483647, true, 2147483648.0f},
        {"-2147483648", true, INT32_MIN, true, -2147483648.0f},
        {"2147483648", false, 0, false, 0.0f},
        {"-2147483649", false, 0, false, 0.0f},
        {"99999999999999999999", false, 0, false, 0.0f},
    };
    for (const auto& c : cases) {
        const std::string input = c.input;
        // Each conversion gets its own reader, as the first would otherwise use up the only token.
        CTokenFile a(input.data(), input.size());
        int i = 0;
        EXPECT_EQ(a.ReadInt(i), c.intRead) << input;
        // The value is compared only after a successful read; what a failed one leaves in it is
        // not fixed here.
        if (c.intRead) {
            EXPECT_EQ(i, c.intValue) << input;
        }
        CTokenFile b(input.data(), input.size());
        float f = 0.0f;
        EXPECT_EQ(b.ReadFloat(f), c.floatRead) << input;
        if (c.floatRead) {
            EXPECT_EQ(f, c.floatValue) << input;
        }
    }
    // A failed conversion consumes its token.
    const std::string input = "1.5 2";
    CTokenFile file(input.data(), input.size());
    int value = 0;
    EXPECT_FALSE(file.ReadInt(value));
    // "1.5" was read whole as a real before ReadInt refused it, so the next call starts at offset
    // 3 and finds the 2.
    EXPECT_EQ(file.Position(), 3u);
    EXPECT_TRUE(file.ReadInt(value));
    EXPECT_EQ(value, 2);
}

TEST(TokenFileTest, AnEmptyOrNullTextEndsAtOnce)
{
    CTokenFile file(nullptr, 0);
    std::string text = "old";
    int kind = -1;
    EXPECT_FALSE(file.ReadToken(text, kind));
    EXPECT_EQ(kind, kEnd);
    EXPECT_TRUE(text.empty());
    // At the end the token text is empty too, but a match needs a token that was read, so equal
    // text is not enough.
    EXPECT_FALSE(file.MatchToken(""));
}

} // namespace
} // namespace sealengine
