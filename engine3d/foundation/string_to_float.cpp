/*
 * Reads a float from text, giving 0.0 when ParseFloat reports failure.
 */
#include "engine3d/foundation/string_to_float.h"

#include "base/fileimage/text_utils.h"

namespace sealengine {

float StringToFloat(const char* text)
{
    float value = 0.0f;
    return ParseFloat(text, value) ? value : 0.0f;
}

} // namespace sealengine
