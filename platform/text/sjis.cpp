#include "platform/text/sjis.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/text/sjis_cursor.h"

namespace platform::text {
namespace {

// kSingleBytes, kLeadIndex, kPairs, kEncodeBlockOf and kEncodeBlocks: the C
// library's CP932 mapping, read off its converter when building
// (tools/cp932tables). Converting through tables of our own spares every run
// the converter module the library would load, and gives the same bytes.
#include "cp932_tables.inc"

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

size_t SjisBadLength(const char* p, size_t left)
{
    // A lead byte whose pair does not convert is dropped as a whole so that
    // its trail byte is not read as a character of its own.
    return CSjisCursor::LengthAt({p, left}, 0);
}

size_t Utf8BadLength(const char* p, size_t left)
{
    const auto c = static_cast<unsigned char>(p[0]);
    size_t len = 1;
    if (c >= 0xF0 && c <= 0xF4)
        len = 4;
    else if (c >= 0xE0)
        len = 3;
    else if (c >= 0xC2 && c < 0xE0)
        len = 2;
    else
        return 1;
    // One replacement for the longest broken prefix; the byte that breaks it
    // starts afresh.
    for (size_t i = 1; i < len; ++i)
        if (i >= left || (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return i;
    return len;
}

// Both encodings write the ASCII range alike, so most texts (paths, names)
// are copied as they stand.
bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// The character of the well-formed UTF-8 sequence at p (overlong forms,
// surrogates and values past U+10FFFF are not); 0 bytes when there is none.
size_t DecodeUtf8(const unsigned char* p, size_t left, std::uint32_t& c)
{
    const unsigned lead = p[0];
    size_t len;
    unsigned low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (left < len || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (p[i] & 0x3F);
    }
    return len;
}

} // namespace

std::string CP932ToUTF8(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    const size_t n = cp932.size();
    for (size_t i = 0; i < n;) {
        const unsigned b = p[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::uint16_t single = kSingleBytes[b - 0x80];
        if (single == kLead && i + 1 < n) {
            if (const std::uint16_t c = kPairs[kLeadIndex[b - 0x80] - 1][p[i + 1]]) {
                AppendUtf8(out, c);
                i += 2;
                continue;
            }
        } else if (single != kLead && single != 0) {
            AppendUtf8(out, single);
            ++i;
            continue;
        }
        // No character starts here (a lead byte at the end included): replaced.
        out += kReplacementCharacter;
        i += std::min(n - i, std::max<size_t>(1, SjisBadLength(cp932.data() + i, n - i)));
    }
    return out;
}

std::string UTF8ToCP932(std::string_view utf8, std::string_view replacement)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            out += static_cast<char>(p[i]);
            ++i;
            continue;
        }
        std::uint32_t c = 0;
        const size_t len = DecodeUtf8(p + i, n - i, c);
        const std::uint16_t bytes = len && c <= 0xFFFF ? kEncodeBlocks[kEncodeBlockOf[c >> 8]][c & 0xFF] : 0;
        if (bytes) {
            if (bytes >= 0x100)
                out += static_cast<char>(bytes >> 8);
            out += static_cast<char>(bytes & 0xFF);
            i += len;
            continue;
        }
        // Not UTF-8, or a character without a CP932 form.
        out += replacement;
        i += std::min(n - i, std::max<size_t>(1, Utf8BadLength(utf8.data() + i, n - i)));
    }
    return out;
}

const char* Sjis(const char* utf8Literal)
{
    if (!utf8Literal)
        return "";
    static std::mutex lock;
    static auto* interned = new std::unordered_map<const char*, std::unique_ptr<const std::string>>;
    std::lock_guard guard(lock);
    auto& slot = (*interned)[utf8Literal];
    if (!slot)
        slot = std::make_unique<const std::string>(UTF8ToCP932(utf8Literal));
    return slot->c_str();
}

} // namespace platform::text
