#pragma once
#include <cstdint>

namespace partsengine {

// One highlighted range of a text sprite's characters and its background
// colour (drawn opaque); the text sprite keeps them in vectors and copies
// them by value.
class CTextHighlightModel {
public:
    virtual ~CTextHighlightModel() = default;

    // Indices count the text's character sprites; line feeds count nothing.
    std::int32_t first = 0;
    std::int32_t last = 0; // first + length - 1
    std::int32_t length = 0;
    std::int32_t r = 0, g = 0, b = 0;
};

} // namespace partsengine
