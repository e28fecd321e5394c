/*
 * Splits one NAME=VALUE argument and stores the value under the key, as a string or a 32-bit
 * number depending on its prefix.
 */
#include "tools/regset/registry_assign.h"

#include <cstdint>

#include "platform/registry/registry_store.h"
#include "tools/common/text_numbers.h"

namespace regset {

bool Assign(const std::string& key, const std::string& assignment, std::string& error)
{
    // The first equals sign splits, so a value may hold more of them: "a=sz:b=c" stores the text
    // "b=c" under "a".
    const auto equals = assignment.find('=');
    if (key.empty() || equals == std::string::npos || equals == 0) {
        error = "not NAME=VALUE under a key: " + assignment;
        return false;
    }
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    bool written = false;
    // The prefix alone chooses the type: "sz:5" is the text "5", "5" is a number, and "sz:" is an
    // empty text.
    if (value.rfind("sz:", 0) == 0) {
        written = platform::registry::WriteString(key, name, value.substr(3));
    } else {
        std::int32_t number = 0;
        if (!textnumbers::ToInt32Bits(value, number)) {
            error = "not a 32-bit number or sz:TEXT: " + value;
            return false;
        }
        written = platform::registry::WriteDWORD(key, name, static_cast<std::uint32_t>(number));
    }
    if (!written)
        error = "cannot write the store " + platform::registry::StorePath();
    return written;
}

} // namespace regset
