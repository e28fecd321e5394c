// Feeds arbitrary texts to the script's text-to-float routine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine3d/foundation/string_to_float.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    volatile float value = sealengine::StringToFloat(text.c_str());
    (void)value;
    return 0;
}
