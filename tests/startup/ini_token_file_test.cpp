/*
 * Checks the tokenizer startup::CTokenFile on byte buffers handed over with setData, with no file
 * on disk. scanToken returns false both at the end of the input and on a bad character, so state()
 * has to be read afterwards: 0 means a normal end, 1 a scan error. The later tests cover expect
 * and readInt, which build on those tokens.
 */
#include "startup/ini_token_file.h"

#include <gtest/gtest.h>

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Every token until the scanner stops, joined by '|', then the final state.
std::pair<std::string, int> ScanAll(const std::string& input)
{
    startup::CTokenFile file;
    file.setData(Bytes(input));
    std::string all, token;
    // The guard ends the loop after 100 tokens in case the scanner stops advancing.
    for (int guard = 0; guard < 100 && file.scanToken(token); ++guard)
        all += (all.empty() ? "" : "|") + token;
    return {all, file.state()};
}

TEST(TokenFile, ScansTokensAndStopsWithState)
{
    // Tokens found before an error are kept: "1.2.3" yields 1.2 and stops at the second dot with
    // state 1. A minus belongs to a number only when digits follow, so "-x" splits in two. The
    // input with a zero byte is given its length, as it would otherwise end there.
    struct Case {
        std::string input, tokens;
        int state;
    } cases[] = {
        {"", "", 0},
        {"Name1 = 12", "Name1|=|12", 0},
        {"-5.25,-x", "-5.25|,|-|x", 0},
        {"1.2.3", "1.2", 1},
        {"a_b", "a", 1},
        {"\"x y\"{}[]", "x y|{|}|[|]", 0},
        {"A ; note \x83\x65\nB // note\nC//", "A|B|C", 0},
        {std::string("\t\x7F\0A", 4), "A", 0},
        {"A / B", "A", 1},
        {"\"open", "", 1},
        {"\x83\x65", "", 1}, // a two-byte character outside quotes
        // A second byte of 0x22 does not end the string; here it leaves it open.
        {"\"\x81\x22\"", "\x81\x22", 0},
        {"\"\x81\x22", "", 1},
        {"12abc", "12|abc", 0},
    };
    for (const auto& c : cases) {
        const auto [tokens, state] = ScanAll(c.input);
        EXPECT_EQ(tokens, c.tokens) << c.input;
        EXPECT_EQ(state, c.state) << c.input;
    }
}

TEST(TokenFile, TokenLongerThanBufferIsScanError)
{
    for (const bool quoted : {false, true}) {
        // The longest token is one byte shorter than the buffer. The quotes are not counted, so
        // the limit is the same for both forms.
        const std::string fits(startup::CTokenFile::TokenBufferSize - 1, 'a');
        const std::string tooLong(startup::CTokenFile::TokenBufferSize, 'a');
        auto wrap = [&](const std::string& s) { return quoted ? "\"" + s + "\"" : s; };
        EXPECT_EQ(ScanAll(wrap(fits)), std::make_pair(fits, 0));
        EXPECT_EQ(ScanAll(wrap(tooLong)), std::make_pair(std::string(), 1));
    }
}

TEST(TokenFile, ExpectPutsCursorBackOnMismatch)
{
    startup::CTokenFile file;
    // The failed expect("=") must leave "[" unread for the next call. At the end, expect(",")
    // finds no token, which is a mismatch and not a scan error, so the state stays 0.
    file.setData(Bytes("[ 3"));
    EXPECT_FALSE(file.expect("="));
    EXPECT_TRUE(file.expect("["));
    int v = 0;
    EXPECT_TRUE(file.readInt(v));
    EXPECT_EQ(v, 3);
    EXPECT_FALSE(file.expect(","));
    EXPECT_EQ(file.state(), 0);
}

TEST(TokenFile, ReadIntReadsLikePercentD)
{
    // Reading stops at the first character that does not fit, so 1.9 gives 1 and " 15x" gives 15.
    // Numbers beyond the int range are clamped to its ends.
    struct Case {
        std::string input;
        bool ok;
        int value;
    } cases[] = {
        {"42", true, 42},
        {"-7", true, -7},
        {"1.9", true, 1},
        {"\" 15x\"", true, 15},
        {"\"+4\"", true, 4},
        {"abc", false, 0},
        {"-", false, 0},
        {"\"\"", false, 0},
        {"", false, 0},
        {"99999999999", true, 2147483647},
        {"-99999999999", true, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        startup::CTokenFile file;
        file.setData(Bytes(c.input));
        int v = 0;
        EXPECT_EQ(file.readInt(v), c.ok) << c.input;
        EXPECT_EQ(v, c.ok ? c.value : 0) << c.input;
    }
}

} // namespace
