#include "platform/text/sjis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/text/sjis_cursor.h"

namespace platform::text {
namespace {

// One converter per thread and direction: iconv descriptors carry state and
// are not safe to share.
class CConverter {
public:
    CConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~CConverter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // skipBad(in, left) gives the length of the unconvertible sequence at in.
    template <class SkipBad>
    std::string Convert(std::string_view input, std::string_view replacement, SkipBad skipBad)
    {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            out.assign(input);
            return out;
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof(buffer);
            const size_t rc = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated sequence at the end): replace and go on.
            out.append(replacement);
            const size_t skip = std::min(inLeft, std::max<size_t>(1, skipBad(in, inLeft)));
            in += skip;
            inLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

private:
    iconv_t cd_;
};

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
// need no converter.
bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string CP932ToUTF8(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    thread_local CConverter converter("UTF-8", "CP932");
    return converter.Convert(cp932, "\xEF\xBF\xBD", SjisBadLength);
}

std::string UTF8ToCP932(std::string_view utf8, std::string_view replacement)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local CConverter converter("CP932", "UTF-8");
    return converter.Convert(utf8, replacement, Utf8BadLength);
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
