#include "platform/text/sjis.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>

#include <string>
#include <thread>
#include <vector>

using namespace platform::text;

TEST(SjisTest, JapaneseRoundTrip)
{
    // "ソ" ends in 0x5C, which must survive as a trail byte, not a backslash.
    const std::string utf8 = "日本語ソ\\a";
    const std::string cp932 = UTF8ToCP932(utf8);
    EXPECT_EQ(cp932, "\x93\xFA\x96\x7B\x8C\xEA\x83\x5C\\a");
    EXPECT_EQ(CP932ToUTF8(cp932), utf8);
}

TEST(SjisTest, BadInputIsReplaced)
{
    struct Case {
        std::string in, out;
        bool toUtf8;
    } cases[] = {
        {"a\x85\x40"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         true}, // unassigned pair is one character
        {"a\xA0"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         true},                             // undefined single byte
        {"ab\x81", "ab\xEF\xBF\xBD", true}, // lead byte cut off at the end
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b", false}, // no CP932 form
        {"a\xFF"
         "b",
         "a?b", false},             // not UTF-8
        {"a\xE6\x97", "a?", false}, // truncated sequence
        {"\xE6\x97"
         "x",
         "?x", false}, // broken sequence: one replacement, next byte kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.toUtf8 ? CP932ToUTF8(c.in) : UTF8ToCP932(c.in), c.out) << c.in;
}

TEST(SjisTest, LiteralsAreConvertedOnceAndShared)
{
    static const char* const literal = "データ";
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = Sjis(literal); });
    for (auto& t : threads)
        t.join();
    for (const char* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_STREQ(seen[0], "\x83\x66\x81\x5B\x83\x5E");
    EXPECT_STREQ(Sjis(nullptr), "");
}

namespace {

// The C library's converter with the same rule for bytes that do not convert
// (one replacement, then on past the broken character): what the tables
// must reproduce byte for byte.
class CLibraryConverter {
public:
    CLibraryConverter(const char* to, const char* from, std::string_view replacement,
                      size_t (*badLength)(const unsigned char*, size_t))
        : cd_(iconv_open(to, from)),
          replacement_(replacement),
          badLength_(badLength)
    {
        EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1));
    }
    ~CLibraryConverter() { iconv_close(cd_); }
    CLibraryConverter(const CLibraryConverter&) = delete;
    CLibraryConverter& operator=(const CLibraryConverter&) = delete;

    std::string Convert(std::string_view in)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char* p = const_cast<char*>(in.data());
        size_t left = in.size();
        while (left > 0) {
            char buffer[256];
            char* dst = buffer;
            size_t room = sizeof(buffer);
            const size_t rc = iconv(cd_, &p, &left, &dst, &room);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            out.append(replacement_);
            const size_t skip =
                std::min(left, std::max<size_t>(1, badLength_(reinterpret_cast<const unsigned char*>(p), left)));
            p += skip;
            left -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
    std::string replacement_;
    size_t (*badLength_)(const unsigned char*, size_t);
};

size_t SjisBad(const unsigned char* p, size_t left) { return IsSjisLeadByte(p[0]) && left > 1 ? 2 : 1; }

size_t Utf8Bad(const unsigned char* p, size_t left)
{
    const size_t len = p[0] >= 0xF0 && p[0] <= 0xF4 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC2 && p[0] < 0xE0 ? 2 : 1;
    for (size_t i = 1; i < len; ++i)
        if (i >= left || (p[i] & 0xC0) != 0x80)
            return i;
    return len;
}

struct References {
    CLibraryConverter toUtf8{"UTF-8", "CP932", "\xEF\xBF\xBD", SjisBad};
    CLibraryConverter toCp932{"CP932", "UTF-8", "?", Utf8Bad};

    void ExpectSame(const std::string& bytes)
    {
        ASSERT_EQ(CP932ToUTF8(bytes), toUtf8.Convert(bytes)) << bytes;
        ASSERT_EQ(UTF8ToCP932(bytes, "?"), toCp932.Convert(bytes)) << bytes;
    }
};

} // namespace

// The converter's tables against the C library's own converter: every single
// byte and byte pair, every character of the Basic Multilingual Plane and
// some beyond, and random byte strings, both ways.
TEST(SjisTest, ConvertsAsTheCLibraryDoes)
{
    References reference;
    for (int a = 0x80; a <= 0xFF; ++a) {
        reference.ExpectSame(std::string{char(a)});
        reference.ExpectSame(std::string{char(a), 'x'});
        for (int b = 0; b <= 0xFF; ++b)
            reference.ExpectSame(std::string{char(a), char(b), 'y'});
    }
    for (std::uint32_t c = 0x80; c < 0x110000; c += c < 0x10000 ? 1 : 0x3FF) {
        std::string utf8;
        if (c < 0x800) {
            utf8 = {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            utf8 = {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            utf8 = {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                    char(0x80 | (c & 0x3F))};
        }
        reference.ExpectSame("a" + utf8 + "b");
    }
    std::mt19937 random(932);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(1 + random() % 12, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 4 ? 0x80 + random() % 0x80 : random() % 0x80);
        reference.ExpectSame(bytes);
    }
}
