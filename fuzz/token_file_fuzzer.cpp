// Reads arbitrary bytes as tokens until the end or an error: every token read
// moves forward, stays within the buffer's limit, and a token that
// MatchToken refuses (no token reads as a lone quote) is given back, all but
// the ";" comments before it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine3d/foundation/token_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using sealengine::CTokenFile;
    const char* text = reinterpret_cast<const char*>(data);
    CTokenFile file(text, size);
    for (;;) {
        std::size_t before = file.Position();
        if (file.MatchToken("\"") || file.Position() < before || file.Position() > size)
            __builtin_trap();
        before = file.Position();
        std::string token;
        int kind = -1;
        if (!file.ReadToken(token, kind)) {
            if ((kind != CTokenFile::kError && kind != CTokenFile::kEnd) || !token.empty() || file.Position() > size)
                __builtin_trap();
            break;
        }
        if (kind < CTokenFile::kInteger || kind > CTokenFile::kPunctuation || file.Position() <= before ||
            file.Position() > size || token.size() > CTokenFile::kMaxTokenLength)
            __builtin_trap();
    }
    // The number readers over the same bytes.
    CTokenFile numbers(text, size);
    int integer = 0;
    float real = 0.0f;
    for (int i = 0; i < 64 && numbers.Position() < size; ++i) {
        const std::size_t before = numbers.Position();
        const bool read = (i % 2) ? numbers.ReadInt(integer) : numbers.ReadFloat(real);
        if (!read && numbers.Position() == before)
            break;
    }
    return 0;
}
