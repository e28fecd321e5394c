#include "vm/image/message_transform.h"

namespace kelp3vm {

// XOR is its own inverse, so both directions share the key stream.
static std::string Transform(const std::string& in)
{
    std::string out(in);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ static_cast<unsigned char>((0x60 + i) & 0xFF));
    return out;
}

std::string ScrambleMessage(const std::string& text) { return Transform(text); }
std::string UnscrambleMessage(const std::string& stored) { return Transform(stored); }

} // namespace kelp3vm
